// Customers on the real market: walking in, taking runs into their baskets, paying in coins that
// fly to the counter, being replaced, and the customer places bought through their locks. Taps go
// through the real pointer and ray-cast path.
#include <gtest/gtest.h>

#include <functional>

#include "content/Tuning.h"
#include "customers/CoinManager.h"
#include "customers/CustomerController.h"
#include "customers/CustomerMove.h"
#include "engine/Store.h"
#include "support/MarketFixture.h"
#include "ui/UIManager.h"

using engine::Vec3;
using testsupport::MarketFixture;

namespace {

class CustomerTest : public MarketFixture {
protected:
    CustomerController& Spawner() { return *CustomerController::Instance(); }
    // The customers in the scene, in creation order.
    std::vector<CustomerMove*> Customers() {
        std::vector<CustomerMove*> out;
        const engine::Node& holder = Spawner().node();
        for (std::size_t i = 0; i < holder.ChildCount(); ++i)
            if (auto* c = holder.Child(i)->GetComponent<CustomerMove>(); c && !c->IsDestroyed()) out.push_back(c);
        return out;
    }
    CustomerMove& Waiting(int place = 0) {
        for (CustomerMove* c : Customers())
            if (c->phase == CustomerPhase::Waiting && Spawner().PlaceOf(c->lastPointToMove.Get()) == place) return *c;
        ADD_FAILURE() << "nobody waits at place " << place;
        return *Customers().front();
    }
    // Presses at the centre of a customer's tap collider, as `tap customer:N` does.
    void TapCustomer(CustomerMove& customer) {
        engine::Camera* camera = world->MainCamera();
        auto* box = customer.node().GetComponent<engine::BoxCollider>();
        const engine::Vec2 point(camera->WorldToScreenPoint(customer.node().TransformPoint(box->center)));
        world->input.QueuePointer(true, point);
        world->Step();
        world->input.QueuePointer(false, point);
    }
    std::vector<std::string> Basket(CustomerMove& customer) {
        std::vector<std::string> kinds;
        for (const auto& point : customer.foodPoints) {
            engine::Node* food = point && point->ChildCount() > 0 ? point->Child(0) : nullptr;
            auto* controller = food ? food->GetComponent<FoodController>() : nullptr;
            kinds.push_back(controller ? FoodTypeName(controller->myType) : "-");
        }
        return kinds;
    }
    // Hands platform `id`'s top run to the customer and waits until the last food has landed.
    void HandOver(int id, CustomerMove& customer) {
        TapPlatform(id);
        TapCustomer(customer);
        Wait(0.05 * 16 + 0.4);
    }
    // Serves the customer at `place` with 16 foods of `kind` from platforms 1 and 2; returns in
    // the frame of the last landing.
    void Serve(FoodTypes kind, int place = 0) {
        CustomerMove& customer = Waiting(place);
        SetSlots(1, std::vector<FoodTypes>(8, kind));
        SetSlots(2, std::vector<FoodTypes>(8, kind));
        HandOver(1, customer);
        TapPlatform(2);
        TapCustomer(customer);
        for (int f = 0; f < 120 && customer.phase != CustomerPhase::Served; ++f) Frame();
        ASSERT_EQ(customer.phase, CustomerPhase::Served);
    }
    KestoTemplate::UIManager& Ui() { return *KestoTemplate::UIManager::instance; }
    CoinManager& Coins() { return *CoinManager::Instance; }
    void StartWith(int money) {
        store.SetInt("money", money);
        LaunchAndFill();
        Wait(1.0);  // the first customer is in place
        events.Clear();
    }
};

TEST_F(CustomerTest, TheFirstCustomerWalksInTurnsAndThenWaitsToBeTapped) {
    Launch();
    Wait(0.19);
    EXPECT_TRUE(Customers().empty()) << "customers come 0.2 s after the start";
    Wait(1.0 / 60);
    ASSERT_EQ(Customers().size(), 1u);
    CustomerMove& c = *Customers().front();
    EXPECT_NEAR(glm::distance(c.node().Position(), Spawner().enterPointList[0]->Position()), 0.0f, 0.5f)
        << "made at the entry, one frame into its walk";
    EXPECT_EQ(c.phase, CustomerPhase::WalkingIn);
    EXPECT_FALSE(c.Tappable());
    EXPECT_NEAR(c.node().localScale.x, 1.3f, 1e-4f);
    Wait(0.2);
    EXPECT_TRUE(c.isWalking) << "the walk plays on the way in";
    Wait(0.6);  // the walk-in takes 0.75 s
    EXPECT_EQ(c.phase, CustomerPhase::Turning);
    EXPECT_FALSE(c.isWalking) << "it stands still once it is there";
    EXPECT_NEAR(glm::distance(c.node().Position(), Spawner().enterPointList[2]->Position()), 0.0f, 1e-3f);
    EXPECT_FALSE(c.Tappable());
    Wait(0.2);
    EXPECT_EQ(c.phase, CustomerPhase::Waiting);
    EXPECT_TRUE(c.Tappable());
    EXPECT_EQ(Basket(c), std::vector<std::string>(16, "-"));
    EXPECT_EQ(c.bar->Value(), 0.0f);
    // Facing the shelves, and the bar at its fixed tilt whichever way the customer turned.
    EXPECT_NEAR(glm::degrees(glm::eulerAngles(c.barCanvas->Rotation()).x), CustomerMove::kBarTiltDegrees, 0.1f);
}

TEST_F(CustomerTest, ARunFillsTheBasketInOrderAndAnotherKindIsRefused) {
    StartWith(10);
    CustomerMove& c = Waiting();
    SetSlots(1, {FoodTypes::Pear, FoodTypes::Apple, FoodTypes::Apple, FoodTypes::Apple});
    SetSlots(2, {FoodTypes::Pear, FoodTypes::Pear});
    TapPlatform(1);
    TapCustomer(c);
    EXPECT_TRUE(Board().selectedPlatform) << "the hand-over waits one frame";
    Frame();
    EXPECT_FALSE(Board().selectedPlatform);
    EXPECT_FALSE(c.Tappable()) << "one batch at a time";
    EXPECT_EQ(Slots(1), (std::vector<std::string>{"Pear", "-", "-", "-", "-", "-", "-", "-", "-"}));
    Wait(0.31);
    EXPECT_NEAR(c.bar->Value(), 3.0f / 16, 1e-5f) << "the bar counts the whole batch at the first landing";
    Wait(0.2);
    EXPECT_EQ(events.Count("sound", "basketFill"), 3);
    EXPECT_TRUE(c.Tappable());
    EXPECT_EQ(Basket(c)[0], "Apple");
    EXPECT_EQ(Basket(c)[2], "Apple");
    EXPECT_EQ(Basket(c)[3], "-");
    EXPECT_EQ(c.basketSkinnedMeshRenderer->GetBlendShapeWeight(0), 0.0f) << "three foods do not widen it";

    // Pears onto Apples: refused.
    events.Clear();
    TapPlatform(2);
    TapCustomer(c);
    Frame();
    EXPECT_EQ(events.Names("sound"), (std::vector<std::string>{"select", "wrong"}));
    EXPECT_EQ(events.Names("haptic").back(), "heavy");
    EXPECT_FALSE(Board().selectedPlatform);
    EXPECT_EQ(Slots(2), (std::vector<std::string>{"Pear", "Pear", "-", "-", "-", "-", "-", "-", "-"}));
    EXPECT_TRUE(c.Tappable());
    Wait(0.3);
    EXPECT_EQ(Basket(c)[3], "-");
}

// The payout as a player sees it (the phases, the bars, the four coins, the money and its save,
// the replacement) is the scenario a-customer-is-served-and-pays-in-four-coins; this test holds
// what a script cannot see: the surplus food, the basket's widening, the exact moments, the
// cashier's hop, each coin's amount with its flush, and where the replacement waits.
TEST_F(CustomerTest, AFullBasketPaysSixteenTimesThePriceInFourCoinsAndIsReplaced) {
    StartWith(10);
    const int price = 3;  // Pear
    CustomerMove& first = Waiting();
    engine::Handle<CustomerMove> served(&first);
    const auto lost = Hear(GameEvent::FoodLost);
    const auto full = Hear(GameEvent::Served);
    const auto paid = Hear(GameEvent::Paid);
    SetSlots(1, std::vector<FoodTypes>(8, FoodTypes::Pear));
    SetSlots(2, std::vector<FoodTypes>(9, FoodTypes::Pear));
    HandOver(1, first);
    EXPECT_NEAR(first.bar->Value(), 0.5f, 1e-5f);
    EXPECT_EQ(first.basketSkinnedMeshRenderer->GetBlendShapeWeight(0), 0.0f);
    // Nine onto eight free points: one too many flies in and vanishes.
    TapPlatform(2);
    TapCustomer(first);
    for (int f = 0; f < 120 && first.phase != CustomerPhase::Served; ++f) Frame();
    const double servedAt = world->clock.Time();  // the frame of the last landing
    EXPECT_EQ(Slots(2), std::vector<std::string>(9, "-"));
    EXPECT_EQ(Basket(first), std::vector<std::string>(16, "Pear"));
    EXPECT_EQ(first.foodPoints[0]->ChildCount(), 1u) << "the surplus food is gone";
    EXPECT_EQ(lost->size(), 1u) << "and its going is a moment of the game";
    EXPECT_EQ(*full, (std::vector<int>{16 * price})) << "so is the full basket, with what it will pay";
    events.Clear();
    Wait(0.25);
    EXPECT_FLOAT_EQ(first.basketSkinnedMeshRenderer->GetBlendShapeWeight(0), 50.0f) << "full, it is widest";
    EXPECT_FALSE(first.Tappable());

    // At the checkout, after the pause and the walk there from the last landing: the purchase
    // sound, the bars, four coins.
    const content::Tuning tuning = content::MarketTuning();
    const double paidAfter = tuning.checkoutPause + tuning.checkoutWalk;
    while (events.Count("sound", "purchase") == 0 && world->clock.Time() < servedAt + paidAfter + 1.0) Frame();
    EXPECT_NEAR(world->clock.Time() - servedAt, paidAfter, 1.5 / 60);
    EXPECT_EQ(events.Count("sound", "purchase"), 1);
    EXPECT_EQ(*paid, (std::vector<int>{16 * price})) << "the payment is raised once, with its amount";
    EXPECT_EQ(Game().money, 10) << "the money waits for the coins";
    Wait(0.1);
    EXPECT_GT(Game().female->Position().y, 4.0f) << "the cashier hops";
    Wait(0.4);
    EXPECT_NEAR(Game().female->Position().y, 3.8f, 1e-4f);

    // The coins land 1.105 s after the payment, 0.1 s apart, each with 4 x the price.
    std::vector<double> landings;
    int money = Game().money;
    while (landings.size() < 4 && world->clock.Time() < servedAt + paidAfter + 4.0) {
        Frame();
        if (Game().money != money) {
            EXPECT_EQ(Game().money - money, 4 * price);
            EXPECT_EQ(store.Durable().at("money"), engine::StoreValue::Int(Game().money)) << "stored and flushed";
            money = Game().money;
            landings.push_back(world->clock.Time() - servedAt);
        }
    }
    ASSERT_EQ(landings.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(landings[i], paidAfter + 1.105 + 0.1 * i, 1.5 / 60) << i;
    EXPECT_EQ(Game().money, 10 + 16 * price);
    EXPECT_EQ(events.Count("sound", "coin"), 1) << "0.75 s after the purchase sound";

    // The served customer has gone; its replacement came 1 s after the last landing and waits
    // where it waited.
    EXPECT_FALSE(served);
    ASSERT_EQ(Customers().size(), 1u);
    CustomerMove& next = *Customers().front();
    EXPECT_EQ(next.lastPointToMove.Get(), Spawner().enterPointList[2].Get());
    EXPECT_EQ(next.phase, CustomerPhase::Waiting);
}

TEST_F(CustomerTest, TheBarKeepsItsTiltInEveryFrameOfTheWalksAndTheTurn) {
    // The customer's motions run after the frame's updates: the bar must be at its tilt when the
    // frame is drawn, also in the frames in which the customer turns on its way.
    const engine::Quat tilt = engine::FromEuler({CustomerMove::kBarTiltDegrees, 0.0f, 0.0f});
    auto offBy = [&](const CustomerMove& c) {
        return glm::degrees(glm::angle(glm::normalize(glm::inverse(tilt) * c.barCanvas->Rotation())));
    };
    StartWith(10);
    SetSlots(1, std::vector<FoodTypes>(8, FoodTypes::Pear));
    SetSlots(2, std::vector<FoodTypes>(8, FoodTypes::Pear));
    CustomerMove& first = Waiting();
    engine::Handle<CustomerMove> served(&first);
    HandOver(1, first);
    TapPlatform(2);
    TapCustomer(first);
    // To the checkout, out, and the replacement in and turned: each frame, each customer.
    int frames = 0;
    float worst = 0.0f;
    while (++frames < 60 * 4) {
        Frame();
        for (CustomerMove* c : Customers()) worst = std::max(worst, offBy(*c));
        if (!served && Customers().size() == 1 && Customers().front()->phase == CustomerPhase::Waiting) break;
    }
    EXPECT_FALSE(served) << "the served customer has gone";
    ASSERT_EQ(Customers().size(), 1u);
    EXPECT_EQ(Customers().front()->phase, CustomerPhase::Waiting);
    EXPECT_LT(worst, 0.1f) << "degrees off the bar's tilt";
}

TEST_F(CustomerTest, AReplacementWalksInBehindTheCustomersWaiting) {
    for (int j = 0; j < 3; ++j) store.SetInt("customerOpened" + std::to_string(13 + j), 1);
    store.SetInt("customerSpawnCount", 4);
    StartWith(10);
    // The customer of the third place, between the checkout and the others, is served; its
    // replacement must pass the three still waiting.
    Serve(FoodTypes::Apple, 2);
    float nearest = 1e9f;
    int frames = 0;
    bool arrived = false;
    while (!arrived && ++frames < 60 * 4) {
        Frame();
        std::vector<CustomerMove*> walking, waiting;
        for (CustomerMove* c : Customers()) {
            if (c->phase == CustomerPhase::WalkingIn || c->phase == CustomerPhase::Turning) walking.push_back(c);
            if (c->phase == CustomerPhase::Waiting) waiting.push_back(c);
        }
        for (CustomerMove* w : walking)
            for (CustomerMove* c : waiting) {
                const Vec3 d = w->node().Position() - c->node().Position();
                nearest = std::min(nearest, glm::length(glm::vec2(d.x, d.z)));
            }
        arrived = waiting.size() == 4;
    }
    ASSERT_TRUE(arrived) << "the replacement has taken the place";
    EXPECT_GT(nearest, 0.9f) << "a walking customer came this close to one waiting";
}

TEST_F(CustomerTest, ANewSelectionMadeWhileABatchFliesSurvivesItsEnd) {
    StartWith(10);
    CustomerMove& c = Waiting();
    SetSlots(1, {FoodTypes::Pear, FoodTypes::Pear, FoodTypes::Apple, FoodTypes::Apple});
    TapPlatform(1);
    TapCustomer(c);
    Frame();
    TapPlatform(1);  // the two Pears left, while the Apples fly
    ASSERT_EQ(Platform(1).selectedFoods.size(), 2u);
    Wait(0.6);
    EXPECT_EQ(Board().selectedPlatform.Get(), &Platform(1));
    EXPECT_EQ(Platform(1).selectedFoods.size(), 2u) << "only the batch's own foods leave the selection";
}

TEST_F(CustomerTest, WhenTheSelectionIsGoneBeforeTheHandOverNothingHappens) {
    StartWith(10);
    CustomerMove& c = Waiting();
    TapPlatform(1);
    TapCustomer(c);
    Board().DeselectPlatform();  // in the frame the hand-over waits
    events.Clear();
    Wait(0.5);
    EXPECT_TRUE(c.Tappable());
    EXPECT_EQ(c.phase, CustomerPhase::Waiting);
    EXPECT_EQ(Basket(c), std::vector<std::string>(16, "-"));
    EXPECT_TRUE(events.Names("sound").empty());
    EXPECT_EQ(Spawner().availableCustomers.size(), 1u) << "still among those who have nothing yet";
}

TEST_F(CustomerTest, TenPaidCustomersFillTheFoodBarAndFourTheCustomerBar) {
    StartWith(10);
    for (int paid = 1; paid <= 10; ++paid) {
        Serve(FoodTypes::Apple);
        Wait(3.0);  // paid, replaced
        SCOPED_TRACE("after " + std::to_string(paid) + " paid customers");
        EXPECT_EQ(Game().createCustomerIndex, paid / 4);
        EXPECT_NEAR(Ui().customerSlider->Value(), 0.25f * static_cast<float>(paid % 4), 1e-5f);
        if (paid < 10) {
            EXPECT_EQ(Game().createFoodIndex, 0);
            EXPECT_NEAR(Ui().foodSlider->Value(), 0.1f * static_cast<float>(paid), 1e-5f);
        }
    }
    EXPECT_EQ(Game().createFoodIndex, 1);
    EXPECT_EQ(Ui().foodSlider->Value(), 0.0f);
    EXPECT_EQ(store.Durable().at("succeedAmountFood"), engine::StoreValue::Float(0.0f));
    EXPECT_EQ(store.Durable().at("createFoodIndex"), engine::StoreValue::Int(1));
    EXPECT_EQ(store.Durable().at("createCustomerIndex"), engine::StoreValue::Int(2));
    EXPECT_EQ(Game().money, 10 + 10 * 16);
    // The new kind's reveal holds the deal button back until it is closed.
    Wait(1.5);
    Tap("button:continue");
    Wait(1.1);
    // Later deals draw from the first three templates: the third kind joins.
    std::set<std::string> dealt;
    for (int deal = 0; deal < 30 && !dealt.count(Board().foodPrefabs[2]->name); ++deal) {
        Tap("button:deal");
        for (int id = 1; id <= 3; ++id)
            for (const auto& kind : Slots(id)) dealt.insert(kind);
        Wait(0.8);
    }
    EXPECT_TRUE(dealt.count(Board().foodPrefabs[2]->name));
    EXPECT_FALSE(dealt.count(Board().foodPrefabs[3]->name));
}

TEST_F(CustomerTest, TheBarsAndCountersSurviveARelaunchAndARestart) {
    StartWith(10);
    for (int paid = 0; paid < 3; ++paid) {
        Serve(FoodTypes::Apple);
        Wait(3.0);
    }
    const float food = Ui().foodSlider->Value();
    const float customer = Ui().customerSlider->Value();
    ASSERT_NEAR(food, 0.3f, 1e-5f);
    ASSERT_NEAR(customer, 0.75f, 1e-5f);
    for (const char* how : {"restart", "relaunch"}) {
        SCOPED_TRACE(how);
        if (std::string(how) == "restart") {
            Game().RestartScene();
            Frame();
        } else {
            Relaunch();
        }
        EXPECT_NEAR(Ui().foodSlider->Value(), food, 1e-5f);
        EXPECT_NEAR(Ui().customerSlider->Value(), customer, 1e-5f);
        EXPECT_NEAR(Ui().foodSlider->Shown(), food, 1e-5f) << "shown at once, not grown from empty";
    }
    // The next paid customer goes on from there: the customer bar fills.
    Wait(1.5);
    Serve(FoodTypes::Apple);
    Wait(3.0);
    EXPECT_EQ(Game().createCustomerIndex, 1);
    EXPECT_NEAR(Ui().foodSlider->Value(), 0.4f, 1e-5f);
}

// Whatever ends the game or the scene after a basket is full, its payment is kept: coins still in
// the air add their money at once, and a customer who had not reached the checkout yet steps both
// bars as the checkout would, once, stored with the money. A kill may lose what had not landed,
// and only that.
TEST_F(CustomerTest, APaymentCutShortByTheGameEndingIsKept) {
    struct Case {
        const char* name;
        // The moment the game ends: on the way to the checkout (-1), or when this many coins
        // have landed.
        int coinsLanded;
        std::function<void()> cut;
        bool kept;
    };
    constexpr int kOnTheWay = -1;
    const std::vector<Case> cases = {
        {"relaunch on the way to the checkout", kOnTheWay, [this] { Relaunch(); }, true},
        {"restart with the coins in the air", 1, [this] {
             Game().RestartScene();
             Frame();
         }, true},
        {"hidden page on the way to the checkout, then shown again", kOnTheWay, [this] {
             world->Settle();
             store.Flush();
         }, true},
        {"hidden page, then closed", 2, [this] {
             world->Settle();
             store.Flush();
             store = engine::MemoryStore(store.Durable());
             LaunchAndFill();
         }, true},
        {"kill with a coin landed", 1, [this] {
             store = engine::MemoryStore(store.Durable());
             LaunchAndFill();
         }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store = engine::MemoryStore();
        StartWith(10);
        const engine::Handle<CustomerMove> customer(&Waiting());
        const Vec3 place = customer->node().Position();
        Serve(FoodTypes::Pear);
        const auto reached = [&] {
            if (c.coinsLanded != kOnTheWay) return Game().money == 10 + 12 * c.coinsLanded;
            return customer && customer->phase == CustomerPhase::Served &&
                   glm::distance(customer->node().Position(), place) > 0.2f;
        };
        for (int f = 0; f < 5 * 60 && !reached(); ++f) Frame();
        ASSERT_TRUE(reached()) << "the moment never came";
        if (c.coinsLanded != kOnTheWay) {
            EXPECT_TRUE(!customer || customer->phase == CustomerPhase::Leaving) << "paid";
        }
        const int landed = Game().money - 10;
        c.cut();
        Wait(3.0);
        const int expected = c.kept ? 10 + 16 * 3 : 10 + landed;
        EXPECT_EQ(Game().money, expected);
        EXPECT_EQ(store.Durable().at("money"), engine::StoreValue::Int(expected));
        EXPECT_EQ(Game().InFlight(), 0);
        EXPECT_NEAR(Game().FoodProgress(), 0.1f, 1e-5f) << "one step for one paid customer";
        EXPECT_NEAR(Game().CustomerProgress(), 0.25f, 1e-5f);
        EXPECT_EQ(store.Durable().at("succeedAmountFood"), engine::StoreValue::Float(0.1f));
        EXPECT_EQ(store.Durable().at("succeedAmountCustomer"), engine::StoreValue::Float(0.25f));
    }
}

TEST_F(CustomerTest, ACoinThatLandsAfterThePageWasHiddenAddsNothingMore) {
    StartWith(10);
    Serve(FoodTypes::Pear);
    Wait(1.5);  // paid; the coins fly
    ASSERT_EQ(Coins().Flying(), 4);
    world->Settle();  // the page is hidden...
    store.Flush();
    EXPECT_EQ(Game().money, 10 + 48);
    Wait(2.0);  // ...and shown again: the coins land
    EXPECT_EQ(Coins().Flying(), 0);
    EXPECT_EQ(Game().money, 10 + 48) << "not counted twice";
}

// ---- Customer places ----------------------------------------------------------------------

class PlaceTest : public CustomerTest {
protected:
    LockController& PlaceLock(std::size_t j) { return *Spawner().placeLocks.at(j); }
    void TapLock(LockController& lock) { Tap("lock:" + std::to_string(lock.lockID)); }
};

TEST_F(PlaceTest, APlaceIsBoughtAtTheTapAndStoredWithItsPriceWhenTheLockHasShrunk) {
    StartWith(100);
    LockController& lock = PlaceLock(0);
    const int cost = lock.lockCost;
    ASSERT_LE(cost, 100);
    EXPECT_TRUE(lock.node().ActiveSelf());
    EXPECT_FALSE(PlaceLock(1).node().ActiveSelf()) << "places are bought in order";
    TapPlatform(1);
    TapLock(lock);
    EXPECT_EQ(Board().selectedPlatform.Get(), &Platform(1)) << "a place's lock leaves the selection";
    EXPECT_EQ(events.Names("sound"), (std::vector<std::string>{"select", "coin"}));
    EXPECT_EQ(Game().customerSpawnCount, 2);
    ASSERT_EQ(Customers().size(), 2u) << "the new customer comes in the tap's frame";
    CustomerMove& bought = *Customers().back();
    EXPECT_EQ(bought.lastPointToMove.Get(), &lock.node());
    EXPECT_NEAR(glm::distance(bought.node().Position(), Spawner().enterPointList[0]->Position()), 0.0f, 0.5f);
    EXPECT_LT(bought.node().localScale.x, 0.5f) << "it grows in";
    EXPECT_EQ(store.Durable().at("customerSpawnCount"), engine::StoreValue::Int(1));
    EXPECT_EQ(store.Durable().at("customerOpened" + std::to_string(lock.lockID)), engine::StoreValue::Int(0));
    TapLock(lock);  // a second tap while it shrinks buys nothing more
    EXPECT_EQ(Customers().size(), 2u);
    Wait(0.25);
    EXPECT_EQ(Game().money, 100 - cost);
    EXPECT_EQ(store.Durable().at("money"), engine::StoreValue::Int(100 - cost));
    EXPECT_EQ(store.Durable().at("customerSpawnCount"), engine::StoreValue::Int(2));
    EXPECT_EQ(store.Durable().at("customerOpened" + std::to_string(lock.lockID)), engine::StoreValue::Int(1));
    EXPECT_FALSE(lock.node().ActiveSelf());
    Wait(0.3);
    EXPECT_TRUE(PlaceLock(1).node().ActiveSelf()) << "the next place is offered";
    EXPECT_NEAR(bought.node().localScale.x, 1.3f, 1e-3f);
    Wait(0.5);
    EXPECT_EQ(bought.phase, CustomerPhase::Waiting);
    EXPECT_FALSE(bought.isWalking) << "it stops its walk on arrival";
    EXPECT_NEAR(glm::distance(bought.node().Position(), lock.node().Position()), 0.0f, 1e-3f);
    EXPECT_EQ(Spawner().PlaceOf(bought.lastPointToMove.Get()), 1);

    // After a relaunch the bought place's lock stays off and two customers walk in.
    Relaunch();
    Wait(1.0);
    EXPECT_FALSE(PlaceLock(0).node().ActiveSelf());
    EXPECT_TRUE(PlaceLock(1).node().ActiveSelf());
    ASSERT_EQ(Customers().size(), 2u);
    EXPECT_EQ(Spawner().PlaceOf(Customers()[0]->lastPointToMove.Get()), 0);
    EXPECT_EQ(Spawner().PlaceOf(Customers()[1]->lastPointToMove.Get()), 1);
    EXPECT_NEAR(glm::distance(Customers()[1]->node().Position(), Spawner().enterPointList[3]->Position()), 0.0f, 0.05f)
        << "the second waits where the lock stood";
}

TEST_F(PlaceTest, WithoutEnoughMoneyOrWithTheMoneyPromisedAPlaceIsNotBought) {
    StartWith(100);
    const int placeCost = PlaceLock(0).lockCost;
    // A shelf of 40 is promised first; what is left cannot pay the place.
    Game().AddMoney(-Game().money + placeCost + 39);
    TapPlatform(4);
    TapLock(PlaceLock(0));
    EXPECT_EQ(events.Names("sound"), (std::vector<std::string>{"coin", "wrong"}));
    Wait(0.6);
    EXPECT_EQ(Game().customerSpawnCount, 1);
    EXPECT_EQ(Customers().size(), 1u);
    EXPECT_EQ(Game().money, placeCost - 1);
    EXPECT_FALSE(PlaceLock(0).customerOpened);
}

TEST_F(PlaceTest, AStoredCountTheMarketCannotSeatIsReadAsTheNearestItCan) {
    store.SetInt("customerSpawnCount", 99);
    LaunchAndFill();
    Wait(1.0);
    const int places = Spawner().PlaceCount();
    EXPECT_EQ(Game().customerSpawnCount, places);
    EXPECT_EQ(store.Durable().at("customerSpawnCount"), engine::StoreValue::Int(places));
    EXPECT_EQ(static_cast<int>(Customers().size()), places);
    EXPECT_EQ(events.Count("log", "error"), 1);
}

}  // namespace
