// The automation protocol, in process (the session and the runner) and as the real program.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "apps/automation/Automation.h"
#include "apps/automation/DemoGame.h"
#include "apps/automation/Json.h"
#include "apps/automation/MarketGame.h"
#include "content/Tuning.h"
#include "engine/Camera.h"
#include "engine/World.h"
#include "platform/desktop/SqliteStore.h"
#include "support/PipedChild.h"
#include "support/Strings.h"
#include "support/StrictJson.h"
#include "support/TempDir.h"

using automation::Automation;
using automation::JsonValue;
using automation::Session;

namespace {

using testsupport::Contains;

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

TEST(JsonWriterTest, StringsComeOutAsValidUtf8WhateverBytesWentIn) {
    const struct {
        std::string in;
        std::string out;  // between the quotes
    } cases[] = {
        {"Level 1", "Level 1"},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8d\x8c", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8d\x8c"},  // kept as they are
        {"quote \" back \\ tab \t bell \x07", "quote \\\" back \\\\ tab \\t bell \\u0007"},
        {std::string("nul \0 end", 9), "nul \\u0000 end"},
        {"\xff\xfe", "\\ufffd\\ufffd"},                          // never UTF-8
        {"a\x80" "b", "a\\ufffdb"},                              // a stray continuation byte
        {"cut \xc3", "cut \\ufffd"},                             // a sequence cut at the end
        {"\xe2\x82x", "\\ufffd\\ufffdx"},                        // a sequence cut in the middle
        {"\xc0\xaf", "\\ufffd\\ufffd"},                          // an overlong slash
        {"\xe0\x80\xaf", "\\ufffd\\ufffd\\ufffd"},               // an overlong slash in three bytes
        {"\xed\xa0\x80", "\\ufffd\\ufffd\\ufffd"},               // a surrogate
        {"\xf4\x90\x80\x80", "\\ufffd\\ufffd\\ufffd\\ufffd"},    // past U+10FFFF
    };
    for (const auto& c : cases) {
        const std::string json = automation::JsonWriter().String(c.in).Text();
        EXPECT_EQ(json, "\"" + c.out + "\"") << c.in;
        EXPECT_EQ(testsupport::StrictJson::Check(json), "") << json;
        EXPECT_EQ(testsupport::StrictJson::Check(automation::ErrorReply(c.in)), "") << c.in;
    }
}

TEST(JsonWriterTest, AnExcerptKeepsTheFirst200CharactersAndMarksTheCut) {
    std::string digits;
    for (int i = 0; i < 500; ++i) digits += static_cast<char>('0' + i % 10);
    EXPECT_EQ(automation::Excerpt(digits), digits.substr(0, 200) + "...");
    EXPECT_EQ(automation::Excerpt(digits.substr(0, 200)), digits.substr(0, 200));
    std::string accents;
    for (int i = 0; i < 300; ++i) accents += "\xc3\xa9";
    EXPECT_EQ(automation::Excerpt(accents), accents.substr(0, 400) + "...") << "cut between characters";
}

