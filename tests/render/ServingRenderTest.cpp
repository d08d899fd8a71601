// Serving on screen, checked against the real market: customers in their shirts walking in and
// waiting, the fill bar at its tilt showing how full the basket is, the foods in a basket showing
// their fronts, the cashier's hop, the coins flying over the world and the interface to the money
// counter, and a customer place's lock with the customer to come.
#include <gtest/gtest.h>

#include <algorithm>

#include "DrawnMarket.h"
#include "RenderFixture.h"
#include "content/Art.h"
#include "content/Figures.h"
#include "customers/CoinManager.h"
#include "customers/CustomerController.h"
#include "customers/CustomerMove.h"
#include "customers/LockController.h"
#include "ui/UIManager.h"
#include "support/MarketFixture.h"

namespace rendertest {
namespace {

using engine::Color;
using engine::Node;
using engine::Vec2;
using engine::Vec3;


class ServingRenderTest : public DrawnMarket {
protected:
    // Starts the game on the test window's screen, runs `seconds` and shows the frame after them.
    void LaunchShown(double seconds) {
        Launch();
        world->screenSize = RenderTest::window->FramebufferSize();
        Wait(seconds);
        Show();
    }
    Vec3 TowardCamera() const { return -world->MainCamera()->node().Forward(); }

    std::vector<CustomerMove*> Customers() {
        std::vector<CustomerMove*> out;
        world->scene.FindComponents(out);
        std::erase_if(out, [](CustomerMove* c) { return c->IsDestroyed(); });
        return out;
    }
    CustomerMove& TheCustomer() {
        auto customers = Customers();
        EXPECT_EQ(customers.size(), 1u);
        return *customers.front();
    }
    // Hands `count` foods of `kind` from platform 1 to the customer at place 0 through real taps,
    // and waits until they have landed.
    void HandOver(FoodTypes kind, int count) {
        SetSlots(1, std::vector<FoodTypes>(static_cast<std::size_t>(count), kind));
        TapPlatform(1);
        Tap("place:0");
        Wait(0.05 * count + 0.4);
    }

