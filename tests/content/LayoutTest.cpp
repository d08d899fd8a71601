// The market's layout against the screen: at every camera tier, on the phone shapes players have
// (9:16, 9:19.5, and 3:4 for a tablet or the upright column of a landscape screen), every shelf and
// lock in view can be tapped at its centre, the customers, their places, the checkout and the
// cashier are in view and clear of the controls, and the stalls at the market's top show.
#include <gtest/gtest.h>

#include <ostream>
#include <tuple>

#include "content/Tuning.h"
#include "customers/CustomerController.h"
#include "customers/CustomerMove.h"
#include "support/MarketFixture.h"

namespace {

using engine::Vec2;
using engine::Vec3;

struct Screen {
    const char* name;
    Vec2 size;
};

void PrintTo(const Screen& screen, std::ostream* out) { *out << screen.name; }

const Screen kScreens[] = {{"Phone", {1080, 1920}},
                           {"TallPhone", {1080, 2340}},
                           {"Tablet", {1080, 1440}},
                           {"Window", {540, 960}}};

class LayoutTest : public testsupport::MarketFixture, public ::testing::WithParamInterface<std::tuple<int, Screen>> {
protected:
    const content::Tuning tuning = content::MarketTuning();
    int Tier() const { return std::get<0>(GetParam()); }
    Vec2 ScreenSize() const { return std::get<1>(GetParam()).size; }

    // The shelves bought on reaching this tier (the shelves that end the tiers before it), and the
    // shelves in view there: those and the ones whose locks this tier shows.
    int Bought() const { return Tier() == 0 ? 0 : tuning.opendPlatformIndex[static_cast<std::size_t>(Tier()) - 1]; }
    int Shown() const {
        const auto& ends = tuning.opendPlatformIndex;
        return Tier() < static_cast<int>(ends.size()) ? ends[static_cast<std::size_t>(Tier())]
                                                      : static_cast<int>(tuning.platforms.size());
    }
    // A player who has reached this tier: the rows of the earlier tiers bought, the next row
    // offered; and `places` customer places owned.
    void LaunchAtTier(int places = 1) {
        for (const content::PlatformTuning& p : tuning.platforms) {
            store.SetInt("isLocked" + std::to_string(p.id), !p.isLocked || p.id <= Bought() ? 0 : 1);
            store.SetInt("isOpened" + std::to_string(p.id), p.id <= Shown() ? 1 : 0);
        }
        store.SetInt("cameraTier", Tier());
        store.SetInt("money", 10);
        store.SetInt("customerSpawnCount", places);
        const int firstPlaces = tuning.PlaceCount() - static_cast<int>(tuning.customerPlaces.size());
        for (std::size_t j = 0; j < tuning.customerPlaces.size(); ++j)
            store.SetInt("customerOpened" + std::to_string(tuning.customerPlaces[j].lockId),
                         static_cast<int>(j) + firstPlaces < places ? 1 : 0);
        Launch();
        world->screenSize = ScreenSize();
        Wait(0.2);
    }
    Vec2 Project(const Vec3& p) const { return Vec2(world->MainCamera()->WorldToScreenPoint(p)); }
    bool OnScreen(Vec2 p) const { return p.x > 0 && p.x < ScreenSize().x && p.y > 0 && p.y < ScreenSize().y; }
    // The control over this screen point, if any: the deal button, the money counter, the bars.
    std::string ControlAt(Vec2 p) const {
        if (world->ui.ButtonAt(p)) return "a button";
        for (const char* name : {"MoneyCounter", "FoodSlider", "CustomerSlider"}) {
            engine::Node* node = world->scene.FindNode(name);
            auto* rect = node ? node->GetComponent<engine::RectTransform>() : nullptr;
            if (rect && world->ui.ScreenRect(*rect).Contains(p)) return name;
        }
        return "";
    }
    // In view and clear of every control.
    void ExpectClear(const Vec3& worldPoint, const std::string& what) {
        const Vec2 p = Project(worldPoint);
        EXPECT_TRUE(OnScreen(p)) << what << " at " << p.x << "," << p.y;
        EXPECT_EQ(ControlAt(p), "") << "covers " << what << " at " << p.x << "," << p.y;
    }
};

TEST_P(LayoutTest, EveryShelfInViewCanBeTappedAtItsCentre) {
    LaunchAtTier();
    int checked = 0;
    for (const auto& handle : Board().platforms) {
        PlatformController& p = *handle;
        if (p.platformID > Shown()) continue;
        std::string error;
        const auto point = market.TargetPoint(*world, "platform", std::to_string(p.platformID), error);
        ASSERT_TRUE(point) << error;
        EXPECT_TRUE(OnScreen(*point)) << "platform " << p.platformID << " at " << point->x << "," << point->y;
        EXPECT_EQ(world->ui.ButtonAt(*point), nullptr) << "a control covers platform " << p.platformID;
        // And the tap there reaches that shelf through the ray cast.
        const auto hit = world->physics.Raycast(world->MainCamera()->ScreenPointToRay(*point));
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->node->Parent(), &p.node()) << "platform " << p.platformID;
        // Every slot, where the foods sit, is in view and clear of the controls too.
        for (std::size_t i = 0; i < p.SlotCount(); ++i)
            ExpectClear(p.SlotAt(i)->node().Position(), "platform " + std::to_string(p.platformID) + " slot " +
                                                            std::to_string(i));
        ++checked;
    }
    EXPECT_EQ(checked, Shown());
}