TEST(JsonReaderTest, ReadsJsonValuesAndRefusesWhatIsNotJson) {
    const struct {
        std::string text;
        std::string readsBackAs;  // "" when it is not JSON
    } cases[] = {
        {" [1, -2.5e1, 0.1, true, false, null] ", "[1,-25,0.1,true,false,null]"},
        {"{\"a\": {\"b\": [\"c\"]}, \"d\": \"\"}", "{\"a\":{\"b\":[\"c\"]},\"d\":\"\"}"},
        {"\"caf\\u00e9 \\ud83c\\udf4c \\\"q\\\" \\\\ \\/ \\n\"", "\"caf\xc3\xa9 \xf0\x9f\x8d\x8c \\\"q\\\" \\\\ / \\n\""},
        {"\"caf\xc3\xa9\"", "\"caf\xc3\xa9\""},
        {"", ""},
        {"[1,]", ""},
        {"{\"a\" 1}", ""},
        {"{a: 1}", ""},
        {"01", ""},
        {"1.", ""},
        {"-", ""},
        {".5", ""},
        {"1e400", ""},
        {"NaN", ""},
        {"tru", ""},
        {"\"open", ""},
        {"\"tab\there\"", ""},
        {"\"\\x41\"", ""},
        {"\"\\ud83c\"", ""},          // a lone surrogate
        {"\"\\udf4c\\ud83c\"", ""},   // a pair the wrong way round
        {"\"\xff\"", ""},             // not UTF-8
        {"[1] [2]", ""},
        {std::string(300, '[') + std::string(300, ']'), ""},
    };
    for (const auto& c : cases) {
        std::string error;
        const auto value = automation::ParseJson(c.text, error);
        if (c.readsBackAs.empty()) {
            EXPECT_FALSE(value) << c.text;
            EXPECT_FALSE(error.empty()) << c.text;
        } else {
            ASSERT_TRUE(value) << c.text << ": " << error;
            EXPECT_EQ(automation::ToJson(*value), c.readsBackAs);
        }
    }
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

// The board's own stories (a move, a refusal, a lock, the deal) are scenarios in tests/scenarios/;
// a target that cannot be pressed is an error, which a scenario cannot expect.
TEST_F(MarketRunnerTest, TargetsThatAreNotShownAnswerWithAnError) {
    Run("wait 0.2");
    EXPECT_TRUE(Contains(Run("tap platform:9"), "{\"error\":\"platform:9 is not shown")) << "locked and not offered";
    const std::string pastTheLast = std::to_string(content::MarketTuning().platforms.size() + 1);
    EXPECT_TRUE(Contains(Run("tap platform:" + pastTheLast), "{\"error\":\"there is no platform " + pastTheLast));
    EXPECT_TRUE(Contains(Run("tap lock:1"), "{\"error\":\"lock:1 is not shown")) << "its shelf is open";
    EXPECT_TRUE(Contains(Run("tap customer:99"), "{\"error\":\"there is no customer 99"));
    EXPECT_TRUE(Contains(Run("tap place:7"), "{\"error\":\"no customer stands at or walks to place 7"));
    EXPECT_TRUE(Contains(Run("tap customer:x"), "{\"error\":\"customer takes a number"));
    EXPECT_TRUE(Contains(Run("state"), "\"frame\":12,")) << "an error runs no frame";
}

// A control that a press would not reach is not a target: hidden, shrunk to nothing, resting or
// under a full-screen panel. Each step below changes what can be pressed.
TEST_F(MarketRunnerTest, ControlsAPressWouldNotReachAnswerWithAnError) {
    struct Step {
        const char* line;  // what the player does first ("" for nothing)
        std::vector<std::pair<const char*, const char*>> refused;  // button, the error's words
        std::vector<const char*> pressable;
    };
    const std::vector<Step> steps = {
        {"wait 1",
         {{"deal", "is not shown"}, {"continue", "is not shown"}, {"end-restart", "is not shown"},
          {"sound", "is not shown"}, {"vibration", "is not shown"}, {"tutorial", "there is no button tutorial"}},
         {"restart", "settings"}},
        {"tap button:settings", {{"deal", "is not shown"}}, {"sound", "vibration"}},
        {"key H", {{"settings", "is covered by another control"}, {"restart", "is not shown"}}, {"end-restart"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.line);
        EXPECT_EQ(Run(step.line), "");
        Run("wait 0.6");
        for (const auto& [button, words] : step.refused) {
            const std::string reply = Run(std::string("tap button:") + button);
            EXPECT_TRUE(Contains(reply, "{\"error\":\"")) << button << " -> " << reply;
            EXPECT_TRUE(Contains(reply, words)) << button << " -> " << reply;
        }
        for (const char* button : step.pressable) {
            std::string error;
            EXPECT_TRUE(game.TargetPoint(session->world(), "button", button, error)) << button << ": " << error;
        }
    }
}

TEST_F(MarketRunnerTest, TheStateReadsBackAsItself) {
    Run("wait 0.2");
    Run("tap platform:1");
    Run("wait 0.05");
    const std::string state = runner->State(false);
    std::string error;
    const auto value = automation::ParseJson(state, error);
    ASSERT_TRUE(value) << error;
    EXPECT_EQ(automation::ToJson(*value), state) << "expect compares what state prints";
    EXPECT_EQ(runner->State(false), state) << "reading it without its events clears nothing";
}

TEST_F(MarketRunnerTest, ExpectComparesOneFieldOfTheState) {
    Run("wait 0.2");
    const struct {
        std::string line;
        std::string error;  // "" when the expectation holds
    } cases[] = {
        {"expect money 0", ""},
        {"expect   level   1  ", ""},
        {"expect time 0.2", ""},
        {"expect camera.size 7.0232224", ""},
        {"expect camera.size 7.023230", ""},  // within 1e-5
        {"expect selected null", ""},
        {"expect platforms.0.slots.0 \"Banana\"", ""},
        {"expect platforms.0.slots.8 null", ""},
        {"expect platforms# " + std::to_string(content::MarketTuning().platforms.size()), ""},
        {"expect platforms.0.slots# 9", ""},
        {"expect screen [1080, 1920]", ""},
        {"expect store.isLocked4 1", ""},
        {"expect locks.3 {\"tint\":\"white\",\"id\":4,\"for\":\"platform\",\"platform\":4,\"cost\":40,\"active\":true}", ""},
        {"expect money 1", "expect money: wanted 1, got 0"},
        {"expect camera.size 7.0233", "expect camera.size: wanted 7.0233, got 7.0232224"},
        {"expect level \"1\"", "expect level: wanted \"1\", got 1"},
        {"expect selected false", "expect selected: wanted false, got null"},
        {"expect screen [1080]", "expect screen: wanted [1080], got [1080,1920]"},
        {"expect platforms# 0", "expect platforms#: wanted 0, got " + std::to_string(content::MarketTuning().platforms.size())},
        {"expect money# 0", "expect money#: wanted 0, got 0, not an array"},
        {"expect shoppers# 0", "expect shoppers#: wanted 0, got no such field"},
        {"expect platforms.12 null", "expect platforms.12: wanted null, got no such field"},
        {"expect platforms.first null", "expect platforms.first: wanted null, got no such field"},
        {"expect money.value 0", "expect money.value: wanted 0, got no such field"},
        {"expect locks.3 {\"id\":4}", "expect locks.3: wanted {\"id\":4}, got {\"id\":4,\"for\":\"platform\",\"platform\":4,\"cost\":40,\"active\":true,\"tint\":\"white\"}"},
        {"expect money 0 # zero", "expect money: \"0 # zero\" is not a JSON value (more after the value at character 3)"},
        {"expect level Level", "expect level: \"Level\" is not a JSON value (not a JSON value at character 1)"},
        {"expect money", "expect takes a PATH and a JSON VALUE, e.g. expect ui.levelText \"Level 1\""},
    };
    for (const auto& c : cases) {
        const std::string reply = Run(c.line);
        if (c.error.empty()) {
            EXPECT_EQ(reply, "") << c.line;
        } else {
            EXPECT_EQ(reply, automation::ErrorReply(c.error)) << c.line;
            EXPECT_EQ(testsupport::StrictJson::Check(reply), "") << reply;
        }
    }
    EXPECT_TRUE(runner->HadError()) << "a failed expect counts as an error";
    EXPECT_TRUE(Contains(Run("state"), "\"frame\":12,")) << "expect runs no frame";
}

TEST_F(MarketRunnerTest, ExpectAndExpectEventReadTheEventsWithoutClearingThem) {
    Run("wait 0.2");
    const struct {
        std::string line;
        bool holds;
    } launch[] = {
        {"expect events [[\"sound\",\"music\"],[\"analytics\",\"LevelStarted\",1]]", true},
        {"expect-event sound music", true},
        {"expect-event analytics LevelStarted 1", true},
        {"expect-event analytics LevelStarted 1.000001", true},
        {"expect-event analytics LevelStarted", true},
        {"expect-event analytics", true},
        {"expect-event \"analytics\" \"LevelStarted\"", true},
        {"expect-event \"analytics\" \"Level Started\"", false},
        {"expect-event \"sound\"   \"mu\\u0073ic\"", true},
        {"expect-event analytics LevelStarted 2", false},
        {"expect-event analytics LevelStarted 1 more", false},
        {"expect-event LevelStarted", false},
        {"expect-event sound select", false},
    };
    for (const auto& [line, holds] : launch) EXPECT_EQ(Run(line).empty(), holds) << line;
    EXPECT_EQ(Run("expect-event sound select"),
              automation::ErrorReply("expect-event sound select: wanted an event starting [\"sound\",\"select\"], got "
                                     "[[\"sound\",\"music\"],[\"analytics\",\"LevelStarted\",1]]"));
    EXPECT_TRUE(Contains(Run("expect-event"), "{\"error\":\"expect-event takes"));
    // Still there for state, which then clears them.
    EXPECT_TRUE(Contains(Run("state"), "\"events\":[[\"sound\",\"music\"],[\"analytics\",\"LevelStarted\",1]]"));
    EXPECT_EQ(Run("expect events []"), "");
    EXPECT_NE(Run("expect-event analytics"), "");

    Run("tap platform:1");
    EXPECT_EQ(Run("expect-event haptic medium"), "");
    EXPECT_EQ(Run("expect-event sound select"), "");
    EXPECT_EQ(Run("expect events# 2"), "");
    EXPECT_TRUE(Contains(Run("state"), "\"events\":[[\"sound\",\"select\"],[\"haptic\",\"medium\"]]"));
}

// where tells where a target shows, without pressing it or running a frame: the rectangle that
// takes its taps around the point a tap presses, and the height of its caption where it has one.
TEST_F(MarketRunnerTest, WhereTellsTheRectangleATargetTakesTapsInAndItsCaptionsHeight) {
    Run("wait 1.2");
    const auto where = [this](const std::string& target) {
        std::string error;
        auto value = automation::ParseJson(Run("where " + target), error);
        EXPECT_TRUE(value) << target << ": " << error;
        return value ? *value : JsonValue{};
    };
    const auto rectOf = [](const JsonValue& reply) {
        const JsonValue* rect = reply.Member("rect");
        std::vector<double> r;
        if (rect)
            for (const JsonValue& n : rect->items) r.push_back(n.number);
        return r;
    };
    for (const char* target : {"platform:1", "platform:4", "lock:13", "customer:1", "place:0", "button:settings"}) {
        SCOPED_TRACE(target);
        const JsonValue reply = where(target);
        ASSERT_NE(reply.Member("where"), nullptr);
        EXPECT_EQ(reply.Member("where")->text, target);
        const std::vector<double> r = rectOf(reply);
        ASSERT_EQ(r.size(), 4u);
        EXPECT_GT(r[2], 10.0);
        EXPECT_GT(r[3], 10.0);
        // The point a tap presses lies inside the rectangle.
        std::string error;
        const auto kind = std::string(target).substr(0, std::string(target).find(':'));
        const auto point = game.TargetPoint(session->world(), kind, std::string(target).substr(kind.size() + 1), error);
        ASSERT_TRUE(point) << error;
        EXPECT_GE(point->x, r[0]);
        EXPECT_LE(point->x, r[0] + r[2]);
        EXPECT_GE(point->y, r[1]);
        EXPECT_LE(point->y, r[1] + r[3]);
    }
    // A lock's price is its caption; a shelf in play and a customer have none.
    EXPECT_GT(where("lock:13").Member("text") ? where("lock:13").Member("text")->number : 0.0, 5.0);
    EXPECT_GT(where("platform:4").Member("text") ? where("platform:4").Member("text")->number : 0.0, 5.0) << "its lock's price";
    EXPECT_EQ(where("platform:1").Member("text"), nullptr);
    EXPECT_EQ(where("customer:1").Member("text"), nullptr);
    EXPECT_EQ(Run("where xy:10,20"), "{\"where\":\"xy:10,20\",\"rect\":[10,20,0,0]}");
    // What tap refuses, where refuses with the same words; neither runs a frame.
    for (const char* target : {"platform:9", "place:3", "button:deal", "xy:5000,5", "lock:99"}) {
        std::string tapped = Run(std::string("tap ") + target);
        EXPECT_EQ(Run(std::string("where ") + target), tapped) << target;
        EXPECT_TRUE(Contains(tapped, "{\"error\":\"")) << target;
    }
    EXPECT_TRUE(Contains(Run("where"), "where takes one target"));
    EXPECT_TRUE(Contains(Run("state"), "\"frame\":72,")) << "where runs no frame";
}

// A key the game does not react to is an error that says which ones it knows, and runs no frame.
TEST_F(MarketRunnerTest, AKeyTheGameDoesNotReactToIsRefusedWithTheKnownNames) {
    Run("wait 0.2");
    const std::vector<std::string> keys = game.KeyNames();
    ASSERT_NE(std::find(keys.begin(), keys.end(), "H"), keys.end()) << "H fails the level";
    ASSERT_NE(std::find(keys.begin(), keys.end(), "Escape"), keys.end()) << "Escape closes what is open";
    std::string known;
    for (const std::string& key : keys) known += (known.empty() ? "" : ", ") + key;
    EXPECT_EQ(Run("key NoSuchKey"),
              automation::ErrorReply("the game does not react to the key \"NoSuchKey\"; it reacts to " + known));
    EXPECT_TRUE(Contains(Run("state"), "\"frame\":12,")) << "a refused key runs no frame";
    EXPECT_EQ(Run("key H"), "");
    EXPECT_EQ(Run("expect-event analytics LevelFailed 1"), "");
    EXPECT_TRUE(Contains(Run("state"), "\"frame\":13,"));
}

TEST_F(MarketRunnerTest, ErrorsFromAScriptNameItsFileAndLine) {
    EXPECT_EQ(Run("expect money 1"), automation::ErrorReply("expect money: wanted 1, got 0"))
        << "commands that come from no file have no line";
    runner->scriptName = "tests/scenarios/story.txt";
    EXPECT_EQ(runner->Execute("expect money 1", 7),
              automation::ErrorReply("expect money: wanted 1, got 0 (at tests/scenarios/story.txt:7)"));
    EXPECT_EQ(runner->Execute("fly", 12), automation::ErrorReply("unknown command \"fly\" (at tests/scenarios/story.txt:12)"));
    EXPECT_EQ(runner->Execute("expect money 0", 13), "");
}

// wait-until stops in the first frame the field is the value: as many frames as stepping the same
// market one frame at a time until expect holds, and none where it holds already. (One market at a
// time: the two plays come one after the other.)
TEST(MarketRunnerWaits, WaitUntilStopsInTheFirstFrameTheFieldIsTheValue) {
    const std::vector<std::string> moments = {
        "platforms.0.slots.0 \"Banana\"",  // the first start's foods
        "customers# 1",                     // the first customer comes
        "customers.0.tappable true",        // and can be served
        "customers.0.phase \"waiting\"",    // in the same frame
        "camera.size 7.02323",              // within 1e-5, as expect compares
    };
    // The frame each moment comes in, waited for one way or the other.
    const auto play = [&moments](bool stepping) {
        automation::MarketGame game;
        automation::SessionOptions options;
        options.echoLog = false;
        Session session(options, game);
        session.Launch();
        Automation runner(session);
        std::vector<std::int64_t> frames;
        for (const std::string& moment : moments) {
            if (stepping) {
                for (int f = 0; f < 180 && !runner.Execute("expect " + moment).empty(); ++f) runner.Execute("frames 1");
            } else {
                EXPECT_EQ(runner.Execute("wait-until 3 " + moment), "") << moment;
            }
            frames.push_back(session.world().clock.Frame());
        }
        return frames;
    };
    const std::vector<std::int64_t> waited = play(false);
    EXPECT_EQ(waited, play(true));
    ASSERT_EQ(waited.size(), 5u);
    EXPECT_GT(waited[2], 60) << "the customer walked in";
    EXPECT_EQ(waited[3], waited[2]) << "no frame where the field holds already";
}

// Past its seconds, wait-until answers with what the field was at the end and has run the frames
// it was given; a line it cannot read is refused and runs none.
TEST_F(MarketRunnerTest, WaitUntilInVainSaysWhatTheFieldWasAndABadLineRunsNoFrame) {
    const struct {
        std::string line;
        std::string error;
        int frames;  // that it runs
    } cases[] = {
        {"wait-until 0.5 money 5", "wait-until money: wanted 5 within 0.5 s, got 0", 30},
        {"wait-until 0.001 customers# 3", "wait-until customers#: wanted 3 within 0.001 s, got 1", 1},
        {"wait-until 0 shoppers# 1", "wait-until shoppers#: wanted 1 within 0 s, got no such field", 0},
        {"wait-until 0.1 selected {\"platform\":1}", "wait-until selected: wanted {\"platform\":1} within 0.1 s, got null", 6},
        {"wait-until 1 money", "wait-until takes S seconds, a PATH and a JSON VALUE, e.g. wait-until 3 customers.0.phase \"waiting\"", 0},
        {"wait-until money 0", "wait-until takes S seconds, a PATH and a JSON VALUE, e.g. wait-until 3 customers.0.phase \"waiting\"", 0},
        {"wait-until soon money 0", "wait-until takes a number of seconds from 0 to 86400 (a game day) first", 0},
        {"wait-until -1 money 0", "wait-until takes a number of seconds from 0 to 86400 (a game day) first", 0},
        {"wait-until 86401 money 0", "wait-until takes a number of seconds from 0 to 86400 (a game day) first", 0},
        {"wait-until 1 money zero", "wait-until money: \"zero\" is not a JSON value (not a JSON value at character 1)", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const std::string before = Run("state");
        const auto at = before.find("\"frame\":") + 8;
        const long long frame = std::stoll(before.substr(at));
        EXPECT_EQ(Run(c.line), automation::ErrorReply(c.error));
        EXPECT_TRUE(Contains(Run("state"), "\"frame\":" + std::to_string(frame + c.frames) + ","));
    }
}

// The runner's table of commands is the one list of them: every row is carried out, a row
// without arguments refuses any, and help answers with the table in its order.
TEST_F(MarketRunnerTest, EveryCommandOfTheTableIsCarriedOutAndHelpListsThemInOrder) {
    for (const Automation::Command& command : Automation::Commands()) {
        SCOPED_TRACE(std::string(command.name));
        const std::string name(command.name);
        EXPECT_FALSE(Contains(Run(name), "unknown command")) << "the table's row is not dispatched";
        if (command.args.empty()) {
            EXPECT_EQ(Run(name + " now"), automation::ErrorReply(name + " takes no arguments"));
        }
        EXPECT_FALSE(command.help.empty());
        EXPECT_EQ(command.help.find('\n'), std::string_view::npos) << "one line";
    }
    std::string error;
    const auto help = automation::ParseJson(Run("help"), error);
    ASSERT_TRUE(help) << error;
    const JsonValue* listed = help->Member("commands");
    ASSERT_TRUE(listed && listed->type == JsonValue::Type::Array);
    const auto commands = Automation::Commands();
    ASSERT_EQ(listed->items.size(), commands.size());
    for (std::size_t i = 0; i < commands.size(); ++i) {
        const JsonValue& row = listed->items[i];
        SCOPED_TRACE(automation::ToJson(row));
        ASSERT_EQ(row.members.size(), 3u);
        const auto text = [&row](const char* key) { return row.Member(key) ? row.Member(key)->text : "(none)"; };
        EXPECT_EQ(text("name"), commands[i].name);
        EXPECT_EQ(text("args"), commands[i].args);
        EXPECT_EQ(text("help"), commands[i].help);
    }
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

// ---- The protocol's documents --------------------------------------------------------------

// A row of a table of commands in Markdown (the table headed "| command | effect |"): the
// command's name, its arguments as help gives them (the forms of one command set apart by " / "),
// and the row's whole line.
struct DocumentedCommand {
    std::string name;
    std::string args;
    std::string line;
};

std::vector<DocumentedCommand> CommandTable(const std::string& markdown) {
    std::vector<DocumentedCommand> rows;
    std::istringstream lines(markdown);
    std::string line;
    bool inTable = false;
    while (std::getline(lines, line)) {
        if (!inTable) {
            inTable = line.rfind("| command | effect |", 0) == 0;
            continue;
        }
        if (line.rfind("|", 0) != 0) break;
        if (line.rfind("|---", 0) == 0) continue;
        // The first cell's forms, each in backquotes: `pref int KEY VALUE` / `pref delete KEY`.
        const std::string cell = line.substr(1, line.find(" | ") - 1);
        DocumentedCommand row{"", "", line};
        for (std::size_t open = cell.find('`'); open != std::string::npos; open = cell.find('`', open)) {
            const std::size_t close = cell.find('`', open + 1);
            if (close == std::string::npos) break;
            const std::string form = cell.substr(open + 1, close - open - 1);
            const std::size_t space = form.find(' ');
            const std::string name = form.substr(0, space);
            const std::string args = space == std::string::npos ? "" : form.substr(space + 1);
            if (row.name.empty()) {
                row.name = name;
                row.args = args;
            } else {
                row.args += " / " + args;
                if (name != row.name) row.name += " and " + name;  // shows as a mismatch
            }
            open = close + 1;
        }
        rows.push_back(row);
    }
    return rows;
}

std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Each command as "name args", in order: the runner's table, and a document's.
std::string Usage(const std::string& name, const std::string& args) { return args.empty() ? name : name + " " + args; }
std::vector<std::string> Listed(const std::vector<DocumentedCommand>& rows) {
    std::vector<std::string> listed;
    for (const auto& row : rows) listed.push_back(Usage(row.name, row.args));
    return listed;
}
std::vector<std::string> RunnerCommands() {
    std::vector<std::string> listed;
    for (const Automation::Command& c : Automation::Commands()) listed.push_back(Usage(std::string(c.name), std::string(c.args)));
    return listed;
}

TEST(ProtocolDocumentTest, TheReadmeListsTheRunnersCommandsInTheirOrder) {
    const auto rows = CommandTable(ReadText(GG_README));
    ASSERT_FALSE(rows.empty()) << GG_README << " has no table of commands headed \"| command | effect |\"";
    EXPECT_EQ(Listed(rows), RunnerCommands()) << "the README's table of commands and the runner's (Automation::Commands)";
}

// The protocol's own document lives beside the project's checkout, not in it: a clean clone may
// not have it. GG_PROTOCOL_DOC in the environment names another place.
TEST(ProtocolDocumentTest, TheProtocolDocumentListsTheSameCommandsAsTheRunnerAndTheReadme) {
    const char* named = std::getenv("GG_PROTOCOL_DOC");
    const std::filesystem::path path = named && *named ? named : GG_PROTOCOL_DOC;
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << "no protocol document at " << path << " (GG_PROTOCOL_DOC names where it is)";
    const auto rows = CommandTable(ReadText(path));
    ASSERT_FALSE(rows.empty()) << path << " has no table of commands headed \"| command | effect |\"";
    EXPECT_EQ(Listed(rows), RunnerCommands()) << "the table of commands of " << path << " and the runner's";
    // The README's copy, word for word.
    const auto copy = CommandTable(ReadText(GG_README));
    ASSERT_EQ(copy.size(), rows.size()) << "rows in the README's table of commands and in " << path;
    for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(copy[i].line, rows[i].line) << "the README's row " << i + 1;
}

// ---- The real program ----------------------------------------------------------------------

struct Child {
    pid_t pid = -1;
    FILE* in = nullptr;   // its standard input
    FILE* out = nullptr;  // its standard output
};

Child Spawn(const std::vector<std::string>& args) {
    const testsupport::PipedChild child = testsupport::StartPiped(GG_BINARY, args);
    if (child.pid < 0) return {};
    return {child.pid, fdopen(child.toChild, "w"), fdopen(child.fromChild, "r")};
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

// One reply line from the program, or "" once it has ended. A reply that has not come after a long
// while (far longer than any bad line may take) counts as none, so a runner that hangs fails the
// test instead of stalling it.
std::string ReadReply(int fd, std::string& pending) {
    for (;;) {
        const auto newline = pending.find('\n');
        if (newline != std::string::npos) {
            std::string line = pending.substr(0, newline + 1);
            pending.erase(0, newline + 1);
            return line;
        }
        pollfd watch{fd, POLLIN, 0};
        if (poll(&watch, 1, 60000) <= 0) return "";
        char buffer[4096];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) return "";
        pending.append(buffer, static_cast<std::size_t>(n));
    }
}

TEST(RunnerProgramTest, BadLinesAnswerWithAnErrorInValidJsonAndTheRunnerGoesOnUnchanged) {
    std::string digits;
    for (int i = 0; i < 5000; ++i) digits += static_cast<char>('0' + i % 10);
    struct Bad {
        std::string line;
        bool quotesItsStart = false;  // the error quotes the line's beginning
    };
    const std::vector<Bad> bad = {
        // counts that do not fit, or would run for longer than a game day
        {"frames 9223372036854775807"}, {"frames 99999999999999999999"}, {"frames -1"}, {"frames 5184001"},
        {"frames 1.5"}, {"wait 1e17"}, {"wait 1e300"}, {"wait 86400.1"}, {"wait nan"}, {"wait inf"}, {"wait -0.5"},
        // words after a command that takes none or a fixed number
        {"relaunch now?"}, {"quit now"}, {"restart please"}, {"crash hard"}, {"state now"},
        {"tap platform:1 platform:2"}, {"key H J"}, {"pref delete money twice"},
        // bytes that are not UTF-8
        {"fl\xff\xfe"}, {"tap \xc0\xaf"}, {"tap platform:\xed\xa0\x80"}, {"tap \xf4\x90\x80\x80:1"},
        {"pref int \xff 3"}, {"pref float caf\xc3 1"}, {"pref delete \xe2\x82"},
        // numbers out of range of what they go into
        {"pref float big 1e300"}, {"pref int big 2147483648"}, {"tap xy:1e300,5"}, {"tap xy:5,-1e300"},
        // long lines
        {"fly" + digits, true}, {"tap " + digits, true}, {"tap platform:" + digits, true}, {"tap xy:" + digits},
        {"pref int x " + digits},
        // waits for a field that cannot be read
        {"wait-until 1e300 money 1"}, {"wait-until nan money 1"}, {"wait-until 1 money"}, {"wait-until 1 money [1,"},
        {"help me"},
        // keys the game does not react to
        {"key NoSuchKey"}, {"key \xff\xfe"}, {"key " + std::string(5000, 'K'), true}, {"key h"},
    };
    Child child = Spawn({"--headless"});
    ASSERT_GT(child.pid, 0);
    struct EndsWithTheTest {  // a runner that hangs or fails the test does not outlive it
        pid_t pid;
        ~EndsWithTheTest() {
            if (waitpid(pid, nullptr, WNOHANG) == 0) ::kill(pid, SIGKILL), waitpid(pid, nullptr, 0);
        }
    } reaper{child.pid};
    const int out = fileno(child.out);
    std::string pending;
    auto send = [&](const std::string& line) {
        fputs((line + "\n").c_str(), child.in);
        fflush(child.in);
        return ReadReply(out, pending);
    };
    auto beforeEvents = [](const std::string& state) { return state.substr(0, state.find(",\"events\":")); };
    const std::string start = beforeEvents(send("state"));
    ASSERT_TRUE(Contains(start, "\"frame\":0,")) << start;
    for (const auto& [line, quotesItsStart] : bad) {
        const std::string shown = line.substr(0, 60);
        const std::string reply = send(line);
        ASSERT_FALSE(reply.empty()) << "no answer to " << shown;
        EXPECT_EQ(testsupport::StrictJson::Check(reply), "") << shown << " -> " << reply;
        EXPECT_EQ(reply.rfind("{\"error\":\"", 0), 0u) << shown << " -> " << reply;
        EXPECT_LT(reply.size(), 320u) << "an error quotes at most 200 characters of the line: " << shown;
        if (quotesItsStart) {
            const std::string start = line.substr(line.find(' ') + 1, 150);
            EXPECT_TRUE(Contains(reply, start)) << "the error quotes the line's start: " << reply;
        }
        const std::string state = send("state");
        ASSERT_FALSE(state.empty()) << "the runner ended after " << shown;
        EXPECT_EQ(testsupport::StrictJson::Check(state), "") << shown;
        EXPECT_EQ(beforeEvents(state), start) << "changed by " << shown;
    }
    // Keys that are UTF-8 text are fine, accents and all.
    fputs("pref int caf\xc3\xa9 3\n", child.in);  // no reply
    const std::string state = send("state");
    EXPECT_TRUE(Contains(state, "\"caf\xc3\xa9\":3")) << state;
    fputs("quit\n", child.in);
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

// A command line the program cannot play ends it with status 2 before anything starts: a size
// that is not WIDTHxHEIGHT, a script that is a folder or is not there. In the window or not.
TEST(RunnerProgramTest, ACommandLineItCannotPlayEndsWithStatusTwo) {
    testsupport::TempDir dir;
    const std::string folder = dir.Path().string();
    const std::string missing = (dir / "no-such-script.txt").string();
    const std::vector<std::vector<std::string>> refused = {
        {"--screen", "100x100x"}, {"--screen", "100x"},     {"--screen", "x100"},     {"--screen", "100x100 "},
        {"--screen", "+100x100"}, {"--screen", "100X100"},  {"--screen", "0x100"},    {"--screen", "100x9000"},
        {"--screen", "1e2x100"},  {"--screen", "100x-100"}, {"--script", folder},     {"--script", missing},
    };
    for (const bool headless : {true, false}) {
        for (std::vector<std::string> args : refused) {
            const std::string shown = args[0] + " \"" + args[1] + "\"" + (headless ? " headless" : "");
            if (headless) args.insert(args.begin(), "--headless");
            const testsupport::PipedChild child = testsupport::StartPiped(GG_BINARY, args, /*quiet=*/true);
            ASSERT_GT(child.pid, 0);
            close(child.toChild);
            FILE* out = fdopen(child.fromChild, "r");
            EXPECT_EQ(ReadLine(out), "") << shown << ": it played";
            fclose(out);
            int status = 0;
            waitpid(child.pid, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << shown;
        }
    }
    // A good size plays.
    Child child = Spawn({"--headless", "--screen", "100x200"});
    fputs("state\n", child.in);
    fflush(child.in);
    EXPECT_TRUE(Contains(ReadLine(child.out), "\"screen\":[100,200]"));
    EXPECT_EQ(WEXITSTATUS(Finish(child)), 0);
}

}  // namespace
