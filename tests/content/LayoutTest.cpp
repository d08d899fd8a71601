// The market's layout against the screen: at every camera tier, on the phone shapes players have
// (9:16, 9:19.5, and 3:4 for a tablet or the upright column of a landscape screen), every shelf and
// lock in view can be tapped at its centre, the customers, their places, the checkout and the
// cashier are in view and clear of the controls, and the stalls at the market's top show.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <tuple>

#include "apps/automation/Automation.h"
#include "apps/automation/Controls.h"
#include "apps/automation/Json.h"
#include "apps/automation/MarketGame.h"
#include "apps/automation/Session.h"
#include "board/FoodController.h"
#include "content/Languages.h"
#include "content/Tuning.h"
#include "customers/CustomerController.h"
#include "customers/CustomerMove.h"
#include "render/TextFit.h"
#include "render/Widgets.h"
#include "state/GameManager.h"
#include "state/LevelManager.h"
#include "ui/Panel.h"
#include "ui/TutorialManager.h"
#include "ui/UIManager.h"
#include "support/MarketFixture.h"
#include "support/TierSave.h"

namespace {

using automation::JsonValue;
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

using testsupport::SaveAtTier;
using testsupport::ShownAt;

class LayoutTest : public testsupport::MarketFixture, public ::testing::WithParamInterface<std::tuple<int, Screen>> {
protected:
    const content::Tuning tuning = content::MarketTuning();
    int Tier() const { return std::get<0>(GetParam()); }
    Vec2 ScreenSize() const { return std::get<1>(GetParam()).size; }