    // The points of a mesh part that face the camera (its normals within `cone` of the view), where
    // the picture must show the part's colour as lit there; `keep` may narrow them further by the
    // mesh's own vertex. The share of those whose pixel is within `tolerance` of that colour.
    struct Reading {
        int points = 0;
        float share = 0.0f;
    };
    template <class Keep>
    Reading Read(const engine::MeshRenderer& part, Keep keep, float cone = 0.8f, float tolerance = 0.12f) const {
        const Node& n = part.node();
        const engine::Quat turn = n.Rotation();
        Reading r;
        int shown = 0;
        for (const auto& v : part.mesh->vertices) {
            const Vec3 normal = glm::normalize(turn * v.normal);
            if (glm::dot(normal, TowardCamera()) < cone || !keep(v)) continue;
            ++r.points;
            const Vec3 albedo = Vec3(v.color * part.material.color);
            const Color lit{RenderTest::renderer->lighting.Shade(albedo, normal), 1.0f};
            if (Distance(Pixel(Screen(n.TransformPoint(v.position))), lit) < tolerance) ++shown;
        }
        r.share = r.points ? static_cast<float>(shown) / static_cast<float>(r.points) : 0.0f;
        return r;
    }
    Reading Read(const engine::MeshRenderer& part) const {
        return Read(part, [](const engine::Vertex&) { return true; });
    }
    const engine::MeshRenderer& Torso(CustomerMove& customer) {
        return *customer.model->FindChild("Body")->GetComponent<engine::MeshRenderer>();
    }
    // A point along the middle of the customer's fill bar, from 0 at its left end to 1 at its right.
    Vec3 AlongBar(CustomerMove& customer, float along, float up = 0.0f) const {
        const Node& canvas = *customer.barCanvas;
        const engine::Rect r = customer.bar->GetComponent<engine::RectTransform>()->CanvasRect();
        const engine::Mat4 placement = canvas.Parent()->WorldMatrix() * glm::translate(engine::Mat4(1.0f), canvas.localPosition) *
                                       glm::mat4_cast(canvas.localRotation);
        const Vec2 q(r.min.x + r.Size().x * along, r.Center().y + r.Size().y * 0.5f * up);
        return Vec3(placement * engine::Vec4(q, 0.0f, 1.0f));
    }
    // The coin's gold, rim, face or star: warm, bright and clearly yellow.
    static bool Gold(const Color& c) { return c.r > 0.6f && c.g > 0.4f && c.b < 0.5f && c.r > c.g && c.g > c.b + 0.2f; }
    std::vector<Coin*> FlyingCoins() {
        std::vector<Coin*> coins;
        world->scene.FindComponents(coins);
        std::erase_if(coins, [](Coin* c) { return !c->node().ActiveInHierarchy(); });
        return coins;
    }
};

TEST_F(ServingRenderTest, ACustomerShowsItsShirtWalkingInAndWaiting) {
    struct Moment {
        const char* name;
        double at;  // seconds after the start
        CustomerPhase phase;
    };
    for (const Moment m : {Moment{"walking in", 0.75, CustomerPhase::WalkingIn}, Moment{"waiting", 1.4, CustomerPhase::Waiting}}) {
        LaunchShown(m.at);
        CustomerMove& customer = TheCustomer();
        ASSERT_EQ(customer.phase, m.phase) << m.name;
        // The chest, between the basket held out below and the head above.
        const Reading shirt = Read(
            Torso(customer), [](const engine::Vertex& v) { return v.position.y > 1.0f && v.position.y < 1.2f; }, 0.45f);
        EXPECT_GT(shirt.points, 20) << m.name;
        EXPECT_GT(shirt.share, 0.5f) << m.name << ": the shirt shows where the body is";
    }
}

TEST_F(ServingRenderTest, TheFillBarAtItsTiltShowsHowFullTheBasketIs) {
    LaunchShown(1.4);
    CustomerMove& customer = TheCustomer();
    const Color fill = customer.bar->fillColor;
    // Read left to right by the player, face on: its left end left of its right end on screen, and
    // nearly its full height (the bar leans 15 degrees from the view).
    EXPECT_LT(Screen(AlongBar(customer, 0.0f)).x + 30.0f, Screen(AlongBar(customer, 1.0f)).x);
    const float shownHeight = Screen(AlongBar(customer, 0.5f, 1.0f)).y - Screen(AlongBar(customer, 0.5f, -1.0f)).y;
    const float faceOnHeight = glm::distance(AlongBar(customer, 0.5f, 1.0f), AlongBar(customer, 0.5f, -1.0f)) *
                               world->screenSize.y / (2.0f * world->MainCamera()->EffectiveSize());
    EXPECT_GT(shownHeight, 0.9f * faceOnHeight);
    EXPECT_GT(Distance(Pixel(Screen(AlongBar(customer, 0.25f))), fill), 0.3f) << "an empty basket, an empty bar";

    HandOver(FoodTypes::Banana, 8);
    Wait(0.5);  // the picture has caught up with the half-full basket
    Show();
    ASSERT_NEAR(customer.bar->Shown(), 0.5f, 0.01f);
    for (const float along : {0.1f, 0.25f, 0.4f})
        EXPECT_LT(Distance(Pixel(Screen(AlongBar(customer, along))), fill), 0.05f)
            << along << ": " << Describe(Pixel(Screen(AlongBar(customer, along))));
    for (const float along : {0.6f, 0.75f, 0.9f}) {
        const Color back = Pixel(Screen(AlongBar(customer, along)));
        EXPECT_GT(Distance(back, fill), 0.3f) << along;
        EXPECT_LT(std::max({back.r, back.g, back.b}), 0.35f) << along << ": the dark of the empty part";
    }
}

TEST_F(ServingRenderTest, FoodsInABasketShowTheirFronts) {
    // The kinds whose backs differ most from their fronts.
    for (const FoodTypes kind : {FoodTypes::Banana, FoodTypes::Carrot, FoodTypes::Corn, FoodTypes::Leek}) {
        SCOPED_TRACE(FoodTypeName(kind));
        LaunchShown(1.4);
        CustomerMove& customer = TheCustomer();
        HandOver(kind, 6);
        Show();
        // Where the camera looks at the front of a food (the side its model shows the shelves'
        // viewers), the picture shows that front's colours.
        Reading front;
        int shown = 0;
        for (const auto& point : customer.foodPoints) {
            if (point->ChildCount() == 0) continue;
            const auto& model = *point->Child(0)->GetComponentInChildren<engine::MeshRenderer>();
            const Reading r = Read(model, [](const engine::Vertex& v) { return v.normal.z < -0.6f; }, 0.6f, 0.15f);
            front.points += r.points;
            shown += static_cast<int>(std::lround(r.share * static_cast<float>(r.points)));
        }
        EXPECT_GT(front.points, 50) << "the fronts face the camera";
        // Much of them lies under the basket's rim and the foods in front.
        EXPECT_GT(static_cast<float>(shown), 0.15f * static_cast<float>(front.points)) << "and show";
    }
}

TEST_F(ServingRenderTest, APaymentShowsTheCashiersHopAndCoinsFlyingToTheCounter) {
    LaunchShown(1.4);
    CustomerMove& customer = TheCustomer();
    HandOver(FoodTypes::Banana, 8);
    SetSlots(1, std::vector<FoodTypes>(8, FoodTypes::Banana));
    TapPlatform(1);
    Tap("place:0");
    int frames = 0;
    while (customer.phase != CustomerPhase::Leaving && ++frames < 300) Frame();
    ASSERT_EQ(customer.phase, CustomerPhase::Leaving) << "paid";

    // At the top of her hop the cashier's cap shows where it now is.
    Wait(0.2);
    Show();
    Node& cap = *Game().female->Child(0)->Child(0)->FindChild("Body")->FindChild("Head")->FindChild("Cap");
    const auto& capRenderer = *cap.GetComponent<engine::MeshRenderer>();
    const Vec3 raised = cap.TransformPoint(Vec3(0.0f, 1.7f, 0.0f));
    const Reading hop = Read(capRenderer, [](const engine::Vertex&) { return true; }, 0.6f, 0.15f);
    EXPECT_GT(hop.share, 0.4f) << "the cap shows raised";

    // In the air: each coin shows its gold on its way, between the checkout and the counter (the
    // first has left 0.36 s after the payment, drawn back a little before it shoots off).
    Wait(0.75);
    Show();
    const auto coins = FlyingCoins();
    ASSERT_EQ(coins.size(), 4u);
    const Vec2 desk = Screen(Board().customerCase->Position());
    Node& counterNode = *world->scene.FindNode("MoneyCounter");
    const Vec2 counter = world->ui.ScreenRect(*counterNode.GetComponent<engine::RectTransform>()).Center();
    int onTheirWay = 0;
    std::vector<Vec2> seenAt;
    for (Coin* coin : coins) {
        const Vec2 at = world->ui.ScreenRect(*coin->GetComponent<engine::RectTransform>()).Center();
        EXPECT_TRUE(Gold(Pixel(at))) << Describe(Pixel(at)) << " at " << at.x << "," << at.y;
        if (glm::distance(at, desk) > 40.0f && glm::distance(at, counter) > 40.0f) ++onTheirWay;
        seenAt.push_back(at);
    }
    EXPECT_GE(onTheirWay, 1) << "some coin is between the checkout and the counter";

    // All landed: the coins have gone from the picture (where they flew it shows what it shows
    // without their layer), and the cashier is back down.
    Wait(1.5);
    Show();
    EXPECT_TRUE(FlyingCoins().empty());
    std::vector<Color> landed;
    for (const Vec2 at : seenAt) landed.push_back(Pixel(at));
    Node& layer = *world->scene.FindNode("Coins");
    layer.SetActive(false);
    Show();
    layer.SetActive(true);
    for (std::size_t i = 0; i < seenAt.size(); ++i)
        if (glm::distance(seenAt[i], counter) > 60.0f) {
            EXPECT_TRUE(Near(landed[i], Pixel(seenAt[i]), kTolerance)) << seenAt[i].x << "," << seenAt[i].y;
        }
    EXPECT_LT(Screen(cap.TransformPoint(Vec3(0.0f, 1.7f, 0.0f))).y, Screen(raised).y - 20.0f) << "the cashier is down";
}

TEST_F(ServingRenderTest, CoinsShowOverTheInterface) {
    LaunchShown(0.5);
    // A coin made to pop up right over each control, waiting there for its flight.
    for (const char* control : {"DealButton", "FoodSlider", "CustomerSlider"}) {
        Node& node = *world->scene.FindNode(control);
        const Vec2 middle = world->ui.ScreenRect(*node.GetComponent<engine::RectTransform>()).Center();
        const engine::Ray ray = world->MainCamera()->ScreenPointToRay(middle);
        Node& spot = world->scene.CreateNode(std::string("spot over ") + control);
        spot.SetPosition(ray.origin + ray.direction * 50.0f);
        Show();
        const Color before = Pixel(middle);
        ASSERT_TRUE(CoinManager::Instance->Setup(spot, 5.0f, 1));
        Wait(0.4);
        Show();
        EXPECT_FALSE(Gold(before)) << control << " is not gold";
        EXPECT_TRUE(Gold(Pixel(middle))) << "a coin shows over the " << control << ": " << Describe(Pixel(middle));
    }
}

// The bonus text of a payment shows over the coins flying past it: its letters as many with a
// coin waiting right under them as with none.
TEST_F(ServingRenderTest, TheBonusTextShowsOverTheCoins) {
    LaunchShown(0.5);
    KestoTemplate::UIManager& ui = *KestoTemplate::UIManager::instance;
    engine::Text& text = *ui.coinPlusText;
    const auto letters = [&] {
        const engine::Rect r = world->ui.ScreenRect(*text.GetComponent<engine::RectTransform>());
        int yellow = 0;
        for (float y = r.min.y; y < r.max.y; y += 1.0f)
            for (float x = r.min.x; x < r.max.x; x += 1.0f)
                if (Near(Pixel({x, y}), Color(1.0f, 1.0f, 0.0f, 1.0f), 0.12f)) ++yellow;
        return yellow;
    };
    ui.HandleCoinPlusText(32);
    Wait(0.4);  // grown, not yet fading
    Show();
    const int alone = letters();
    ASSERT_GT(alone, 100) << "the text's letters show";
    const Vec2 middle = world->ui.ScreenRect(*text.GetComponent<engine::RectTransform>()).Center();
    const engine::Ray ray = world->MainCamera()->ScreenPointToRay(middle);
    Node& spot = world->scene.CreateNode("spot under the bonus text");
    spot.SetPosition(ray.origin + ray.direction * 50.0f);
    ASSERT_TRUE(CoinManager::Instance->Setup(spot, 5.0f, 1));
    ui.HandleCoinPlusText(32);
    Wait(0.4);
    Show();
    // The coin is there, under the text: its gold shows around the letters.
    const auto coins = FlyingCoins();
    ASSERT_EQ(coins.size(), 1u);
    const engine::Rect coin = world->ui.ScreenRect(*coins.front()->GetComponent<engine::RectTransform>());
    ASSERT_TRUE(coin.Contains(middle));
    int gold = 0;
    for (float y = coin.min.y; y < coin.max.y; y += 1.0f)
        for (float x = coin.min.x; x < coin.max.x; x += 1.0f)
            if (Gold(Pixel({x, y}))) ++gold;
    EXPECT_GT(gold, 100);
    EXPECT_GT(letters(), alone * 9 / 10) << "the coin hides none of the letters";
}

TEST_F(ServingRenderTest, EachPlaceLockShowsItsPriceAndTheCustomerToCome) {
    // The places are offered one after another; each lock stands where its customer will wait.
    for (int owned = 1; owned <= 3; ++owned) {
        SCOPED_TRACE(std::to_string(owned) + " places owned");
        store.SetInt("money", 2000);
        store.SetInt("customerSpawnCount", owned);
        for (int j = 0; j < 3; ++j) store.SetInt("customerOpened" + std::to_string(13 + j), j + 1 < owned ? 1 : 0);
        LaunchShown(1.4);
        LockController& lock = *CustomerController::Instance()->placeLocks[static_cast<std::size_t>(owned - 1)];
        ASSERT_TRUE(lock.node().ActiveInHierarchy());
        Node& awaited = *lock.node().FindChild("Awaited Customer");
        const auto& torso = *awaited.Child(0)->FindChild("Body")->GetComponent<engine::MeshRenderer>();
        // The pale figure shows through where its body is, beside and under its head: lighter than
        // what shows there once the place is bought and its lock gone.
        engine::Rect headShown{Vec2(1e9f), Vec2(-1e9f)};  // the head with its hair
        const Node& head = *torso.node().FindChild("Head");
        for (const Node* part : {&head, static_cast<const Node*>(head.FindChild("Hair"))})
            for (const auto& v : part->GetComponent<engine::MeshRenderer>()->mesh->vertices) {
                headShown.min = glm::min(headShown.min, Screen(part->TransformPoint(v.position)));
                headShown.max = glm::max(headShown.max, Screen(part->TransformPoint(v.position)));
            }
        std::vector<Vec2> body;
        for (const auto& v : torso.mesh->vertices)
            if (glm::dot(glm::normalize(torso.node().Rotation() * v.normal), TowardCamera()) > 0.5f && v.position.y > 1.0f)
                if (const Vec2 p = Screen(torso.node().TransformPoint(v.position)); !headShown.Contains(p)) body.push_back(p);
        ASSERT_GT(body.size(), 20u);
        auto lightness = [&] {
            float sum = 0.0f;
            for (const Vec2 p : body) sum += (Pixel(p).r + Pixel(p).g + Pixel(p).b) / 3.0f;
            return sum / static_cast<float>(body.size());
        };
        const float ghost = lightness();
        // The price, dark on the pale sign in front of the figure's feet: ink in both halves of
        // it, so nothing in front hides a digit.
        const std::string digits = std::to_string(lock.lockCost);
        const float half = 0.29f * lock.priceText->characterSize * static_cast<float>(digits.size());
        for (const float side : {-1.0f, 1.0f}) {
            int ink = 0;
            for (float x = 0.02f; x < half; x += 0.01f) {
                const Color c = Pixel(Screen(lock.priceText->node().Position() + Vec3(side * x, 0.0f, 0.0f)));
                if (std::max({c.r, c.g, c.b}) < 0.35f) ++ink;
            }
            EXPECT_GE(ink, 3) << digits << ": the digits' " << (side < 0 ? "left" : "right") << " half";
        }
        // The sign's pale panel beside the digits, on both sides: tinted green, as the money covers
        // the price.
        for (const float side : {-1.0f, 1.0f}) {
            const Color panel = Pixel(Screen(lock.node().Position() + Vec3(side * (half + 0.05f), 0.0f, -0.25f)));
            EXPECT_GT(panel.g, 0.8f) << "the sign's panel: " << Describe(panel);
            EXPECT_LT(panel.r + panel.b, 0.3f) << "the sign's panel: " << Describe(panel);
        }

        // Bought: the lock shrinks away at once, while the new customer is still on its way in
        // (out of the picture, wherever its way passes).
        Tap("lock:" + std::to_string(lock.lockID));
        Wait(0.35);
        std::vector<Node*> walking;
        for (CustomerMove* c : Customers())
            if (c->phase == CustomerPhase::WalkingIn) walking.push_back(&c->node());
        ASSERT_EQ(walking.size(), 1u) << "the new customer on its way";
        for (Node* n : walking) n->SetActive(false);
        Show();
        for (Node* n : walking) n->SetActive(true);
        ASSERT_FALSE(lock.node().ActiveInHierarchy()) << "bought";
        const float bare = lightness();
        EXPECT_GT(ghost, bare + 0.1f) << ghost << " vs " << bare;
    }
}

}  // namespace
}  // namespace rendertest
