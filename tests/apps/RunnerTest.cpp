// The automation protocol, in process (the session and the runner) and as the real program.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <random>

#include "apps/automation/Automation.h"
#include "apps/automation/DemoGame.h"
#include "apps/automation/MarketGame.h"
#include "platform/desktop/SqliteStore.h"
#include "support/TempDir.h"

using automation::Automation;
using automation::Session;

namespace {

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class RunnerTest : public ::testing::Test {
protected:
    RunnerTest() {
        options.openStore = [this](engine::Log& log) { return std::make_unique<platform::SqliteStore>(storePath, log); };
        options.echoLog = false;
    }
    std::string Run(const std::string& line) { return runner->Execute(line); }
    void Start() {
        session = std::make_unique<Session>(options, game);
        session->Launch();
        runner = std::make_unique<Automation>(*session);
    }

    testsupport::TempDir dir;
    std::filesystem::path storePath = dir / "store.sqlite";
    automation::DemoGame game;
    automation::SessionOptions options;
    std::unique_ptr<Session> session;
    std::unique_ptr<Automation> runner;
};

TEST_F(RunnerTest, WaitRunsWholeFramesOfTheFixedStep) {
    Start();
    EXPECT_EQ(Run("wait 1"), "");
    const std::string state = Run("state");
    EXPECT_TRUE(Contains(state, "\"frame\":60,\"time\":1,")) << state;
    Run("wait 0.001");  // rounded up to one frame
    Run("frames 3");
    EXPECT_TRUE(Contains(Run("state"), "\"frame\":64,")) << state;
}

TEST_F(RunnerTest, BadCommandsAnswerWithAnErrorAndChangeNothing) {
    Start();
    const std::vector<std::string> bad = {"fly 3",         "wait",          "wait -1",      "frames x",
                                          "tap nowhere",   "tap xy:5000,5", "tap platform:9", "pref int money lots",
                                          "screenshot a.png", "pref"};
    for (const auto& line : bad) {
        const std::string reply = Run(line);
        EXPECT_TRUE(Contains(reply, "{\"error\":\"")) << line << " -> " << reply;
    }
    EXPECT_TRUE(runner->HadError());
    EXPECT_TRUE(Contains(Run("state"), "\"frame\":0,"));
    EXPECT_EQ(Run("# a comment"), "");
    EXPECT_EQ(Run(""), "");
}

TEST_F(RunnerTest, APrefSurvivesACrashAndARelaunch) {
    Start();
    Run("pref int money 100");
    Run("pref float succeedAmountFood 0.5");
    Run("crash");
    EXPECT_TRUE(Contains(Run("state"), "\"store\":{\"money\":100,\"succeedAmountFood\":0.5}"));
    Run("relaunch");
    EXPECT_TRUE(Contains(Run("state"), "\"money\":100"));
    Run("pref delete money");
    Run("crash");
    EXPECT_FALSE(Contains(Run("state"), "\"money\""));
}

TEST_F(RunnerTest, AnUnflushedWriteIsLostByACrashAndKeptByARelaunch) {
    Start();
    Run("tap platform:1");  // the demo's crate counts its taps without flushing
    EXPECT_TRUE(Contains(Run("state"), "\"crateTaps1\":1"));
    Run("crash");
    EXPECT_FALSE(Contains(Run("state"), "crateTaps1"));
    Run("tap platform:1");
    Run("relaunch");
    EXPECT_TRUE(Contains(Run("state"), "\"crateTaps1\":1"));
}

TEST_F(RunnerTest, TapsGoThroughTheRayCastAndButtonsTakeTheirPress) {
    Start();
    Run("state");
    Run("tap platform:2");
    std::string state = Run("state");
    EXPECT_TRUE(Contains(state, "{\"id\":2,\"taps\":1")) << state;
    EXPECT_TRUE(Contains(state, "\"events\":[[\"sound\",\"select\"],[\"haptic\",\"medium\"]]")) << state;
    Run("tap button:deal");
    state = Run("state");
    EXPECT_TRUE(Contains(state, "[\"sound\",\"button\"]")) << state;
    EXPECT_TRUE(Contains(state, "{\"id\":2,\"taps\":1")) << "the button's press must not reach the crate";
}

TEST_F(RunnerTest, TheSameSeedAndCommandsGiveTheSameState) {
    auto play = [&] {
        runner.reset();
        session.reset();
        std::filesystem::remove(storePath);
        Start();
        Run("tap platform:1");
        Run("wait 0.2");
        Run("tap button:deal");
        Run("wait 0.3");
        return Run("state");
    };
    const std::string first = play();
    EXPECT_EQ(play(), first);
}

TEST_F(RunnerTest, ACorruptStoreIsMovedAsideAndTheRunnerGoesOn) {
    {
        std::ofstream junk(storePath, std::ios::binary);
        std::mt19937 bytes(11);
        for (int i = 0; i < 4096; ++i) junk.put(static_cast<char>(bytes() & 0xff));
    }
    Start();
    const std::string state = Run("state");
    EXPECT_TRUE(Contains(state, "[\"log\",\"error\",\"the store ")) << state;
    int moved = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        if (Contains(entry.path().filename().string(), ".corrupt-")) ++moved;
    EXPECT_EQ(moved, 1);
    Run("pref int money 5");
    Run("crash");
    const std::string after = Run("state");
    EXPECT_TRUE(Contains(after, "\"money\":5")) << after;
    EXPECT_FALSE(Contains(after, "\"error\"")) << "the new store reads cleanly";
}

class MarketRunnerTest : public ::testing::Test {
protected:
    MarketRunnerTest() {
        options.echoLog = false;
        session = std::make_unique<Session>(options, game);
        session->Launch();
        runner = std::make_unique<Automation>(*session);
    }
    std::string Run(const std::string& line) { return runner->Execute(line); }
    automation::MarketGame game;
    automation::SessionOptions options;
    std::unique_ptr<Session> session;
    std::unique_ptr<Automation> runner;
};

TEST_F(MarketRunnerTest, TheBoardPlaysThroughTheRunner) {
    Run("wait 0.2");
    std::string state = Run("state");
    const std::string eightBananas =
        "\"slots\":[\"Banana\",\"Banana\",\"Banana\",\"Banana\",\"Banana\",\"Banana\",\"Banana\",\"Banana\",null]";
    EXPECT_TRUE(Contains(state, "{\"id\":1,\"locked\":false,\"opened\":false,\"model\":true,\"lock\":false," + eightBananas))
        << state;
    EXPECT_TRUE(Contains(state, "\"selected\":null"));
    EXPECT_TRUE(Contains(state, "{\"id\":4,\"for\":\"platform\",\"platform\":4,\"cost\":40,\"active\":true,\"tint\":\"white\"}"))
        << state;

    Run("tap platform:1");
    state = Run("state");
    EXPECT_TRUE(Contains(state, "\"selected\":{\"platform\":1,\"kind\":\"Banana\",\"foods\":8}")) << state;
    EXPECT_TRUE(Contains(state, "\"events\":[[\"sound\",\"select\"],[\"haptic\",\"medium\"]]")) << state;

    Run("tap platform:2");
    Run("wait 1");
    state = Run("state");
    EXPECT_TRUE(Contains(state, "\"selected\":null"));
    EXPECT_TRUE(Contains(state, "[\"sound\",\"transfer\"],[\"haptic\",\"light\"]")) << state;
    EXPECT_TRUE(Contains(state, "\"pulse\":true")) << "the full shelf pulses: " << state;

    Run("tap lock:4");
    EXPECT_TRUE(Contains(Run("state"), "[\"sound\",\"wrong\"],[\"haptic\",\"heavy\"]"));
    EXPECT_TRUE(Contains(Run("tap platform:9"), "{\"error\":\"platform:9 is not shown"));
    EXPECT_TRUE(Contains(Run("tap customer:99"), "{\"error\":\"there is no customer 99"));
    Run("tap button:deal");
    EXPECT_TRUE(Contains(Run("state"), "[\"sound\",\"button\"],[\"haptic\",\"medium\"]"));
}

TEST(MarketRunnerScreens, TheStateTellsTheCameraSizeTheScreenShows) {
    // Phones of 9:16 and 9:19.5, and a tablet: the size in the state is the one the view uses.
    std::vector<float> sizes;
    for (const engine::Vec2 screen : {engine::Vec2(1080, 1920), engine::Vec2(1080, 2340), engine::Vec2(1080, 1440)}) {
        automation::MarketGame game;
        automation::SessionOptions options;
        options.echoLog = false;
        options.screen = screen;
        Session session(options, game);
        session.Launch();
        Automation runner(session);
        runner.Execute("wait 0.5");
        const std::string state = runner.Execute("state");
        const std::string key = "\"camera\":{\"position\":";
        const auto at = state.find("\"size\":", state.find(key));
        ASSERT_NE(at, std::string::npos) << state;
        const float reported = std::stof(state.substr(at + 7));
        // The view's half height, measured through the camera's projection.
        const engine::Camera& camera = *session.world().MainCamera();
        const float perUnit = camera.WorldToScreenPoint(camera.node().Up()).y - camera.WorldToScreenPoint({0, 0, 0}).y;
        EXPECT_NEAR(reported, screen.y / (2.0f * perUnit), 1e-3f) << screen.x << "x" << screen.y;
        sizes.push_back(reported);
    }
    EXPECT_GT(sizes[1], sizes[0]) << "the taller phone shows more, not less across";
    EXPECT_EQ(sizes[2], sizes[0]) << "the tablet shows the tier's own size";
}

// ---- The real program ----------------------------------------------------------------------

struct Child {
    pid_t pid = -1;
    FILE* in = nullptr;   // its standard input
    FILE* out = nullptr;  // its standard output
};

Child Spawn(const std::vector<std::string>& args) {
    int toChild[2];
    int fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(toChild[0], 0);
        dup2(fromChild[1], 1);
        close(toChild[1]);
        close(fromChild[0]);
        std::vector<char*> argv;
        static std::string binary = GG_BINARY;
        argv.push_back(binary.data());
        std::vector<std::string> copy = args;
        for (auto& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(binary.c_str(), argv.data());
        _exit(127);
    }
    close(toChild[0]);
    close(fromChild[1]);
    return {pid, fdopen(toChild[1], "w"), fdopen(fromChild[0], "r")};
}

std::string ReadLine(FILE* f) {
    char buffer[1 << 16];
    return fgets(buffer, sizeof buffer, f) ? std::string(buffer) : std::string();
}

int Finish(Child& child) {
    if (child.in) fclose(child.in);
    int status = 0;
    waitpid(child.pid, &status, 0);
    if (child.out) fclose(child.out);
    return status;
}

TEST(RunnerProgramTest, PrintsOneStateLineAfterASecond) {
    Child child = Spawn({"--headless"});
    ASSERT_GT(child.pid, 0);
    fputs("wait 1\nstate\n", child.in);
    fclose(child.in);
    child.in = nullptr;
    const std::string line = ReadLine(child.out);
    EXPECT_TRUE(Contains(line, "\"frame\":60")) << line;
    EXPECT_TRUE(Contains(line, "\"time\":1,")) << line;
    EXPECT_EQ(ReadLine(child.out), "") << "exactly one line";
    const int status = Finish(child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(RunnerProgramTest, AKilledRunnerLosesTheUnflushedWriteAndAQuitKeepsIt) {
    testsupport::TempDir dir;
    const std::string store = (dir / "store.sqlite").string();
    auto tapThen = [&](bool kill) {
        Child child = Spawn({"--headless", "--demo", "--store", store});
        fputs("tap platform:1\nstate\n", child.in);
        fflush(child.in);
        const std::string state = ReadLine(child.out);  // the tap has been played
        EXPECT_TRUE(Contains(state, "\"crateTaps1\":")) << state;
        if (kill) {
            ::kill(child.pid, SIGKILL);
        } else {
            fputs("quit\n", child.in);
        }
        fflush(child.in);
        return Finish(child);
    };
    auto storedTaps = [&] {
        engine::Log quiet;
        quiet.ClearSinks();
        platform::SqliteStore s(store, quiet);
        return s.GetInt("crateTaps1", -1);
    };
    const int killed = tapThen(true);
    EXPECT_TRUE(WIFSIGNALED(killed));
    EXPECT_EQ(storedTaps(), -1);
    const int quit = tapThen(false);
    EXPECT_TRUE(WIFEXITED(quit) && WEXITSTATUS(quit) == 0);
    EXPECT_EQ(storedTaps(), 1);
}

TEST(RunnerProgramTest, AScriptWithAnErrorExitsWithStatusOne) {
    testsupport::TempDir dir;
    const auto good = dir / "good.txt";
    const auto bad = dir / "bad.txt";
    std::ofstream(good) << "# fine\nwait 0.1\nstate\n";
    std::ofstream(bad) << "wait 0.1\nteleport\nstate\n";
    for (const auto& [script, expected] : {std::pair{good, 0}, std::pair{bad, 1}}) {
        Child child = Spawn({"--headless", "--script", script.string()});
        const int status = Finish(child);
        EXPECT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), expected) << script;
    }
}

}  // namespace
