// The SQLite store: durable only after a flush, atomic, and never stopped by a damaged file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <random>

#include "platform/desktop/SqliteStore.h"
#include "support/TempDir.h"

using platform::SqliteStore;

namespace {

class SqliteStoreTest : public ::testing::Test {
protected:
    SqliteStoreTest() {
        log.ClearSinks();
        log.AddSink([this](engine::LogLevel level, const std::string& line) {
            if (level == engine::LogLevel::Error) errors.push_back(line);
        });
    }
    testsupport::TempDir dir;
    std::filesystem::path path = dir / "greengrocer" / "store.sqlite";
    engine::Log log;
    std::vector<std::string> errors;
};

TEST_F(SqliteStoreTest, FlushedValuesComeBackAndUnflushedOnesDoNot) {
    {
        SqliteStore store(path, log);
        store.SetInt("money", 120);
        store.SetFloat("succeedAmountFood", 0.3f);
        store.SetInt("isLocked4", 1);
        store.Flush();
        store.DeleteKey("isLocked4");
        store.SetInt("level", 3);  // never flushed
        EXPECT_EQ(store.GetInt("level"), 3) << "a write is visible at once";
    }
    SqliteStore again(path, log);
    EXPECT_EQ(again.GetInt("money"), 120);
    EXPECT_FLOAT_EQ(again.GetFloat("succeedAmountFood"), 0.3f);
    EXPECT_EQ(again.GetInt("isLocked4", -1), 1) << "the delete was not flushed";
    EXPECT_FALSE(again.HasKey("level"));
    EXPECT_TRUE(errors.empty());
}

TEST_F(SqliteStoreTest, DeletesAndTypesSurviveAFlush) {
    {
        SqliteStore store(path, log);
        store.SetInt("a", 1);
        store.SetFloat("b", 2.0f);  // a whole float stays a float
        store.Flush();
        store.DeleteKey("a");
        store.Flush();
    }
    SqliteStore again(path, log);
    EXPECT_FALSE(again.HasKey("a"));
    EXPECT_EQ(again.GetInt("b", -1), -1);
    EXPECT_EQ(again.GetFloat("b"), 2.0f);
}

TEST_F(SqliteStoreTest, KeysAreDataNotSql) {
    const std::string nasty = "x'); DROP TABLE prefs; --";
    {
        SqliteStore store(path, log);
        store.SetInt(nasty, 5);
        store.SetInt("money", 7);
        store.Flush();
    }
    SqliteStore again(path, log);
    EXPECT_EQ(again.GetInt(nasty), 5);
    EXPECT_EQ(again.GetInt("money"), 7);
}

TEST_F(SqliteStoreTest, AFileOfRandomBytesIsMovedAsideWithOneErrorLine) {
    std::filesystem::create_directories(path.parent_path());
    {
        std::ofstream junk(path, std::ios::binary);
        std::mt19937 bytes(3);
        for (int i = 0; i < 8192; ++i) junk.put(static_cast<char>(bytes() & 0xff));
    }
    SqliteStore store(path, log);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("moved"), std::string::npos) << errors[0];
    ASSERT_FALSE(store.MovedAside().empty());
    EXPECT_TRUE(std::filesystem::exists(store.MovedAside()));
    EXPECT_EQ(std::filesystem::file_size(store.MovedAside()), 8192u);
    EXPECT_TRUE(store.Entries().empty());

    store.SetInt("money", 9);
    store.Flush();
    SqliteStore again(path, log);
    EXPECT_EQ(again.GetInt("money"), 9);
    EXPECT_EQ(errors.size(), 1u);
}

TEST_F(SqliteStoreTest, AnUnreadablePlaceStillPlaysWithoutSaving) {
    // A plain file where the store's folder should be: nothing can be created there.
    std::ofstream(path.parent_path()) << "not a folder";
    SqliteStore store(path, log);
    EXPECT_EQ(errors.size(), 1u);
    store.SetInt("money", 3);
    store.Flush();
    EXPECT_EQ(store.GetInt("money"), 3);
}

// Runs `body` in a child process that then dies as a killed process would, or ends normally.
void InChild(const std::function<void()>& body, bool kill) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        body();
        if (kill) raise(SIGKILL);
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (kill) {
        ASSERT_TRUE(WIFSIGNALED(status));
    } else {
        ASSERT_TRUE(WIFEXITED(status));
    }
}

TEST_F(SqliteStoreTest, AKilledProcessLosesOnlyWhatItHadNotFlushed) {
    InChild(
        [&] {
            engine::Log quiet;
            quiet.ClearSinks();
            SqliteStore store(path, quiet);
            store.SetInt("money", 40);
            store.Flush();
            store.SetInt("money", 80);
            store.SetInt("level", 2);
        },
        true);
    SqliteStore after(path, log);
    EXPECT_EQ(after.GetInt("money"), 40);
    EXPECT_FALSE(after.HasKey("level"));
    EXPECT_TRUE(errors.empty());
}

}  // namespace
