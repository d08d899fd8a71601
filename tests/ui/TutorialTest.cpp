// The guided first game on the real market: its texts and hands follow the player's select, move,
// second select and hand-over, each hand on the thing it points at, the deal button held back to
// the last step, and the tutorial gone for good once money has come.
#include <gtest/gtest.h>

#include "engine/Store.h"
#include "support/InterfaceFixture.h"
#include "ui/PointingHand.h"

namespace uitest {
namespace {

using engine::Vec2;

class TutorialTest : public InterfaceTest {
protected:
    // Where hand k's fingertip is on the screen.
    Vec2 Fingertip(int k) {
        auto* pointer = Tutorial().Hand(k)->GetComponent<PointingHand>();
        return ScreenRect(pointer->node()).Center();
    }
    // After a frame, in which the hand follows its target.
    void ExpectHandOn(int k, const std::string& target) {
        Frame();
        EXPECT_LT(glm::distance(Fingertip(k), PointOf(target)), 2.0f) << "hand " << k << " points at " << target;
        EXPECT_TRUE(Tutorial().Hand(k)->GetComponent<PointingHand>()->picture->ActiveInHierarchy());
    }
};

TEST_F(TutorialTest, AFirstGameLeadsThroughSelectMoveSelectAndHandOverToTheDeal) {
    StartWith(0);
    EXPECT_FALSE(Tutorial().wannaCloseTutorial);
    EXPECT_EQ(Texts(), std::vector<int>{1});
    EXPECT_EQ(Hands(), std::vector<int>{1});
    EXPECT_FALSE(DealShown());
    EXPECT_FALSE(CanTap("button:deal"));
    ExpectHandOn(1, "platform:1");

    TapPlatform(1);
    Frame();
    EXPECT_EQ(Texts(), std::vector<int>{2});
    EXPECT_EQ(Hands(), std::vector<int>{2});
    ExpectHandOn(2, "platform:2");  // another shelf than the one picked up

    TapPlatform(2);
    Wait(1.0);
    EXPECT_EQ(Texts(), std::vector<int>{3});
    ExpectHandOn(3, "platform:2");  // where the run went

    TapPlatform(2);
    Frame();
    EXPECT_EQ(Texts(), std::vector<int>{4});
    EXPECT_EQ(Hands(), std::vector<int>{4});
    ExpectHandOn(4, "place:0");
    EXPECT_FALSE(DealShown());

    Tap("place:0");
    Frame();
    EXPECT_EQ(Texts(), std::vector<int>{5});
    EXPECT_EQ(Hands(), std::vector<int>{5});
    EXPECT_TRUE(DealShown());
    EXPECT_TRUE(CanTap("button:deal"));
    ExpectHandOn(5, "button:deal");

    // The run went into the basket; the next report after money has come ends the tutorial.
    EXPECT_EQ(Game().money, 0);
    Wait(1.0);  // the foods have landed in the basket
    SetSlots(1, std::vector<FoodTypes>(8, FoodTypes::Banana));
    TapPlatform(1);
    Tap("place:0");
    Wait(4.0);
    ASSERT_GT(Game().money, 0) << "the customer has paid";
    EXPECT_FALSE(Tutorial().wannaCloseTutorial) << "no report has come since";
    TapPlatform(3);
    EXPECT_TRUE(Tutorial().wannaCloseTutorial);
    EXPECT_TRUE(Texts().empty());
    EXPECT_TRUE(Hands().empty());
    EXPECT_TRUE(DealShown()) << "the close leaves the button as it is";
}

TEST_F(TutorialTest, MoneyAtTheStartShowsNoTutorialAndTheDealButton) {
    StartWith(5);
    EXPECT_TRUE(Tutorial().wannaCloseTutorial);
    EXPECT_TRUE(Texts().empty());
    EXPECT_TRUE(Hands().empty());
    EXPECT_TRUE(DealShown());
    TapPlatform(1);
    TapPlatform(2);
    EXPECT_TRUE(Texts().empty());
    // A restart finds the money again.
    Game().RestartScene();
    Frame();
    Frame();
    EXPECT_TRUE(Tutorial().wannaCloseTutorial);
    EXPECT_TRUE(DealShown());
}

// Off the usual path: what each report shows, as the table of the guided game says.
TEST_F(TutorialTest, RepeatedSelectsRefusalsAndAnEarlyDealShowWhatTheirReportsSay) {
    struct Case {
        const char* name;
        std::function<void()> play;
        std::vector<int> texts;
        bool closed;
    };
    const Case cases[] = {
        {"select, deselect, select: from pair 2 straight to pair 4, pair 2 stays",
         [this] {
             TapPlatform(1);
             TapPlatform(1);
             TapPlatform(1);
         },
         {2, 4}, false},
        {"selects after the second change nothing",
         [this] {
             for (int i = 0; i < 3; ++i) {
                 TapPlatform(1);
                 TapPlatform(1);
             }
         },
         {2, 4}, false},
        {"a refused move sends no report",
         [this] {
             SetSlots(2, std::vector<FoodTypes>(8, FoodTypes::Apple));
             TapPlatform(1);
             TapPlatform(2);
         },
         {2}, false},
        {"a refused hand-over sends no report",
         [this] {
             TapPlatform(1);
             Tap("place:0");
             Wait(1.0);
             SetSlots(2, std::vector<FoodTypes>(8, FoodTypes::Apple));
             TapPlatform(2);
             Tap("place:0");
             Frame();
         },
         {2, 4, 5}, false},
        {"a move after the hand-over, before the coins, shows pair 3 again beside pair 5",
         [this] {
             TapPlatform(1);
             TapPlatform(2);
             Wait(1.0);
             TapPlatform(2);
             Tap("place:0");
             Frame();
             TapPlatform(3);
             TapPlatform(1);
         },
         {3, 5}, false},
        {"the deal button, once shown, ends it whatever the money",
         [this] {
             TapPlatform(1);
             Tap("place:0");
             Frame();
             Tap("button:deal");
         },
         {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store = engine::MemoryStore();
        StartWith(0);
        c.play();
        EXPECT_EQ(Texts(), c.texts);
        EXPECT_EQ(Hands(), c.texts) << "each text comes with its hand";
        EXPECT_EQ(Tutorial().wannaCloseTutorial, c.closed);
        EXPECT_EQ(Game().money, 0);
    }
}

// The hands find their targets wherever the camera and the screen put them.
TEST_F(TutorialTest, TheFirstHandPointsAtTheShelfAtEveryTierAndScreenShape) {
    struct Case {
        int tier;
        engine::Vec2 screen;
    };
    for (const Case c : {Case{0, {1080, 1920}}, Case{1, {1080, 1920}}, Case{2, {1080, 1920}}, Case{0, {1080, 2400}},
                         Case{2, {1536, 2048}}, Case{0, {720, 1280}}}) {
        SCOPED_TRACE("tier " + std::to_string(c.tier) + ", screen " + std::to_string(static_cast<int>(c.screen.x)) +
                     "x" + std::to_string(static_cast<int>(c.screen.y)));
        store = engine::MemoryStore();
        store.SetInt("cameraTier", c.tier);
        Launch();
        world->screenSize = c.screen;
        Wait(1.0);
        ExpectHandOn(1, "platform:1");
        TapPlatform(1);
        Frame();
        ExpectHandOn(2, "platform:2");
    }
}

// Only a shown text breathes: each step's text stops when it is hidden, and the closed guide leaves
// the market with the endless tweens of one that never had a guide (its shelves' pulses aside).
TEST_F(TutorialTest, AHiddenTextStopsBreathingAndTheClosedGuideLeavesNoLoopBehind) {
    auto loops = [this] {
        int pulses = 0;
        for (const auto& p : Board().platforms)
            if (p && p->Pulsing()) ++pulses;
        return world->tweens.EndlessTweens() - pulses;
    };
    StartWith(5);
    const int plain = loops();
    store = engine::MemoryStore();
    StartWith(0);
    EXPECT_EQ(loops(), plain + 1) << "the first text";
    const char* steps[] = {"platform:1", "platform:2", "platform:2", "place:0"};
    for (const char* target : steps) {
        SCOPED_TRACE(target);
        Tap(target);
        Wait(1.0);
        EXPECT_EQ(loops(), plain + static_cast<int>(Texts().size())) << "texts shown: " << Texts().size();
    }
    Tutorial().CloseAllTutorialObjects();
    Frame();
    EXPECT_EQ(loops(), plain);
}

}  // namespace
}  // namespace uitest
