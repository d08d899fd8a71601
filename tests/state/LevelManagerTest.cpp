// The level flow on the real market: the layout each level plays on, the once-per-level start
// report, and how success and failure end a level.
#include <gtest/gtest.h>

#include <functional>

#include "engine/Store.h"
#include "state/LevelManager.h"
#include "support/MarketFixture.h"

namespace {

using KestoTemplate::LevelManager;

class LevelManagerTest : public testsupport::MarketFixture {
protected:
    // Starts the scene without running a frame, so a test can listen before the level starts.
    void LaunchListening() {
        Launch();
        LevelManager::instance->startEvent.AddListener([this] { ++starts; });
        LevelManager::instance->endGameEvent.AddListener([this](bool success) { ends.push_back(success); });
    }
    std::vector<int> Reported(const std::string& name) {
        std::vector<int> values;
        for (const auto& e : events.Events())
            if (e.kind == "analytics" && e.name == name) values.push_back(e.value);
        return values;
    }
    int starts = 0;
    std::vector<bool> ends;
};

TEST(LevelLayoutTest, LevelsLoopOverTheLaterLayouts) {
    struct Case {
        int level, layout;
    };
    for (const Case c : {Case{1, 1}, Case{10, 10}, Case{11, 3}, Case{12, 4}, Case{18, 10}, Case{19, 3}, Case{27, 3}})
        EXPECT_EQ(LevelManager::LayoutFor(c.level, 10, 3), c.layout) << c.level;
    // A loop start outside the layouts would never end: it starts over from the first.
    EXPECT_EQ(LevelManager::LayoutFor(12, 10, 11), 2);
    EXPECT_EQ(LevelManager::LayoutFor(5, 10, 0), 5);
}

TEST_F(LevelManagerTest, TheFirstStartReportsLevelOneAndRaisesTheStart) {
    LaunchListening();
    Frame();
    EXPECT_EQ(Reported("LevelStarted"), (std::vector<int>{1}));
    EXPECT_TRUE(store.HasKey("Tavora"));
    EXPECT_TRUE(store.Durable().count("Tavora")) << "the marker is saved at once";
    EXPECT_EQ(starts, 1);
    EXPECT_NE(world->scene.FindNode("Level 1"), nullptr) << "the layout of level 1 is in the scene";
}

TEST_F(LevelManagerTest, ALaterLevelLoadsItsLoopedLayout) {
    store.SetInt("level", 12);
    LaunchListening();
    Frame();
    EXPECT_NE(world->scene.FindNode("Level 4"), nullptr);
    EXPECT_EQ(world->scene.FindNode("Level 12"), nullptr);
    EXPECT_EQ(Reported("LevelStarted"), (std::vector<int>{12})) << "the level is reported, not the layout";
}

TEST_F(LevelManagerTest, SuccessReportsTheLevelBeforeRaisingItAndTheNextStartReportsTheNewLevel) {
    store.SetInt("level", 5);
    LaunchListening();
    Frame();
    LevelManager::instance->Success();
    EXPECT_EQ(Reported("LevelCompleted"), (std::vector<int>{4}));
    EXPECT_EQ(Game().level, 6);
    EXPECT_EQ(store.Durable().at("level"), engine::StoreValue::Int(6));
    EXPECT_FALSE(store.HasKey("Tavora"));
    EXPECT_EQ(ends, (std::vector<bool>{true}));
    Game().RestartScene();
    Frame();
    Frame();
    EXPECT_EQ(Reported("LevelStarted"), (std::vector<int>{5, 6}));
}

TEST_F(LevelManagerTest, FailureKeepsTheLevelAndTheRestartReportsItAgain) {
    store.SetInt("level", 5);
    LaunchListening();
    Frame();
    LevelManager::instance->Fail();
    EXPECT_EQ(Reported("LevelFailed"), (std::vector<int>{5}));
    EXPECT_EQ(Game().level, 5);
    EXPECT_EQ(ends, (std::vector<bool>{false}));
    Game().RestartScene();
    Frame();
    Frame();
    EXPECT_EQ(Reported("LevelStarted"), (std::vector<int>{5, 5}));
}

// A level ends once: whatever calls Success or Fail again before the scene starts again (a second
// press during the end's fade) reports nothing, raises nothing and ends nothing more. The next
// scene's level ends afresh.
TEST_F(LevelManagerTest, ALevelEndsOnceUntilTheSceneStartsAgain) {
    const struct {
        const char* name;
        void (LevelManager::*first)();
        void (LevelManager::*second)();
    } cases[] = {
        {"success, then success", &LevelManager::Success, &LevelManager::Success},
        {"success, then failure", &LevelManager::Success, &LevelManager::Fail},
        {"failure, then failure", &LevelManager::Fail, &LevelManager::Fail},
        {"failure, then success", &LevelManager::Fail, &LevelManager::Success},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store = engine::MemoryStore();
        store.SetInt("level", 5);
        ends.clear();
        LaunchListening();
        Frame();
        const auto reportedEnds = [this] { return Reported("LevelCompleted").size() + Reported("LevelFailed").size(); };
        const std::size_t before = reportedEnds();
        const bool success = c.first == &LevelManager::Success;
        (LevelManager::instance.Get()->*c.first)();
        (LevelManager::instance.Get()->*c.second)();
        EXPECT_EQ(ends, (std::vector<bool>{success}));
        EXPECT_EQ(Game().level, success ? 6 : 5) << "raised once at most";
        EXPECT_EQ(reportedEnds(), before + 1);
        Game().RestartScene();
        Frame();
        Frame();
        LevelManager::instance->endGameEvent.AddListener([this](bool ended) { ends.push_back(ended); });
        LevelManager::instance->Fail();
        EXPECT_EQ(ends, (std::vector<bool>{success, false})) << "the next scene's level ends again";
    }
}

// A level's start is reported once, however often the game starts again before the level ends:
// after a relaunch, a restart, or a kill before anything else of the session was saved.
TEST_F(LevelManagerTest, StartsWithoutAnEndReportOnlyOnce) {
    const struct {
        const char* name;
        std::function<void()> again;
    } cases[] = {
        {"relaunch", [this] { Relaunch(); }},
        {"restart", [this] {
             Game().RestartScene();
             Frame();
             Frame();
         }},
        {"kill", [this] {
             store = engine::MemoryStore(store.Durable());
             Launch();
             Frame();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store = engine::MemoryStore();
        events.Clear();
        LaunchListening();
        Frame();
        c.again();
        c.again();
        EXPECT_EQ(Reported("LevelStarted"), (std::vector<int>{1}));
    }
}

}  // namespace
