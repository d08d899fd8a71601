// The SQLite store: durable only after a flush, atomic, and never stopped by a damaged file or by
// another process that has the file.
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <thread>

#include "platform/desktop/SqliteStore.h"
#include "support/SqliteHolder.h"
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
    {
        SqliteStore store(path, log);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("moved"), std::string::npos) << errors[0];
        ASSERT_FALSE(store.MovedAside().empty());
        EXPECT_EQ(store.Notices(), std::vector<platform::StoreNotice>{platform::StoreNotice::StartedAfresh});
        EXPECT_TRUE(std::filesystem::exists(store.MovedAside()));
        EXPECT_EQ(std::filesystem::file_size(store.MovedAside()), 8192u);
        EXPECT_TRUE(store.Entries().empty());

        store.SetInt("money", 9);
        store.Flush();
    }  // one store on a file at a time
    SqliteStore again(path, log);
    EXPECT_EQ(again.GetInt("money"), 9);
    EXPECT_EQ(errors.size(), 1u);
}

TEST_F(SqliteStoreTest, AnUnreadablePlaceStillPlaysWithoutSaving) {
    // A plain file where the store's folder should be: nothing can be created there.
    std::ofstream(path.parent_path()) << "not a folder";
    SqliteStore store(path, log);
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_EQ(store.Notices(), std::vector<platform::StoreNotice>{platform::StoreNotice::CannotBeOpened});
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

class KilledProcess : public SqliteStoreTest, public ::testing::WithParamInterface<bool> {};

TEST_P(KilledProcess, LosesOnlyWhatItHadNotFlushed) {
    platform::SqliteStoreOptions options;
    options.writeAheadLog = GetParam();
    InChild(
        [&] {
            engine::Log quiet;
            quiet.ClearSinks();
            SqliteStore store(path, quiet, options);
            store.SetInt("money", 40);
            store.Flush();
            store.SetInt("money", 80);
            store.SetInt("level", 2);
        },
        true);
    SqliteStore after(path, log, options);
    EXPECT_EQ(after.GetInt("money"), 40);
    EXPECT_FALSE(after.HasKey("level"));
    EXPECT_TRUE(errors.empty());
}

INSTANTIATE_TEST_SUITE_P(Journals, KilledProcess, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Log" : "Journal"; });

std::vector<std::string> SideFiles(const std::filesystem::path& store) {
    std::vector<std::string> present;
    for (const char* ending : {"-journal", "-wal", "-shm"}) {
        std::filesystem::path side = store;
        side += ending;
        if (std::filesystem::exists(side)) present.push_back(ending);
    }
    return present;
}

TEST_F(SqliteStoreTest, TheLogAndItsIndexAreThereWhilePlayingAndGoneAfterAQuit) {
    {
        SqliteStore store(path, log);
        ASSERT_TRUE(store.WritesAheadLog());
        store.SetInt("money", 5);
        store.Flush();
        EXPECT_EQ(SideFiles(path), (std::vector<std::string>{"-wal", "-shm"}));
    }
    EXPECT_TRUE(SideFiles(path).empty()) << "the log is copied into the store and removed";
    {
        // An older store, saved through the rollback journal, keeps its values in the log's mode.
        platform::SqliteStoreOptions journal;
        journal.writeAheadLog = false;
        SqliteStore store(path, log, journal);
        EXPECT_FALSE(store.WritesAheadLog());
        EXPECT_EQ(store.GetInt("money"), 5);
        store.SetInt("level", 4);
        store.Flush();
        EXPECT_TRUE(SideFiles(path).empty());
    }
    SqliteStore again(path, log);
    EXPECT_TRUE(again.WritesAheadLog());
    EXPECT_EQ(again.GetInt("money"), 5);
    EXPECT_EQ(again.GetInt("level"), 4);
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(SqliteStoreTest, AFloodOfFlushesKeepsTheLogShortAndLosesNothing) {
    struct Flood {
        const char* what;
        int checkpointPages;  // 0: as the game has it
        int flushes;
        std::uintmax_t longest;  // bytes the log may take on disk at most
    };
    // A commit is a page of 4 KB with a frame header. The log may run past its length until the
    // store's thread comes to copy it in, and no further than twice that: a flush waits for it.
    const Flood floods[] = {
        {"as the game has it, an hour of the bot's flushes at its full speed", 0, 6000, 1u << 20},
        {"a log copied in at 8 pages", 8, 400, 32u + (2u * 8u + 1u) * 4120u},
    };
    std::filesystem::path wal = path;
    wal += "-wal";
    for (const Flood& flood : floods) {
        SCOPED_TRACE(flood.what);
        std::filesystem::remove_all(path.parent_path());
        platform::SqliteStoreOptions options;
        if (flood.checkpointPages) options.checkpointPages = flood.checkpointPages;
        std::uintmax_t longest = 0;
        {
            SqliteStore store(path, log, options);
            for (int i = 0; i < flood.flushes; ++i) {
                store.SetInt("money", i);
                store.Flush();
                std::error_code ec;
                longest = std::max(longest, std::filesystem::file_size(wal, ec));
            }
        }
        EXPECT_LE(longest, flood.longest);
        SqliteStore again(path, log, options);
        EXPECT_EQ(again.GetInt("money"), flood.flushes - 1);
        EXPECT_TRUE(errors.empty()) << errors.front();
    }
}

struct Holding {
    const char* what;
    const char* sql;
    bool writeAheadLog;  // the store's commits go to its log, or through the rollback journal
};

class BusyFlush : public SqliteStoreTest, public ::testing::WithParamInterface<Holding> {
protected:
    platform::SqliteStoreOptions Options() const {
        platform::SqliteStoreOptions options;
        options.writeAheadLog = GetParam().writeAheadLog;
        return options;
    }
};

TEST_P(BusyFlush, KeepsItsChangesForTheNextFlushAndSaysSoOnce) {
    testsupport::SqliteHolder other(path);
    SqliteStore store(path, log, Options());
    EXPECT_EQ(store.WritesAheadLog(), GetParam().writeAheadLog);
    store.SetInt("money", 10);
    store.Flush();
    ASSERT_TRUE(other.Take(GetParam().sql));
    store.SetInt("money", 20);
    store.Flush();
    store.SetInt("level", 3);
    store.Flush();
    store.Flush();
    ASSERT_EQ(errors.size(), 1u) << "one line for the spell, not one a flush";
    EXPECT_NE(errors[0].find("is busy"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("kept for the next save"), std::string::npos) << errors[0];
    EXPECT_EQ(store.Durable().at("money"), engine::StoreValue::Int(10)) << "nothing reached the file";
    EXPECT_EQ(store.GetInt("money"), 20) << "the game goes on with its changes";
    ASSERT_TRUE(other.LetGo());
    store.Flush();
    EXPECT_EQ(store.Durable().at("money"), engine::StoreValue::Int(20));
    EXPECT_EQ(errors.size(), 1u);
    store.SetInt("money", 30);
    ASSERT_TRUE(other.Take(GetParam().sql));
    store.Flush();
    ASSERT_TRUE(other.LetGo());
    EXPECT_EQ(errors.size(), 2u) << "a later spell is said again";
    store.Flush();
    const auto saved = store.Durable();
    EXPECT_EQ(saved.at("money"), engine::StoreValue::Int(30));
    EXPECT_EQ(saved.at("level"), engine::StoreValue::Int(3));
}

INSTANTIATE_TEST_SUITE_P(Holders, BusyFlush,
                         ::testing::Values(Holding{"WriterOnTheLog", "BEGIN EXCLUSIVE", true},
                                           Holding{"WriterOnTheJournal", "BEGIN EXCLUSIVE", false},
                                           Holding{"ReaderOnTheJournal", "BEGIN; SELECT count(*) FROM prefs", false}),
                         [](const ::testing::TestParamInfo<Holding>& info) { return std::string(info.param.what); });

TEST_F(SqliteStoreTest, AReaderHoldsUpNoFlushToTheLog) {
    testsupport::SqliteHolder other(path);
    SqliteStore store(path, log);
    store.SetInt("money", 10);
    store.Flush();
    ASSERT_TRUE(other.Take("BEGIN; SELECT count(*) FROM prefs"));
    store.SetInt("money", 20);
    store.Flush();
    EXPECT_EQ(store.Durable().at("money"), engine::StoreValue::Int(20));
    ASSERT_TRUE(other.LetGo());
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(SqliteStoreTest, ASecondStoreOnTheFileIsHeldUntilTheFirstCloses) {
    platform::SqliteStoreOptions noWait;
    noWait.holderWait = std::chrono::milliseconds(0);
    auto first = std::make_unique<SqliteStore>(path, log);
    first->SetInt("money", 5);
    first->Flush();
    {
        SqliteStore second(path, log, noWait);
        EXPECT_TRUE(second.Held());
        EXPECT_TRUE(second.Entries().empty()) << "nothing of a held store is read";
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("in use by another copy of the game"), std::string::npos) << errors[0];
        EXPECT_EQ(second.Notices(), std::vector<platform::StoreNotice>{platform::StoreNotice::InUse});
        second.SetInt("money", 99);
        second.Flush();
    }
    first->SetInt("level", 2);
    first->Flush();
    EXPECT_EQ(errors.size(), 1u) << "the first goes on saving";
    first.reset();  // as a relaunch closes it before it opens it again
    SqliteStore third(path, log, noWait);
    EXPECT_TRUE(third.Saves());
    EXPECT_TRUE(third.Notices().empty());
    EXPECT_EQ(third.GetInt("money"), 5);
    EXPECT_EQ(third.GetInt("level"), 2);
    EXPECT_EQ(errors.size(), 1u);
}

TEST_F(SqliteStoreTest, AFileLetGoWithinTheStartsWaitOpensAsUsual) {
    {
        SqliteStore store(path, log);
        store.SetInt("money", 7);
        store.Flush();
    }
    testsupport::SqliteHolder other(path);
    ASSERT_TRUE(other.Take());
    std::thread letGo([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        other.LetGo();
    });
    SqliteStore store(path, log);  // waits up to a second
    letGo.join();
    EXPECT_TRUE(store.Saves());
    EXPECT_EQ(store.GetInt("money"), 7);
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// A store file written by hand, as a prefs table with the given rows (values as SQL literals).
void WriteRows(const std::filesystem::path& path, const std::string& rows) {
    std::filesystem::create_directories(path.parent_path());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* message = nullptr;
    const std::string sql =
        "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID; INSERT INTO prefs VALUES " + rows;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK) << (message ? message : "");
    sqlite3_free(message);
    sqlite3_close(db);
}

// The type of every row's value in the file, as SQLite names it.
std::map<std::string, std::string> StoredTypes(const std::filesystem::path& path) {
    std::map<std::string, std::string> types;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* select = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT key, typeof(value) FROM prefs", -1, &select, nullptr) == SQLITE_OK)
            while (sqlite3_step(select) == SQLITE_ROW)
                types[reinterpret_cast<const char*>(sqlite3_column_text(select, 0))] =
                    reinterpret_cast<const char*>(sqlite3_column_text(select, 1));
        sqlite3_finalize(select);
    }
    sqlite3_close(db);
    return types;
}

TEST_F(SqliteStoreTest, StoredValuesReachTheGameAsTheyAre) {
    WriteRows(path, "('money', 5000000000), ('debt', -4294967296), ('wrapsToZero', 4294967296), ('half', 0.5)");
    {
        SqliteStore store(path, log);
        const auto values = store.Entries();
        EXPECT_EQ(values.at("money"), engine::StoreValue::Int(5'000'000'000LL));
        EXPECT_EQ(values.at("debt"), engine::StoreValue::Int(-4'294'967'296LL));
        EXPECT_EQ(values.at("wrapsToZero"), engine::StoreValue::Int(4'294'967'296LL));
        EXPECT_EQ(values.at("half"), engine::StoreValue::Float(0.5f));
        EXPECT_EQ(store.GetInt("wrapsToZero", -1), -1) << "an int beyond 32 bits is not an int the game can read";
        store.SetInt("level", 2);
        store.Flush();
    }
    SqliteStore again(path, log);
    EXPECT_EQ(again.Entries().at("money"), engine::StoreValue::Int(5'000'000'000LL)) << "kept whole by a flush";
    EXPECT_EQ(again.GetInt("level"), 2);
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// A value stored as text or bytes, and what the game reads it as: the number it spells wholly, or
// nothing, the key deleted.
struct TextValue {
    const char* literal;  // as SQL
    std::optional<engine::StoreValue> read;
};

TEST_F(SqliteStoreTest, TextThatSpellsANumberIsThatNumberAndAnyOtherIsDeletedSaidOnce) {
    using engine::StoreValue;
    const TextValue cases[] = {
        {"'12'", StoreValue::Int(12)},
        {"'-7'", StoreValue::Int(-7)},
        {"'+4'", StoreValue::Int(4)},
        {"'007'", StoreValue::Int(7)},
        {"'9223372036854775807'", StoreValue::Int(9'223'372'036'854'775'807LL)},
        {"'9223372036854775808'", StoreValue::Float(9.223372e18f)},  // beyond 64 bits: a decimal number
        {"'0.5'", StoreValue::Float(0.5f)},
        {"'.5'", StoreValue::Float(0.5f)},
        {"'3.'", StoreValue::Float(3.0f)},
        {"'1e3'", StoreValue::Float(1000.0f)},
        {"'-2.5E-1'", StoreValue::Float(-0.25f)},
        {"x'3432'", StoreValue::Int(42)},  // bytes that spell 42
        {"''", std::nullopt},
        {"' 5'", std::nullopt},
        {"'5 '", std::nullopt},
        {"'0x10'", std::nullopt},
        {"'1e'", std::nullopt},
        {"'e5'", std::nullopt},
        {"'.'", std::nullopt},
        {"'-'", std::nullopt},
        {"'nan'", std::nullopt},
        {"'inf'", std::nullopt},
        {"'1e999'", std::nullopt},  // no float holds it
        {"'1,5'", std::nullopt},
        {"'12abc'", std::nullopt},
        {"x'3100'", std::nullopt},  // "1" and a zero byte
        {"x'00ff'", std::nullopt},
    };
    std::string rows;
    for (std::size_t i = 0; i < std::size(cases); ++i)
        rows.append(i ? ", " : "").append("('k" + std::to_string(i) + "', ").append(cases[i].literal).append(")");
    WriteRows(path, rows + ", ('money', 30)");
    {
        SqliteStore store(path, log);
        EXPECT_EQ(store.GetInt("money"), 30);
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            // Built up, not by "k" + ..., which g++ 12 -O3 warns about wrongly.
            const std::string key = std::string(1, 'k').append(std::to_string(i));
            const auto entries = store.Entries();
            if (cases[i].read) {
                ASSERT_TRUE(entries.count(key)) << cases[i].literal;
                EXPECT_EQ(entries.at(key), *cases[i].read) << cases[i].literal;
            } else {
                EXPECT_FALSE(entries.count(key)) << cases[i].literal;
            }
        }
    }
    ASSERT_EQ(errors.size(), 1u);
    // In key order, as the table keeps them.
    std::vector<std::string> named;
    for (std::size_t i = 0; i < std::size(cases); ++i)
        if (!cases[i].read) named.push_back("k" + std::to_string(i));
    std::sort(named.begin(), named.end());
    for (const auto& key : named) EXPECT_NE(errors[0].find("\"" + key + "\""), std::string::npos) << key << ": " << errors[0];
    EXPECT_NE(errors[0].find("held values that are not numbers; they are deleted"), std::string::npos) << errors[0];

    for (const auto& [key, type] : StoredTypes(path))
        EXPECT_TRUE(type == "integer" || type == "real") << key << " is stored as " << type;
    SqliteStore again(path, log);
    EXPECT_EQ(errors.size(), 1u) << "said once: " << errors.back();
    EXPECT_EQ(again.Entries().at("k0"), StoreValue::Int(12));
    EXPECT_EQ(again.Entries().at("k6"), StoreValue::Float(0.5f));
}

TEST_F(SqliteStoreTest, AKeyThatIsNoTextIsShownAsEscapesInTheLine) {
    WriteRows(path, "(x'6c696e650a6272c3', 'words'), ('quote\"', 'words')");
    SqliteStore store(path, log);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("\"line\\x0abr\\xc3\""), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("\"quote\\\"\""), std::string::npos) << errors[0];
    EXPECT_TRUE(store.Entries().empty());
    EXPECT_TRUE(StoredTypes(path).empty()) << "both deleted, whatever type their keys were stored as";
}

TEST_F(SqliteStoreTest, AnEmptyFileIsAFreshStore) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path).close();
    {
        SqliteStore store(path, log);
        EXPECT_TRUE(store.Saves());
        EXPECT_TRUE(store.MovedAside().empty());
        store.SetInt("money", 4);
        store.Flush();
    }
    SqliteStore again(path, log);
    EXPECT_EQ(again.GetInt("money"), 4);
    EXPECT_TRUE(errors.empty());
}

// The environment as one test sets it, as it was again after.
class Environment {
public:
    void Set(const char* name, const char* value) {
        if (!saved_.count(name)) {
            const char* was = std::getenv(name);
            saved_[name] = was ? std::optional<std::string>(was) : std::nullopt;
        }
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~Environment() {
        for (const auto& [name, value] : saved_)
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
    }

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

TEST(SqliteStorePlace, IsInTheDataFolderOfTheHomeFromHomeOrElseFromThePasswordDatabase) {
    const passwd* user = getpwuid(getuid());
    ASSERT_TRUE(user && user->pw_dir && *user->pw_dir == '/');
    const std::filesystem::path own = std::filesystem::path(user->pw_dir) / ".local/share/greengrocer/store.sqlite";
    struct Place {
        const char* xdg;
        const char* home;
        std::filesystem::path store;
    };
    const Place places[] = {
        {"/data", "/home/someone", "/data/greengrocer/store.sqlite"},
        {"data", "/home/someone", "/home/someone/.local/share/greengrocer/store.sqlite"},
        {nullptr, "/home/someone", "/home/someone/.local/share/greengrocer/store.sqlite"},
        {nullptr, nullptr, own},
        {"", "", own},
        {nullptr, "somewhere", own},  // not the folder the game started in
    };
    for (const Place& place : places) {
        SCOPED_TRACE(std::string("XDG_DATA_HOME ") + (place.xdg ? place.xdg : "unset") + ", HOME " +
                     (place.home ? place.home : "unset"));
        Environment environment;
        environment.Set("XDG_DATA_HOME", place.xdg);
        environment.Set("HOME", place.home);
        std::string problem;
        EXPECT_EQ(SqliteStore::DefaultPath(&problem), place.store);
        EXPECT_EQ(problem, "");
    }
}

TEST(SqliteStorePlace, WithoutAHomeAnywhereThereIsNoneAndTheWordsSayWhatToDo) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can be a user the password database does not know";
    uid_t stranger = 60000;
    while (getpwuid(stranger)) ++stranger;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(fds[0]);
        unsetenv("HOME");
        unsetenv("XDG_DATA_HOME");
        std::string problem;
        const bool none = setuid(stranger) == 0 && SqliteStore::DefaultPath(&problem).empty();
        const std::string answer = (none ? "none: " : "some: ") + problem;
        (void)!write(fds[1], answer.data(), answer.size());
        _exit(0);
    }
    close(fds[1]);
    std::string answer;
    char buffer[512];
    for (ssize_t got; (got = read(fds[0], buffer, sizeof buffer)) > 0;) answer.append(buffer, static_cast<std::size_t>(got));
    close(fds[0]);
    waitpid(pid, nullptr, 0);
    EXPECT_EQ(answer.rfind("none: ", 0), 0u) << answer;
    EXPECT_NE(answer.find("HOME is not set"), std::string::npos) << answer;
    EXPECT_NE(answer.find("--store PATH"), std::string::npos) << answer;
}

}  // namespace
