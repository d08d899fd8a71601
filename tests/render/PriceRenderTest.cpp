// Every price the market shows is drawn whole: on phone shapes that fit the test window, at every
// camera tier and with every count of customer places owned, the pixels each lock's price draws,
// measured from the picture, reach within a pixel of its capitals' top and foot as the runner's
// `where` gives them (their height, about the price's middle), neither sliced by the floor, the
// stall under it or its sign nor taller than said.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <tuple>

#include "DrawnMarket.h"
#include "RenderFixture.h"
#include "customers/LockController.h"
#include "support/MarketFixture.h"
#include "support/TierSave.h"

namespace rendertest {
namespace {

using engine::Color;
using engine::Vec2;
using engine::Vec3;

struct Shape {
    const char* name;
    Vec2 screen;  // pixels, within the test window's 540 x 960
};
void PrintTo(const Shape& shape, std::ostream* out) { *out << shape.name; }

const Shape kShapes[] = {{"Phone9x16", {540, 960}}, {"TallPhone9x19", {440, 952}}, {"Tablet3x4", {540, 720}}};

class PriceRenderTest : public DrawnMarket, public ::testing::WithParamInterface<std::tuple<int, Shape>> {
protected:
    // The rows of this frame's picture over a rectangle, for comparing with another frame's.
    std::vector<Color> Grab(int x0, int y0, int x1, int y1) const {
        std::vector<Color> pixels;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) pixels.push_back(RenderTest::renderer->ReadPixel(x, y));
        return pixels;
    }
};

TEST_P(PriceRenderTest, EveryPriceShowsWholeToItsCapitalsTopAndFoot) {
    const content::Tuning tuning = content::MarketTuning();
    const int tier = std::get<0>(GetParam());
    const Vec2 screen = std::get<1>(GetParam()).screen;
    int measured = 0;
    for (int places = 1; places <= tuning.PlaceCount(); ++places) {
        SCOPED_TRACE(std::to_string(places) + " places owned");
        for (const auto& [key, value] : testsupport::SaveAtTier(tuning, tier, places))
            store.SetInt(key, static_cast<int>(value.intValue));
        Launch();
        world->screenSize = screen;
        Wait(1.5);
        std::vector<LockController*> locks;
        world->scene.FindComponents(locks);
        for (LockController* lock : locks) {
            engine::TextMesh* price = lock->priceText.Get();
            if (!lock->node().ActiveInHierarchy() || !price || !price->node().ActiveInHierarchy()) continue;
            const std::string what = "the price " + price->text + " of lock " + std::to_string(lock->lockID);
            std::string error;
            const auto area = market.TargetArea(*world, "lock", std::to_string(lock->lockID), error);
            ASSERT_TRUE(area && area->captionHeight) << what << ": " << error;
            // Where the capitals should reach: the said height about the price's middle.
            const Vec2 middle = Screen(price->node().Position());
            const float top = middle.y + *area->captionHeight * 0.5f;
            const float foot = middle.y - *area->captionHeight * 0.5f;
            const float reach = *area->captionHeight * 0.4f * static_cast<float>(price->text.size());
            const int x0 = std::max(0, static_cast<int>(middle.x - reach));
            const int x1 = std::min(static_cast<int>(screen.x), static_cast<int>(middle.x + reach));
            const int y0 = std::max(0, static_cast<int>(foot) - 12);
            const int y1 = std::min(static_cast<int>(screen.y), static_cast<int>(top) + 12);
            ASSERT_TRUE(x0 < x1 && y0 < y1) << what << " is off the screen";
            // The pixels the price draws: those that change when it is hidden.
            Show();
            const auto with = Grab(x0, y0, x1, y1);
            price->node().SetActive(false);
            Show();
            const auto without = Grab(x0, y0, x1, y1);
            price->node().SetActive(true);
            int lowest = y1, highest = y0 - 1;
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) {
                    const std::size_t i = static_cast<std::size_t>((y - y0) * (x1 - x0) + (x - x0));
                    if (Distance(with[i], without[i]) < 0.3f) continue;
                    lowest = std::min(lowest, y);
                    highest = std::max(highest, y);
                }
            ASSERT_LE(lowest, highest) << what << " draws nothing";
            // Cut by nothing: the digits reach within a pixel of their top and their foot. And where
            // said: past them by no more than the round digits' overshoot and a pixel's smoothing.
            const float inkTop = static_cast<float>(highest + 1);
            const float inkFoot = static_cast<float>(lowest);
            const std::string seen = ", its digits from " + std::to_string(inkFoot) + " to " + std::to_string(inkTop) +
                                     " for " + std::to_string(foot) + " to " + std::to_string(top);
            EXPECT_GE(inkTop, top - 1.0f) << what << ": cut at its top" << seen;
            EXPECT_LE(inkFoot, foot + 1.0f) << what << ": cut at its foot" << seen;
            const float slack = 1.0f + 0.08f * *area->captionHeight;
            EXPECT_LE(inkTop, top + slack) << what << ": above where said" << seen;
            EXPECT_GE(inkFoot, foot - slack) << what << ": below where said" << seen;
            ++measured;
        }
    }
    EXPECT_GE(measured, tuning.PlaceCount()) << "a price of a shelf or of a place each time";
}

INSTANTIATE_TEST_SUITE_P(TiersAndShapes, PriceRenderTest,
                         ::testing::Combine(::testing::Range(0, testsupport::TierCount(content::MarketTuning())),
                                            ::testing::ValuesIn(kShapes)),
                         [](const auto& info) { return "tier" + std::to_string(std::get<0>(info.param)) + std::get<1>(info.param).name; });

}  // namespace
}  // namespace rendertest
