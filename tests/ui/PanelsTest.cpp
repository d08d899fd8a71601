// The panels on the real market: the HUD's captions and its money count, the main panel's fade at
// the level's start, the end panel of a failed level, both restart buttons, and the full-screen
// panels keeping taps from the board behind them.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/Store.h"
#include "support/InterfaceFixture.h"
#include "content/InterfaceArt.h"
#include "state/LevelManager.h"

namespace uitest {
namespace {

using KestoTemplate::GamePanel;

class PanelsTest : public InterfaceTest {
protected:
    std::string MoneyText() { return Ui().gamePanel->moneyText()->text; }
    bool Shown(const engine::Component& panel) { return panel.node().ActiveInHierarchy(); }
};

TEST_F(PanelsTest, TheCaptionsShowTheLevelAndTheMoneyAsStored) {
    struct Case {
        int level, money;
        const char* game;
        const char* main;
        const char* moneyText;
    };
    for (const Case c : {Case{1, 0, "Level 1", "LEVEL 1", "0"}, Case{12, 345, "Level 12", "LEVEL 12", "345"},
                         Case{3, -40, "Level 3", "LEVEL 3", "-40"}}) {
        SCOPED_TRACE(c.game);
        store = engine::MemoryStore();
        store.SetInt("level", c.level);
        store.SetInt("money", c.money);
        Launch();
        Frame();
        EXPECT_EQ(Ui().gamePanel->levelText->text, c.game);
        EXPECT_EQ(Ui().mainPanel->levelText->text, c.main);
        EXPECT_EQ(Ui().mainPanel->moneyText->text, c.moneyText);
        EXPECT_EQ(MoneyText(), c.moneyText);
    }
}

TEST_F(PanelsTest, TheLevelsStartShowsTheGamePanelAndFadesTheMainPanelOut) {
    Launch();
    Frame();
    EXPECT_TRUE(Shown(*Ui().gamePanel));
    EXPECT_FALSE(Shown(*Ui().endPanel));
    EXPECT_FALSE(Shown(*Ui().tutorialPanel));
    ASSERT_TRUE(Shown(*Ui().mainPanel));
    const float early = Ui().mainPanel->group()->alpha;
    EXPECT_GT(early, 0.5f);
    EXPECT_LT(early, 1.0f) << "fading";
    Wait(0.3);
    EXPECT_LT(Ui().mainPanel->group()->alpha, early);
    Wait(0.25);
    EXPECT_FALSE(Shown(*Ui().mainPanel)) << "a faded hide ends inactive";
    EXPECT_EQ(Ui().gamePanel->group()->alpha, 1.0f);
}

TEST_F(PanelsTest, TheCounterCountsUpAsEachCoinLandsAndTheCountIsNotOverwritten) {
    StartWith(10);
    ServeOne();
    const int paid = 10 + 16;
    std::vector<int> shown;
    for (int f = 0; f < 180; ++f) {
        Frame();
        shown.push_back(std::stoi(MoneyText()));
    }
    ASSERT_EQ(Game().money, paid);
    EXPECT_EQ(shown.back(), paid);
    for (std::size_t i = 1; i < shown.size(); ++i) EXPECT_GE(shown[i], shown[i - 1]) << "frame " << i;
    // Between the first coin and the end, some frames show an amount on its way, neither the old
    // money nor a coin's worth: the count is seen, not overwritten by the plain refresh.
    const int between = static_cast<int>(std::count_if(shown.begin(), shown.end(), [&](int v) {
        return v > 10 && v < paid && (v - 10) % 4 != 0;
    }));
    EXPECT_GT(between, 3);
}

TEST_F(PanelsTest, AddMoneyCountsFromTheShownAmountAndPulsesThePanel) {
    StartWith(100);
    GamePanel& panel = *Ui().gamePanel;
    panel.AddMoney(50);
    Wait(0.1);
    const int midway = std::stoi(MoneyText());
    EXPECT_GT(midway, 100);
    EXPECT_LT(midway, 150);
    EXPECT_GT(panel.coinPanelRect->node().localScale.x, 1.0f) << "the pulse";
    // A second count stops the first where it is and counts on from there.
    panel.AddMoney(10);
    Wait(0.3);
    EXPECT_EQ(MoneyText(), std::to_string(midway + 10));
    EXPECT_NEAR(panel.coinPanelRect->node().localScale.x, 1.0f, 1e-4f);
    // Once no count runs, the plain refresh shows the money.
    Frame();
    EXPECT_EQ(MoneyText(), "100");
}

TEST_F(PanelsTest, TheHKeyFailsTheLevelAndTheEndPanelOffersTheRestart) {
    StartWith(30);
    world->input.QueueKey("H");
    Frame();
    EXPECT_EQ(events.Count("analytics", "LevelFailed"), 1);
    const auto& fail = Ui().endPanel->fail;
    EXPECT_TRUE(fail.self->node().ActiveInHierarchy());
    EXPECT_FALSE(Ui().endPanel->success.self->node().ActiveSelf());
    const auto& faces = content::InterfacePictures().sadFaces;
    EXPECT_NE(std::find(std::begin(faces), std::end(faces), fail.mainEmoji->sprite), std::end(faces))
        << "one of the five sad faces";
    EXPECT_LT(fail.continueButton->node().localScale.x, 0.5f) << "the button pops in from nothing";
    Wait(0.6);
    EXPECT_FALSE(Shown(*Ui().gamePanel));
    EXPECT_EQ(Ui().endPanel->group()->alpha, 1.0f);
    EXPECT_NEAR(fail.title->color.a, 1.0f, 1e-4f);
    EXPECT_NEAR(fail.continueButton->node().localScale.x, 1.0f, 1e-4f);
    // The level stays; the scene starts again with money and level as they were.
    const int loads = world->scenes.LoadCount();
    Tap("button:end-restart");
    Frame();
    EXPECT_EQ(world->scenes.LoadCount(), loads + 1);
    EXPECT_EQ(Game().money, 30);
    EXPECT_EQ(Game().level, 1);
    EXPECT_FALSE(Shown(*Ui().endPanel));
    EXPECT_TRUE(Shown(*Ui().gamePanel));
}

TEST_F(PanelsTest, TheFaceIsDrawnFromTheFirstFive) {
    StartWith(30);
    std::set<const engine::Texture*> seen;
    auto& fail = Ui().endPanel->fail;
    // A sixth face that must never come up.
    auto sixth = std::make_shared<engine::Texture>();
    fail.emojies.push_back(sixth);
    for (int i = 0; i < 60; ++i) {
        Ui().endPanel->Fail();
        seen.insert(fail.mainEmoji->sprite.get());
    }
    EXPECT_EQ(seen.size(), 5u);
    EXPECT_FALSE(seen.count(sixth.get()));
}

TEST_F(PanelsTest, BothRestartButtonsReloadTheSceneWithMoneyAndLevelKept) {
    for (const char* button : {"button:restart", "button:end-restart"}) {
        SCOPED_TRACE(button);
        store = engine::MemoryStore();
        store.SetInt("level", 4);
        StartWith(70);
        if (std::string(button) == "button:end-restart") {
            world->input.QueueKey("H");
            Wait(0.6);
        }
        EXPECT_FALSE(CanTap(std::string(button) == "button:restart" ? "button:end-restart" : "button:restart"))
            << "only one restart button at a time";
        const int loads = world->scenes.LoadCount();
        Tap(button);
        Frame();
        EXPECT_EQ(world->scenes.LoadCount(), loads + 1);
        EXPECT_EQ(Game().money, 70);
        EXPECT_EQ(Game().level, 4);
        EXPECT_EQ(Ui().gamePanel->levelText->text, "Level 4");
    }
}

TEST_F(PanelsTest, AFullScreenPanelKeepsTapsFromTheBoardBehindIt) {
    StartWith(30);
    const engine::Vec2 shelf = PointOf("platform:1");
    world->input.QueueKey("H");
    Wait(0.6);
    world->input.QueuePointer(true, shelf);
    Frame();
    world->input.QueuePointer(false, shelf);
    Frame();
    EXPECT_FALSE(Board().selectedPlatform) << "the end panel took the tap";
    EXPECT_FALSE(CanTap("button:settings")) << "covered by the end panel";
}

}  // namespace
}  // namespace uitest