    int Shown() const { return ShownAt(tuning, Tier()); }
    // A player who has reached this tier, with `places` customer places owned.
    void LaunchAtTier(int places = 1) {
        for (const auto& [key, value] : SaveAtTier(tuning, Tier(), places)) store.SetInt(key, static_cast<int>(value.intValue));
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
    // All of her, her arms and her ponytail, not only her middle.
    for (const float side : {-0.45f, 0.45f})
        for (const float up : {0.9f, 1.6f})
            EXPECT_TRUE(OnScreen(Project(feet + Vec3(side, up, 0.0f)))) << "the cashier's side " << side << " at " << up;
    // The boardwalk under the customers and the fronts of the stalls behind them.
    const float wait = t.enterPoints[2].z;
    EXPECT_TRUE(OnScreen(Project({0.0f, 0.0f, wait + 1.85f}))) << "the boardwalk's far edge";
    EXPECT_TRUE(OnScreen(Project({0.0f, t.stallAwningFront.y, wait + t.stallAwningFront.x}))) << "the stalls' awnings";
    EXPECT_TRUE(OnScreen(Project({0.0f, 0.85f, wait + 2.7f}))) << "the stalls' counters";
}

// Customers on their way in and out pass under no part of the interface: a walking figure's head,
// all along the way from where it comes in to its place and from the checkout out, is off the
// screen or clear of the top row's parts.
TEST_P(LayoutTest, CustomersWalkingInAndOutPassUnderNoPartOfTheInterface) {
    LaunchAtTier();
    const content::Tuning& t = tuning;
    std::vector<std::vector<Vec3>> ways;
    for (std::size_t place = 2; place < t.enterPoints.size(); ++place)
        ways.push_back({t.enterPoints[0], t.enterPoints[1], t.enterPoints[place]});
    std::vector<Vec3> out{t.purchasingPoint};
    out.insert(out.end(), t.exitPoints.begin(), t.exitPoints.end());
    ways.push_back(out);
    std::vector<engine::Rect> hud;
    for (const char* name : {"MoneyCounter", "LevelBacking", "RestartButton", "SettingsButton"}) {
        engine::Node* node = world->scene.FindNode(name);
        ASSERT_NE(node, nullptr) << name;
        hud.push_back(world->ui.ScreenRect(*node->GetComponent<engine::RectTransform>()));
    }
    for (const auto& way : ways)
        for (std::size_t leg = 0; leg + 1 < way.size(); ++leg)
            for (float along = 0.0f; along <= 1.0f; along += 0.05f) {
                const Vec3 at = glm::mix(way[leg], way[leg + 1], along);
                for (const float height : {1.0f, 1.9f}) {  // the middle and the top of the head
                    const Vec2 p = Project(at + Vec3(0.0f, height, 0.0f));
                    for (const engine::Rect& part : hud)
                        EXPECT_FALSE(part.Contains(p)) << "a customer at " << at.x << "," << at.z << " under the top row";
                }
            }
}

// The stalls at the sides are cut by no edge of the screen: beyond its side, or wholly in view.
TEST_P(LayoutTest, TheSideStallsAreWhollyInViewOrOutOfIt) {
    LaunchAtTier();
    const content::Tuning& t = tuning;
    for (const float side : {-1.0f, 1.0f}) {
        const Vec2 inner = Project({side * (t.sideStallX - t.sideStallReach.x), 2.05f, 0.0f});
        const Vec2 outer = Project({side * (t.sideStallX + t.sideStallReach.y), 2.05f, 0.0f});
        EXPECT_EQ(OnScreen({inner.x, ScreenSize().y * 0.5f}), OnScreen({outer.x, ScreenSize().y * 0.5f}))
            << "the stalls on the " << (side < 0 ? "left" : "right") << " reach from " << inner.x << " to " << outer.x;
    }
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

const int kTiers = testsupport::TierCount(content::MarketTuning());

// A phone turned or a window resized while foods fly: the camera frames the new screen at once,
// and the foods, the run in flight and the customers go on from where they are in the market, as in
// a game whose screen stayed as it was; a phone held sideways stands still under its card and goes
// on from there when upright again.
TEST(ResizeTest, TheCameraReframesWhileFoodsAndCustomersKeepTheirPlaces) {
    struct Game : testsupport::MarketFixture {
        using MarketFixture::Frame;
        using MarketFixture::LaunchAndFill;
        using MarketFixture::store;
        using MarketFixture::Tap;
        using MarketFixture::Wait;
        using MarketFixture::world;
        void TestBody() override {}
        // Every food's and customer's place in the market, in scene order.
        std::vector<Vec3> Places() {
            std::vector<Vec3> places;
            std::vector<FoodController*> foods;
            world->scene.FindComponents(foods);
            for (const FoodController* f : foods) places.push_back(f->node().Position());
            std::vector<CustomerMove*> customers;
            world->scene.FindComponents(customers);
            for (const CustomerMove* c : customers) places.push_back(c->node().Position());
            return places;
        }
    };
    const auto start = [](Game& g) {
        g.store.SetInt("money", 10);
        g.LaunchAndFill();
        g.world->screenSize = {720.0f, 1280.0f};
        g.Wait(1.0);
        g.Tap("platform:1");
        g.Tap("platform:3");  // a run onto another shelf, or a refusal's shake
        g.Tap("platform:2");
        g.Tap("customer:1");  // a run on its way into the basket
        g.Frame();
    };
    struct Case {
        const char* name;
        Vec2 screen;
        bool sideways;
    };
    for (const Case c : {Case{"to a taller phone", {780, 1688}, false}, Case{"to a tablet", {1536, 2048}, false},
                         Case{"a wide window turned sideways", {1280, 720}, false},
                         Case{"a phone turned sideways", {844, 390}, true}}) {
        SCOPED_TRACE(c.name);
        Game still, turned;
        start(still);
        start(turned);
        ASSERT_EQ(still.Places(), turned.Places());
        turned.world->screenSize = c.screen;
        still.Frame();
        turned.Frame();  // the frame in which the game sees the new screen
        const std::vector<Vec3> atTheTurn = turned.Places();
        EXPECT_EQ(atTheTurn, still.Places()) << "nothing jumps as the screen turns";
        for (int frame = 0; frame < 30; ++frame) {
            still.Frame();
            turned.Frame();
            if (c.sideways) {
                EXPECT_EQ(turned.Places(), atTheTurn) << "frame " << frame << ": the market stands still";
            } else {
                EXPECT_EQ(turned.Places(), still.Places()) << "frame " << frame;
            }
        }
        // The camera shows the new screen's shape: as wide as the market needs, and no less.
        const engine::Camera& camera = *turned.world->MainCamera();
        const content::Tuning tuning = content::MarketTuning();
        const float halfWidth = camera.EffectiveSize() * c.screen.x / c.screen.y;
        EXPECT_GE(halfWidth, tuning.minimumHalfWidth - 1e-4f);
        EXPECT_GE(camera.EffectiveSize(), tuning.cameraSizeList[0] - 1e-4f);
        if (c.sideways) {
            turned.world->screenSize = {720.0f, 1280.0f};
            turned.Frame();
            turned.Frame();
            EXPECT_NE(turned.Places(), atTheTurn) << "upright again, the market goes on";
        }
    }
}

// ---- On a small phone ---------------------------------------------------------------------------
// What a thumb and an eye need on the phones players have, measured through the runner's `where`
// on the real market: the canvases of a 360 x 640 and a 390 x 844 phone and a 768 x 1024 tablet at
// the page's pixel ratio of 2, at every tier and with every count of customer places owned. The
// taps' rectangles of the shelves, the locks and the waiting customers stay apart, big enough for
// a finger, clear of the interface, and the prices readable.

struct PhoneShape {
    const char* name;
    Vec2 canvas;  // pixels: twice the CSS size
};
void PrintTo(const PhoneShape& shape, std::ostream* out) { *out << shape.name; }

const PhoneShape kPhoneShapes[] = {{"Phone360x640", {720, 1280}}, {"Phone390x844", {780, 1688}}, {"Tablet768x1024", {1536, 2048}}};
constexpr float kCssPerPixel = 0.5f;
constexpr float kTargetGap = 44.0f;       // CSS px between the centres of two targets
constexpr float kTargetSide = 32.0f;      // CSS px, a target's smaller side
constexpr float kCustomerHeight = 40.0f;  // CSS px, a waiting customer's height
constexpr float kPriceHeight = 11.0f;     // CSS px, a price's capitals

struct Shown {
    std::string target;
    engine::Rect rect;  // CSS px
    std::optional<float> caption;
};

class SmallPhoneLayout : public ::testing::TestWithParam<std::tuple<int, PhoneShape>> {
protected:
    const content::Tuning tuning = content::MarketTuning();
    int Tier() const { return std::get<0>(GetParam()); }
    const PhoneShape& Shape() const { return std::get<1>(GetParam()); }

    // Where every target of the market shows once the customers wait: the shelves in view (an open
    // one or its lock), the lock of the next customer place, and the customers at their places.
    std::vector<Shown> Targets(automation::Automation& runner) {
        std::vector<std::string> names;
        for (const content::PlatformTuning& p : tuning.platforms) names.push_back("platform:" + std::to_string(p.id));
        for (const auto& place : tuning.customerPlaces) names.push_back("lock:" + std::to_string(place.lockId));
        for (int n = 0; n < tuning.PlaceCount(); ++n) names.push_back("place:" + std::to_string(n));
        std::vector<Shown> shown;
        for (const std::string& name : names) {
            std::string error;
            const auto reply = automation::ParseJson(runner.Execute("where " + name), error);
            if (!reply || reply->Member("error")) continue;  // not in this market now
            const JsonValue* rect = reply->Member("rect");
            EXPECT_TRUE(rect && rect->items.size() == 4) << name;
            if (!rect || rect->items.size() != 4) continue;
            const Vec2 at(static_cast<float>(rect->items[0].number), static_cast<float>(rect->items[1].number));
            const Vec2 size(static_cast<float>(rect->items[2].number), static_cast<float>(rect->items[3].number));
            Shown s{name, {at * kCssPerPixel, (at + size) * kCssPerPixel}, std::nullopt};
            if (const JsonValue* text = reply->Member("text")) s.caption = static_cast<float>(text->number) * kCssPerPixel;
            shown.push_back(s);
        }
        return shown;
    }
};

// Where a control shows, in CSS px, through the runner's `where`; nothing while it is not shown.
std::optional<engine::Rect> ControlRect(automation::Automation& runner, const std::string& name) {
    std::string error;
    const auto reply = automation::ParseJson(runner.Execute("where button:" + name), error);
    const JsonValue* rect = reply ? reply->Member("rect") : nullptr;
    if (!rect || rect->items.size() != 4) return std::nullopt;
    const Vec2 at(static_cast<float>(rect->items[0].number), static_cast<float>(rect->items[1].number));
    const Vec2 size(static_cast<float>(rect->items[2].number), static_cast<float>(rect->items[3].number));
    return engine::Rect{at * kCssPerPixel, (at + size) * kCssPerPixel};
}

// A part of the interface by its node's name, in CSS px.
std::optional<engine::Rect> PartRect(engine::World& world, const std::string& name) {
    engine::Node* node = world.scene.FindNode(name);
    auto* rect = node && node->ActiveInHierarchy() ? node->GetComponent<engine::RectTransform>() : nullptr;
    if (!rect) return std::nullopt;
    const engine::Rect r = world.ui.ScreenRect(*rect);
    return engine::Rect{r.min * kCssPerPixel, r.max * kCssPerPixel};
}

bool Overlap(const engine::Rect& a, const engine::Rect& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

std::string Describe(const Shown& s) {
    const Vec2 size = s.rect.Size();
    return s.target + " at " + std::to_string(static_cast<int>(s.rect.min.x)) + "," + std::to_string(static_cast<int>(s.rect.min.y)) +
           " size " + std::to_string(static_cast<int>(size.x)) + "x" + std::to_string(static_cast<int>(size.y));
}

TEST_P(SmallPhoneLayout, TargetsAreBigApartClearOfTheInterfaceAndPricesReadable) {
    for (int places = 1; places <= tuning.PlaceCount(); ++places) {
        SCOPED_TRACE(std::to_string(places) + " customer places owned");
        const auto save = SaveAtTier(tuning, Tier(), places);
        automation::MarketGame game;
        automation::SessionOptions options;
        options.echoLog = false;
        options.screen = Shape().canvas;
        options.openStore = [save](engine::Log&) { return std::make_unique<engine::MemoryStore>(save); };
        automation::Session session(options, game);
        automation::Automation runner(session);
        runner.Execute("wait 1.5");  // every customer has walked in, turned and waits

        const std::vector<Shown> targets = Targets(runner);
        int customers = 0;
        for (const Shown& t : targets) {
            const Vec2 size = t.rect.Size();
            EXPECT_GE(std::min(size.x, size.y), kTargetSide) << Describe(t);
            if (t.target.rfind("place:", 0) == 0) {
                ++customers;
                EXPECT_GE(size.y, kCustomerHeight) << Describe(t);
            }
            if (t.caption) {
                EXPECT_GE(*t.caption, kPriceHeight) << t.target << "'s price";
            }
        }
        EXPECT_EQ(customers, places);
        for (std::size_t a = 0; a < targets.size(); ++a)
            for (std::size_t b = a + 1; b < targets.size(); ++b) {
                EXPECT_FALSE(Overlap(targets[a].rect, targets[b].rect)) << Describe(targets[a]) << " and " << Describe(targets[b]);
                EXPECT_GE(glm::distance(targets[a].rect.Center(), targets[b].rect.Center()), kTargetGap)
                    << Describe(targets[a]) << " and " << Describe(targets[b]);
            }
        // The interface over the market: its controls and the money counter and the bars.
        engine::World& world = session.world();
        std::vector<std::pair<std::string, engine::Rect>> interface;
        for (const automation::Control& control : automation::Controls())
            if (const auto rect = ControlRect(runner, control.name)) interface.emplace_back(control.name, *rect);
        for (const char* name : {"MoneyCounter", "LevelBacking", "Footer"}) {
            const auto rect = PartRect(world, name);
            ASSERT_TRUE(rect) << name;
            interface.emplace_back(name, *rect);
        }
        for (const Shown& t : targets)
            for (const auto& [name, rect] : interface) EXPECT_FALSE(Overlap(t.rect, rect)) << Describe(t) << " under " << name;
    }
}

// The HUD on the same phones and tiers: every control a thumb presses at least 44 CSS px each
// way and 8 CSS px from every other (a slip from the gear lands on neither restart nor a toggle),
// with the settings closed and open; the bands' parts inside the screen, the foot bar with its
// round ends; and the open settings over nothing of the market that a player taps.
TEST_P(SmallPhoneLayout, HudButtonsAreBigApartInsideTheScreenAndTheOpenSettingsCoverNoTarget) {
    constexpr float kButtonSide = 44.0f;  // CSS px
    constexpr float kButtonGap = 8.0f;    // CSS px, edge to edge
    automation::MarketGame game;
    automation::SessionOptions options;
    options.echoLog = false;
    options.screen = Shape().canvas;
    const auto save = SaveAtTier(tuning, Tier(), tuning.PlaceCount());
    options.openStore = [save](engine::Log&) { return std::make_unique<engine::MemoryStore>(save); };
    automation::Session session(options, game);
    automation::Automation runner(session);
    runner.Execute("wait 1.5");
    engine::World& world = session.world();
    const engine::Rect screen{Vec2(0.0f), Shape().canvas * kCssPerPixel};
    const auto inside = [&](const engine::Rect& r) {
        return r.min.x >= screen.min.x && r.min.y >= screen.min.y && r.max.x <= screen.max.x && r.max.y <= screen.max.y;
    };
    const auto gap = [](const engine::Rect& a, const engine::Rect& b) {
        return std::max({b.min.x - a.max.x, a.min.x - b.max.x, b.min.y - a.max.y, a.min.y - b.max.y});
    };
    for (const bool open : {false, true}) {
        SCOPED_TRACE(open ? "settings open" : "settings closed");
        if (open) {
            runner.Execute("tap button:settings");
            runner.Execute("wait 0.5");
        }
        std::vector<std::pair<std::string, engine::Rect>> controls;
        for (const automation::Control& control : automation::Controls())
            if (const auto rect = ControlRect(runner, control.name)) controls.emplace_back(control.name, *rect);
        EXPECT_EQ(controls.size(), open ? 5u : 3u) << "deal, restart and the gear, and the two toggles when open";
        for (const auto& [name, rect] : controls) {
            EXPECT_GE(std::min(rect.Size().x, rect.Size().y), kButtonSide) << name << " " << rect.Size().x << "x" << rect.Size().y;
            EXPECT_TRUE(inside(rect)) << name;
        }
        for (std::size_t a = 0; a < controls.size(); ++a)
            for (std::size_t b = a + 1; b < controls.size(); ++b)
                EXPECT_GE(gap(controls[a].second, controls[b].second), kButtonGap) << controls[a].first << " and " << controls[b].first;
        for (const char* name : {"MoneyCounter", "LevelBacking", "Footer", "NextFood", "FoodSlider", "CustomerSlider",
                                 "CustomerIcon", "DealButton"}) {
            const auto rect = PartRect(world, name);
            ASSERT_TRUE(rect) << name;
            EXPECT_TRUE(inside(*rect)) << name << " at " << rect->min.x << ".." << rect->max.x;
        }
        // The round badge and icon at the foot bar's ends lie within its round ends.
        const engine::Rect footer = *PartRect(world, "Footer");
        const float round = footer.Size().y * 0.5f;
        const auto onFooter = [&](Vec2 p) {
            const Vec2 spine(std::clamp(p.x, footer.min.x + round, footer.max.x - round), footer.Center().y);
            return glm::distance(p, spine) <= round + 0.01f;
        };
        for (const char* name : {"NextFood", "CustomerIcon"}) {
            const engine::Rect r = *PartRect(world, name);
            const Vec2 c = r.Center();
            for (const Vec2 edge : {Vec2(r.min.x, c.y), Vec2(r.max.x, c.y), Vec2(c.x, r.min.y), Vec2(c.x, r.max.y)})
                EXPECT_TRUE(onFooter(edge)) << name << " reaches past the foot bar at " << edge.x << "," << edge.y;
        }
        if (!open) continue;
        const auto card = PartRect(world, "SettingsCard");
        ASSERT_TRUE(card);
        EXPECT_TRUE(inside(*card));
        std::vector<std::pair<std::string, engine::Rect>> settings{{"the settings card", *card}};
        for (const auto& control : controls) settings.push_back(control);
        for (const Shown& t : Targets(runner))
            for (const auto& [name, rect] : settings) EXPECT_FALSE(Overlap(t.rect, rect)) << Describe(t) << " under " << name;
    }
}

// ---- Every text in every language ----------------------------------------------------------------
// Each language's texts on the three phone shapes, at every tier, as the player sees them: the
// game panel with its settings open, the first game's five instructions, the new food's card, both
// end panels, the first panel of the level and the card for a phone held sideways. Every text
// shown fits its rectangle at its size or smaller, but no smaller than 70 % of it (render/TextFit.h:
// a translation that needs more must be shorter), lies within the plate it is on (a button, a
// card, a ribbon) and on the screen, and covers no other text shown with it; English fits at its
// own size everywhere, so its pictures are as they were.

struct TextPlace {
    std::string words;
    engine::Rect block;  // where its letters are, in pixels
    engine::Rect plate;  // the button, card or ribbon it is on, or the screen
    float fit = 1.0f;    // the size it is drawn at, of its own
    bool fits = true;
};

class TextLayout : public ::testing::TestWithParam<std::tuple<std::string, int, PhoneShape>> {
protected:
    static void SetUpTestSuite() { font = render::Font::Shipped(); }
    const content::Tuning tuning = content::MarketTuning();
    const std::string& Language() const { return std::get<0>(GetParam()); }
    int Tier() const { return std::get<1>(GetParam()); }
    const PhoneShape& Shape() const { return std::get<2>(GetParam()); }

    std::unique_ptr<automation::Session> Start(std::map<std::string, engine::StoreValue> save, Vec2 screen) {
        options.echoLog = false;
        options.screen = screen;
        options.language = Language();
        options.openStore = [save](engine::Log&) { return std::make_unique<engine::MemoryStore>(save); };
        auto session = std::make_unique<automation::Session>(options, game);
        session->Launch();
        return session;
    }

    // Every text shown under `root`, where it shows; on `plate` unless one under the root holds it.
    std::vector<TextPlace> Shown(engine::World& world, const engine::Node& root, std::optional<engine::Rect> plate = {}) {
        std::vector<TextPlace> shown;
        Gather(world, root, plate ? *plate : engine::Rect{{0.0f, 0.0f}, world.screenSize}, shown);
        return shown;
    }
    void Gather(engine::World& world, const engine::Node& node, engine::Rect plate, std::vector<TextPlace>& shown) {
        if (!node.ActiveSelf()) return;
        const auto* rect = node.GetComponent<engine::RectTransform>();
        if (!rect) return;
        const engine::Rect r = world.ui.ScreenRect(*rect);
        if (const auto* image = node.GetComponent<engine::Image>(); image && image->color.a > 0.0f) plate = r;
        const auto* text = node.GetComponent<engine::Text>();
        const float scale = world.ui.ScaleFactor() * render::WidgetPainter::WidgetScale(node, false);
        // Shown: not faded out, not shrunk away (a closed toggle).
        if (text && !text->text.empty() && text->color.a > 0.0f && world.ui.EffectiveAlpha(node) > 0.01f && scale > 0.01f) {
            const Vec2 room = r.Size() / scale;
            TextPlace place;
            place.words = text->text;
            const render::TextFit fit = render::FitText(*font, text->text, text->fontSize, room, text->maxLines, text->maxLineWidth);
            place.fit = fit.size / text->fontSize;
            place.fits = fit.fits;
            const float wrap = fit.narrower ? std::min(r.Size().x, text->maxLineWidth * scale) : r.Size().x;
            const render::TextLayout layout = font->Layout(text->text, fit.size * scale, wrap);
            const float left = text->align == engine::TextAlign::Left    ? r.min.x
                               : text->align == engine::TextAlign::Right ? r.max.x - layout.width
                                                                          : r.Center().x - layout.width * 0.5f;
            place.block = {{left, r.Center().y - layout.height * 0.5f}, {left + layout.width, r.Center().y + layout.height * 0.5f}};
            place.plate = plate;
            shown.push_back(place);
        }
        for (std::size_t i = 0; i < node.ChildCount(); ++i) Gather(world, *node.Child(i), plate, shown);
    }

    // Every breathing caption and pulsing instruction at the largest it grows to, as a moment of
    // the game shows it.
    static void AtTheirLargest(engine::World& world) {
        std::vector<KestoTemplate::BlinkText*> breathing;
        world.scene.FindComponents(breathing);
        for (auto* b : breathing)
            if (!b->fadeOut) b->node().localScale = Vec3(KestoTemplate::BlinkText::kGrownScale);
        if (TutorialManager* tutorial = TutorialManager::Instance())
            for (int k = 1; k <= 5; ++k)
                if (engine::Node* text = tutorial->Text(k); text && text->ActiveSelf()) text->localScale = Vec3(TutorialManager::kPulseScale);
    }
    static bool Within(const engine::Rect& inner, const engine::Rect& outer) {
        constexpr float kPixel = 1.0f;
        return inner.min.x >= outer.min.x - kPixel && inner.min.y >= outer.min.y - kPixel &&
               inner.max.x <= outer.max.x + kPixel && inner.max.y <= outer.max.y + kPixel;
    }
    // The texts shown together, in a moment `what` of the game.
    void Expect(const std::vector<TextPlace>& shown, Vec2 screen, const std::string& what, std::size_t atLeast) {
        SCOPED_TRACE(what);
        EXPECT_GE(shown.size(), atLeast) << "the texts shown";
        const engine::Rect all{{0.0f, 0.0f}, screen};
        for (const TextPlace& t : shown) {
            const std::string said = "\"" + t.words + "\"";
            EXPECT_TRUE(t.fits) << said << " does not fit its place even at " << kLeast * 100 << " % of its size: it needs a shorter wording";
            EXPECT_TRUE(Within(t.block, t.plate)) << said << " runs past the plate it is on";
            EXPECT_TRUE(Within(t.block, all)) << said << " runs past the screen";
            if (Language() == "en") {
                EXPECT_EQ(t.fit, 1.0f) << said << " is drawn smaller than its size in English";
            }
        }
        for (std::size_t a = 0; a < shown.size(); ++a)
            for (std::size_t b = a + 1; b < shown.size(); ++b)
                EXPECT_FALSE(Overlap(shown[a].block, shown[b].block)) << "\"" << shown[a].words << "\" covers \"" << shown[b].words << "\"";
    }

    static constexpr float kLeast = render::kLeastFit;
    static std::shared_ptr<const render::Font> font;
    automation::MarketGame game;
    automation::SessionOptions options;
};
std::shared_ptr<const render::Font> TextLayout::font;

engine::Node& NodeNamed(engine::World& world, const char* name) {
    engine::Node* node = world.scene.FindNode(name);
    EXPECT_NE(node, nullptr) << name;
    return *node;
}

TEST_P(TextLayout, EveryTextFitsItsPlaceAndCoversNoOther) {
    ASSERT_NE(font, nullptr);
    const Vec2 screen = Shape().canvas;
    auto session = Start(SaveAtTier(tuning, Tier(), 1), screen);
    automation::Automation runner(*session);
    engine::World& world = session->world();
    // The level's first panel, as the level starts.
    runner.Execute("frames 1");
    Expect(Shown(world, NodeNamed(world, "MainPanel")), screen, "the level's first panel", 2);
    // The game panel, and the settings opened.
    runner.Execute("wait 1.5");
    Expect(Shown(world, NodeNamed(world, "Canvas")), screen, "the game panel", 3);
    // The settings' card over the top row, its toggles' names on it.
    runner.Execute("tap button:settings");
    runner.Execute("wait 0.5");
    const engine::Rect card = world.ui.ScreenRect(*NodeNamed(world, "SettingsCard").GetComponent<engine::RectTransform>());
    Expect(Shown(world, NodeNamed(world, "Settings"), card), screen, "the settings open", 2);
    runner.Execute("tap button:settings");
    // The new food's card, once it has grown in.
    auto* manager = KestoTemplate::UIManager::instance.Get();
    auto* gameManager = KestoTemplate::GameManager::instance.Get();
    ASSERT_TRUE(manager && gameManager);
    gameManager->createFoodIndex += 1;
    manager->ChangeFoodSprite();
    runner.Execute("wait 2");
    Expect(Shown(world, NodeNamed(world, "NewFoodPopUp")), screen, "the new food's card", 2);
    runner.Execute("tap button:continue");
    runner.Execute("wait 1.5");
    // The end panels, once their buttons have popped in.
    for (const bool won : {false, true}) {
        auto* level = KestoTemplate::LevelManager::instance.Get();
        ASSERT_NE(level, nullptr);
        if (won) {
            runner.Execute("restart");
            runner.Execute("wait 1");
            level = KestoTemplate::LevelManager::instance.Get();
            level->Success();
        } else {
            level->Fail();
        }
        runner.Execute("wait 1.5");
        AtTheirLargest(world);
        Expect(Shown(world, NodeNamed(world, won ? "Success" : "Fail")), screen, won ? "the level won" : "the level lost", 2);
    }
}

// The first game is played at the first tier.
class FirstGameTextLayout : public TextLayout {};

TEST_P(FirstGameTextLayout, TheInstructionsFitOneByOne) {
    const Vec2 screen = Shape().canvas;
    auto session = Start({}, screen);
    automation::Automation runner(*session);
    engine::World& world = session->world();
    runner.Execute("wait 1.5");
    TutorialManager* tutorial = TutorialManager::Instance();
    ASSERT_NE(tutorial, nullptr);
    // Each instruction as it shows, with the game panel under it; the last one under the deal
    // button, which shows with it.
    for (int k = 1; k <= 5; ++k) {
        for (int j = 1; j <= 5; ++j) tutorial->Text(j)->SetActive(j == k);
        if (k == 5) runner.Execute("wait 0.1");
        AtTheirLargest(world);
        std::vector<TextPlace> shown = Shown(world, NodeNamed(world, "Tutorial"));
        const std::vector<TextPlace> panel = Shown(world, NodeNamed(world, "Canvas"));
        shown.insert(shown.end(), panel.begin(), panel.end());
        Expect(shown, screen, "the first game's instruction " + std::to_string(k), 3);
    }
}

// A phone held sideways shows its card at any tier (a tablet plays sideways, in a column).
class SidewaysTextLayout : public TextLayout {};

TEST_P(SidewaysTextLayout, TheCardForAPhoneHeldSidewaysFits) {
    const Vec2 sideways(Shape().canvas.y, Shape().canvas.x);
    auto session = Start(SaveAtTier(tuning, Tier(), 1), sideways);
    automation::Automation runner(*session);
    engine::World& world = session->world();
    world.pixelsPerPoint = 1.0f / kCssPerPixel;  // the phone's, whose page this is
    runner.Execute("wait 0.5");
    Expect(Shown(world, NodeNamed(world, "TurnUpright")), sideways, "the card for a phone held sideways", 1);
}

std::string TextLayoutName(const ::testing::TestParamInfo<std::tuple<std::string, int, PhoneShape>>& info) {
    std::string name = std::get<0>(info.param) + "tier" + std::to_string(std::get<1>(info.param)) + std::get<2>(info.param).name;
    name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
    return name;
}
INSTANTIATE_TEST_SUITE_P(LanguagesTiersAndPhones, TextLayout,
                         ::testing::Combine(::testing::ValuesIn(content::LanguageCodes()), ::testing::Range(0, kTiers),
                                            ::testing::ValuesIn(kPhoneShapes)),
                         TextLayoutName);
INSTANTIATE_TEST_SUITE_P(LanguagesAndPhones, FirstGameTextLayout,
                         ::testing::Combine(::testing::ValuesIn(content::LanguageCodes()), ::testing::Values(0),
                                            ::testing::ValuesIn(kPhoneShapes)),
                         TextLayoutName);
INSTANTIATE_TEST_SUITE_P(LanguagesAndPhones, SidewaysTextLayout,
                         ::testing::Combine(::testing::ValuesIn(content::LanguageCodes()), ::testing::Values(0),
                                            ::testing::Values(kPhoneShapes[0], kPhoneShapes[1])),
                         TextLayoutName);

INSTANTIATE_TEST_SUITE_P(TiersAndPhones, SmallPhoneLayout, ::testing::Combine(::testing::Range(0, kTiers), ::testing::ValuesIn(kPhoneShapes)),
                         [](const auto& info) {
                             return "tier" + std::to_string(std::get<0>(info.param)) + std::get<1>(info.param).name;
                         });

INSTANTIATE_TEST_SUITE_P(TiersAndScreens, LayoutTest, ::testing::Combine(::testing::Range(0, kTiers), ::testing::ValuesIn(kScreens)),
                         [](const auto& info) {
                             return "tier" + std::to_string(std::get<0>(info.param)) + std::get<1>(info.param).name;
                         });

}  // namespace
