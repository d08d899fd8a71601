// The market's layout against the screen: at every camera tier, on the usual phone shapes, every
// shelf and lock in view can be tapped at its centre, and no interface control lies over it.
#include <gtest/gtest.h>

#include "support/MarketFixture.h"

namespace {

struct LayoutCase {
    const char* name;
    int tier;
    engine::Vec2 screen;
};

class LayoutTest : public testsupport::MarketFixture, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(LayoutTest, EveryShelfInViewCanBeTappedAtItsCentre) {
    const LayoutCase& c = GetParam();
    // A player who has reached this tier: the rows of the earlier tiers bought, the next row offered.
    const int bought = c.tier * 4;
    for (int id = 1; id <= 12; ++id) {
        store.SetInt("isLocked" + std::to_string(id), id <= 3 || id <= bought ? 0 : 1);
        store.SetInt("isOpened" + std::to_string(id), id <= bought + 4 ? 1 : 0);
    }
    store.SetInt("cameraTier", c.tier);
    store.SetInt("money", 10);
    Launch();
    world->screenSize = c.screen;
    Wait(0.2);
    int checked = 0;
    for (const auto& handle : Board().platforms) {
        PlatformController& p = *handle;
        if (p.platformID > bought + 4) continue;
        std::string error;
        const auto point = market.TargetPoint(*world, "platform", std::to_string(p.platformID), error);
        ASSERT_TRUE(point) << error;
        EXPECT_TRUE(point->x > 0 && point->x < c.screen.x && point->y > 0 && point->y < c.screen.y)
            << "platform " << p.platformID << " at " << point->x << "," << point->y;
        EXPECT_EQ(world->ui.ButtonAt(*point), nullptr) << "a control covers platform " << p.platformID;
        // And the tap there reaches that shelf through the ray cast.
        const auto hit = world->physics.Raycast(world->MainCamera()->ScreenPointToRay(*point));
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->node->Parent(), &p.node()) << "platform " << p.platformID;
        // Every slot, where the foods sit, is in view and clear of the controls too.
        for (std::size_t i = 0; i < p.SlotCount(); ++i) {
            const engine::Vec2 slot(world->MainCamera()->WorldToScreenPoint(p.SlotAt(i)->node().Position()));
            EXPECT_TRUE(slot.x > 0 && slot.x < c.screen.x && slot.y > 0 && slot.y < c.screen.y * 0.94f)
                << "platform " << p.platformID << " slot " << i << " at " << slot.y;
            EXPECT_EQ(world->ui.ButtonAt(slot), nullptr) << "a control covers platform " << p.platformID << " slot " << i;
        }
        ++checked;
    }
    EXPECT_EQ(checked, std::min(12, bought + 4));
}

INSTANTIATE_TEST_SUITE_P(Tiers, LayoutTest,
                         ::testing::Values(LayoutCase{"tier0", 0, {1080, 1920}}, LayoutCase{"tier1", 1, {1080, 1920}},
                                           LayoutCase{"tier2", 2, {1080, 1920}},
                                           LayoutCase{"tier0TallPhone", 0, {1080, 2340}},
                                           LayoutCase{"tier2TallPhone", 2, {1080, 2340}},
                                           LayoutCase{"tier1Window", 1, {540, 960}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