TEST_P(LayoutTest, TheCustomersTheirPlacesTheCheckoutAndTheStallsAreInView) {
    const content::Tuning& t = tuning;
    // From the first place alone to every place owned: each time the customers wait, the next
    // place's lock is offered, and both must be seen and tapped.
    for (int places = 1; places <= t.PlaceCount(); ++places) {
        SCOPED_TRACE(std::to_string(places) + " places owned");
        LaunchAtTier(places);
        Wait(1.2);  // everybody has walked in and turned
        CustomerController& spawner = *CustomerController::Instance();
        std::vector<CustomerMove*> customers;
        world->scene.FindComponents(customers);
        ASSERT_EQ(customers.size(), static_cast<std::size_t>(places));
        for (CustomerMove* c : customers) {
            ASSERT_EQ(c->phase, CustomerPhase::Waiting);
            const std::string who = "the customer at place " + std::to_string(spawner.PlaceOf(c->lastPointToMove.Get()));
            auto* box = c->node().GetComponent<engine::BoxCollider>();
            const Vec3 centre = c->node().TransformPoint(box->center);
            ExpectClear(centre, who);
            const auto hit = world->physics.Raycast(world->MainCamera()->ScreenPointToRay(Project(centre)));
            ASSERT_TRUE(hit) << who;
            EXPECT_EQ(hit->node, &c->node()) << who;
            // Its head and the fill bar over it show too.
            ExpectClear(c->node().TransformPoint({0.0f, 1.6f, 0.0f}), who + "'s head");
            ExpectClear(c->barCanvas->Position(), who + "'s fill bar");
        }
        for (const auto& handle : spawner.placeLocks) {
            LockController& lock = *handle;
            if (!lock.node().ActiveInHierarchy()) continue;
            const std::string what = "the lock of place " + std::to_string(spawner.PlaceOf(&lock.node()));
            std::string error;
            const auto point = market.TargetPoint(*world, "lock", std::to_string(lock.lockID), error);
            ASSERT_TRUE(point) << error;
            EXPECT_TRUE(OnScreen(*point)) << what;
            EXPECT_EQ(ControlAt(*point), "") << "covers " << what;
            const auto hit = world->physics.Raycast(world->MainCamera()->ScreenPointToRay(*point));
            ASSERT_TRUE(hit) << what;
            EXPECT_EQ(hit->node, &lock.node()) << what;
            ExpectClear(lock.node().Position(), what + "'s sign");
        }
    }
    // The checkout where the coins pop up, the cashier and her head at the top of her hop.
    ExpectClear(Board().customerCase->Position(), "the checkout");
    engine::Node* cashier = Game().female.Get();
    ASSERT_NE(cashier, nullptr);
    const Vec3 feet = cashier->Position() - Vec3(0.0f, t.female.y, 0.0f);
    ExpectClear(feet + Vec3(0.0f, 0.9f, 0.0f), "the cashier");
    ExpectClear(feet + Vec3(0.0f, 1.8f + 5.0f - t.female.y, 0.0f), "the cashier's head at the top of her hop");
    for (const float side : {-0.25f, 0.25f})
        EXPECT_TRUE(OnScreen(Project(feet + Vec3(side, 1.2f, 0.0f)))) << "the cashier's side " << side;
    // The boardwalk under the customers and the fronts of the stalls behind them.
    const float wait = t.enterPoints[2].z;
    EXPECT_TRUE(OnScreen(Project({0.0f, 0.0f, wait + 1.85f}))) << "the boardwalk's far edge";
    EXPECT_TRUE(OnScreen(Project({0.0f, t.stallAwningFront.y, wait + t.stallAwningFront.x}))) << "the stalls' awnings";
    EXPECT_TRUE(OnScreen(Project({0.0f, 0.85f, wait + 2.7f}))) << "the stalls' counters";
}

TEST_P(LayoutTest, TheCameraTellsTheSizeItShows) {
    LaunchAtTier();
    const engine::Camera& camera = *world->MainCamera();
    // The view's half height as the projection has it, against the size the runner reports.
    const float perUnit = Project(camera.node().Up()).y - Project(Vec3(0.0f)).y;
    EXPECT_NEAR(camera.orthographicSize, ScreenSize().y / (2.0f * perUnit), 1e-3f);
    // The tier's own size, grown only where it would show less than the market's width.
    const float tierSize = Game().cameraSizeList[Tier()];
    const float halfWidth = tierSize * ScreenSize().x / ScreenSize().y;
    if (halfWidth < content::MarketTuning().minimumHalfWidth)
        EXPECT_GT(camera.orthographicSize, tierSize);
    else
        EXPECT_EQ(camera.orthographicSize, tierSize);
}

const int kTiers = static_cast<int>(content::MarketTuning().opendPlatformIndex.size()) + 1;

INSTANTIATE_TEST_SUITE_P(TiersAndScreens, LayoutTest, ::testing::Combine(::testing::Range(0, kTiers), ::testing::ValuesIn(kScreens)),
                         [](const auto& info) {
                             return "tier" + std::to_string(std::get<0>(info.param)) + std::get<1>(info.param).name;
                         });

}  // namespace
