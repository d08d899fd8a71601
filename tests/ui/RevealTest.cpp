// The new-food reveal on the real market: a paid customer fills the food bar, the pop-up grows in
// five steps of 0.3 s with the kind that has just come, the next one goes on the icon, the deal
// button waits for the close, and the food step shrinks.
#include <gtest/gtest.h>

#include "engine/Store.h"
#include "support/InterfaceFixture.h"
#include "content/Art.h"
#include "content/Tuning.h"

namespace uitest {
namespace {

using engine::Node;
using engine::Vec3;

class RevealTest : public InterfaceTest {
protected:
    // Starts with the food bar one step from full at food index `index`, money above 0.
    void StartBeforeReveal(int index) {
        store.SetFloat("succeedAmountFood", 0.95f);
        store.SetInt("createFoodIndex", index);
        StartWith(10);
    }
    std::array<Node*, 5> Parts() {
        FoodManager2& b = Board();
        return {b.popUpImage.Get(), &b.foodImagePlacement->node(), &b.sunShine->node(), b.text.Get(), b.continueButton.Get()};
    }
    std::vector<bool> Active() {
        std::vector<bool> active;
        for (Node* part : Parts()) active.push_back(part->ActiveSelf());
        return active;
    }
    // The picture of the kind of the food template `k`.
    engine::TextureRef PictureOfTemplate(std::size_t k) {
        return content::MarketArt().foodPictures[static_cast<int>(content::MarketTuning().foods[k])];
    }
};

TEST_F(RevealTest, AFullFoodBarRevealsTheNewKindInFiveStepsAndTheCloseBringsTheDealButtonBack) {
    StartBeforeReveal(0);
    std::array<Vec3, 5> authored;
    for (std::size_t i = 0; i < 5; ++i) authored[i] = Parts()[i]->localScale;
    ServeOne();
    // The payment's frame: the bar filled and the reveal began.
    EXPECT_EQ(Game().createFoodIndex, 1);
    EXPECT_NEAR(Game().foodSliderIncreaseAmount, 0.08f, 1e-6f);
    EXPECT_EQ(Board().foodImagePlacement->sprite, PictureOfTemplate(2)) << "the kind that has just come";
    EXPECT_EQ(Board().foodImage->sprite, PictureOfTemplate(3)) << "the next one on the icon";
    EXPECT_FALSE(DealShown());
    EXPECT_TRUE(Ui().popUpShade->ActiveInHierarchy());
    EXPECT_EQ(Active(), (std::vector<bool>{true, false, false, false, false}));
    // Each step grows its part over 0.3 s and then starts the next one.
    const std::vector<std::vector<bool>> steps = {{true, true, false, false, false},
                                                  {true, true, true, false, false},
                                                  {true, true, true, true, false},
                                                  {true, true, true, true, true}};
    Wait(0.15);  // the middle of each step from here on
    for (const auto& step : steps) {
        Wait(0.3);
        EXPECT_EQ(Active(), step);
    }
    Wait(0.2);
    for (std::size_t i = 0; i < 5; ++i) EXPECT_NEAR(glm::distance(Parts()[i]->localScale, authored[i]), 0.0f, 1e-4f) << i;
    EXPECT_EQ(events.Count("sound", "newFood"), 1);
    EXPECT_FALSE(CanTap("button:deal"));
    TapPlatform(1);
    EXPECT_FALSE(Board().selectedPlatform) << "the shade takes the taps meant for the board behind";

    Wait(2.0);
    EXPECT_EQ(Active(), (std::vector<bool>{true, true, true, true, true})) << "it waits for the continue button";
    events.Clear();
    Tap("button:continue");
    EXPECT_EQ(events.Count("sound", "button"), 1);
    Wait(1.0);
    EXPECT_FALSE(DealShown()) << "the button comes back when the close ends";
    Wait(0.1);
    EXPECT_EQ(Active(), (std::vector<bool>(5, false)));
    EXPECT_TRUE(DealShown());
    EXPECT_FALSE(Ui().popUpShade->ActiveInHierarchy());
    for (std::size_t i = 0; i < 5; ++i) EXPECT_NEAR(glm::distance(Parts()[i]->localScale, authored[i]), 0.0f, 1e-4f) << i;
    EXPECT_TRUE(CanTap("button:deal"));
}

TEST_F(RevealTest, EachRevealShowsItsKindAndTheNextUntilThePicturesRunOut) {
    struct Case {
        int indexBefore;
        bool reveal;
        int shown;  // template of the pop-up's picture
        int next;   // template on the icon
        float step;
    };
    // The icon past the last picture keeps the last one.
    for (const Case c : {Case{0, true, 2, 3, 0.08f}, Case{4, true, 6, 7, 0.08f}, Case{5, false, -1, 7, 0.1f},
                         Case{8, false, -1, 7, 0.1f}}) {
        SCOPED_TRACE("food index " + std::to_string(c.indexBefore) + " raised by one");
        store = engine::MemoryStore();
        StartBeforeReveal(c.indexBefore);
        EXPECT_EQ(Board().foodImage->sprite, PictureOfTemplate(static_cast<std::size_t>(std::min(c.indexBefore + 2, 7))));
        ServeOne();
        Wait(0.1);
        EXPECT_EQ(Game().createFoodIndex, c.indexBefore + 1);
        EXPECT_EQ(Board().popUpImage->ActiveSelf(), c.reveal);
        EXPECT_EQ(DealShown(), !c.reveal);
        if (c.reveal) {
            EXPECT_EQ(Board().foodImagePlacement->sprite, PictureOfTemplate(static_cast<std::size_t>(c.shown)));
        }
        EXPECT_EQ(Board().foodImage->sprite, PictureOfTemplate(static_cast<std::size_t>(c.next)));
        EXPECT_NEAR(Game().foodSliderIncreaseAmount, c.step, 1e-6f);
        EXPECT_EQ(Ui().foodSlider->Value(), 0.0f) << "the bar starts again either way";
    }
}

TEST_F(RevealTest, TheFoodStepNeverFallsBelowTwoHundredths) {
    struct Case {
        float before, after;
    };
    for (const Case c : {Case{0.1f, 0.08f}, Case{0.03f, 0.01f}, Case{0.02f, 0.02f}, Case{0.01f, 0.02f}}) {
        SCOPED_TRACE(c.before);
        store = engine::MemoryStore();
        StartBeforeReveal(0);
        Game().foodSliderIncreaseAmount = c.before;
        store.SetFloat("succeedAmountFood", 1.0f);
        Game().GetSliderValues();  // a full bar, so that any step fills it
        ServeOne();
        EXPECT_EQ(Game().createFoodIndex, 1);
        EXPECT_NEAR(Game().foodSliderIncreaseAmount, c.after, 1e-6f);
    }
}

TEST_F(RevealTest, ContinuePressedWhileTheButtonGrowsLeavesItsFullSizeForTheNextReveal) {
    StartBeforeReveal(0);
    Node& button = *Board().continueButton;
    const Vec3 full = button.localScale;
    ServeOne();
    Wait(1.2 + 3.0 / 60);  // the button's own step has just begun
    ASSERT_TRUE(button.ActiveSelf());
    ASSERT_LT(button.localScale.x, full.x * 0.9f);
    Tap("button:continue");
    Wait(1.2);
    EXPECT_TRUE(DealShown());
    EXPECT_NEAR(glm::distance(button.localScale, full), 0.0f, 1e-4f);
    // The next reveal grows the button to its whole size again.
    Ui().ChangeFoodSprite();
    Wait(1.6);
    EXPECT_NEAR(glm::distance(button.localScale, full), 0.0f, 1e-4f);
    EXPECT_TRUE(CanTap("button:continue"));
}

TEST_F(RevealTest, ASecondRevealWhileOpenStartsAgainWithTheNewPictures) {
    StartBeforeReveal(0);
    const Vec3 full = Board().popUpImage->localScale;
    ServeOne();
    Wait(2.0);
    Game().createFoodIndex = 2;
    Ui().ChangeFoodSprite();
    EXPECT_EQ(Board().popUpImage->localScale, Vec3(0.0f)) << "from nothing again";
    EXPECT_EQ(Board().foodImagePlacement->sprite, PictureOfTemplate(3));
    EXPECT_EQ(Board().foodImage->sprite, PictureOfTemplate(4));
    Wait(1.6);
    EXPECT_NEAR(glm::distance(Board().popUpImage->localScale, full), 0.0f, 1e-4f);
    EXPECT_FALSE(DealShown());
}

}  // namespace
}  // namespace uitest