namespace uitest {
namespace {

// A caption that pulses as long as it exists: its opacity down to 0.3 and back, or its size up to
// 1.2 about its centre and back, a second each way.
TEST(BlinkTextTest, ACaptionBreathesItsOpacityOrItsSizeEverySecond) {
    for (const bool fadeOut : {true, false}) {
        SCOPED_TRACE(fadeOut ? "fading" : "growing");
        engine::World world;
        engine::Node& canvas = world.scene.CreateNode("canvas");
        canvas.AddComponent<engine::Canvas>();
        canvas.AddComponent<engine::RectTransform>().Stretch();
        engine::Node& node = world.scene.CreateNode("caption", &canvas);
        auto& rect = node.AddComponent<engine::RectTransform>();
        rect.Place({0.5f, 0.5f}, {0, 0}, {400, 100}, {0.0f, 1.0f});
        auto& text = node.AddComponent<engine::Text>();
        node.AddComponent<KestoTemplate::BlinkText>().fadeOut = fadeOut;
        world.Advance(1.0);
        if (fadeOut) {
            EXPECT_NEAR(text.color.a, 0.3f, 0.02f);
            EXPECT_EQ(node.localScale, engine::Vec3(1.0f));
        } else {
            EXPECT_EQ(rect.pivot, engine::Vec2(0.5f)) << "it grows about its centre";
            EXPECT_NEAR(node.localScale.x, 1.2f, 0.01f);
            EXPECT_EQ(text.color.a, 1.0f);
        }
        world.Advance(1.0);
        EXPECT_NEAR(text.color.a, 1.0f, 0.02f);
        EXPECT_NEAR(node.localScale.x, 1.0f, 0.01f);
        world.Advance(1.0);
        EXPECT_NEAR(fadeOut ? text.color.a : node.localScale.x, fadeOut ? 0.3f : 1.2f, 0.02f) << "and again";
    }
}

}  // namespace
}  // namespace uitest
