// The market on a phone held sideways: where the upright column would be too narrow to play, a card
// asks for the phone upright and the game stands still until it is.
#include <gtest/gtest.h>

#include "support/InterfaceFixture.h"
#include "ui/UprightCard.h"

namespace uitest {
namespace {

using engine::Vec2;

class UprightTest : public InterfaceTest {
protected:
    UprightCard& Card() { return *world->scene.FindComponent<UprightCard>(); }
    void Screen(Vec2 pixels, float pixelsPerPoint, Vec2 viewport) {
        world->screenSize = pixels;
        world->pixelsPerPoint = pixelsPerPoint;
        world->viewportPoints = viewport;
    }
};

TEST_F(UprightTest, OnlyASidewaysScreenWithTooNarrowAColumnAsksToBeTurned) {
    struct Case {
        const char* name;
        Vec2 pixels;
        float pixelsPerPoint;
        Vec2 viewport;
        bool card;
    };
    const Case cases[] = {
        {"an upright phone", {1170, 2532}, 3.0f, {390, 844}, false},
        {"a small upright phone, narrower than the column", {640, 1136}, 2.0f, {320, 568}, false},
        {"a phone on its side: the page's column, 0.75 of the height", {876, 1170}, 3.0f, {844, 390}, true},
        {"a tablet on its side", {1536, 2048}, 2.0f, {1024, 768}, false},
        {"a wide desktop window", {1920, 1080}, 1.0f, {0, 0}, false},
        {"a short wide desktop window", {640, 360}, 1.0f, {0, 0}, true},
        {"a wide window on a dense screen", {1280, 720}, 2.0f, {0, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Launch();
        Screen(c.pixels, c.pixelsPerPoint, c.viewport);
        Frame();
        EXPECT_EQ(Card().Shown(), c.card);
        EXPECT_EQ(Card().card->ActiveInHierarchy(), c.card);
    }
}

TEST_F(UprightTest, TheGameStandsStillUnderTheCardAndGoesOnWhenTurnedUpright) {
    StartWith(10);
    const Vec2 upright = world->screenSize;
    const int customers = static_cast<int>(CustomerController::Instance()->node().ChildCount());
    TapPlatform(1);
    ASSERT_TRUE(Board().selectedPlatform);
    Screen({1170, 540}, 3.0f, {844, 390});  // sideways: the column is 405 x 540 pixels, 135 points
    Frame();
    const double paused = world->clock.Time();
    const std::vector<std::string> slots = Slots(2);
    TapPlatform(2);  // a move, had the board seen it
    Wait(3.0);
    EXPECT_EQ(world->clock.Time(), paused) << "no game time passes";
    EXPECT_TRUE(Board().selectedPlatform) << "the card took the tap";
    EXPECT_EQ(Slots(2), slots);
    EXPECT_EQ(static_cast<int>(CustomerController::Instance()->node().ChildCount()), customers);

    Screen(upright, 1.0f, {0, 0});
    Frame();
    EXPECT_FALSE(Card().Shown());
    Wait(0.5);
    EXPECT_NEAR(world->clock.Time(), paused + 0.5, 1e-9) << "time runs again from where it stood";
    TapPlatform(2);
    EXPECT_FALSE(Board().selectedPlatform) << "the board answers again";
}

}  // namespace
}  // namespace uitest
