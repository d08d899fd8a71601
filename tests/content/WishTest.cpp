// A customer's wish over its head, as the player reads it on the real market: how many foods the
// basket still takes and the kind it takes now, through real hand-overs; and the foods a basket
// has no room for vanish under the same cloud as a move's overflow, earning nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <utility>

#include "content/Art.h"
#include "content/FoodKinds.h"
#include "content/Templates.h"
#include "customers/CustomerMove.h"
#include "support/MarketFixture.h"

namespace {

class WishTest : public testsupport::MarketFixture {
protected:
    void SetUp() override {
        store.SetInt("money", 10);  // no guided first game
        LaunchAndFill();
        Wait(1.2);
        std::vector<CustomerMove*> customers;
        world->scene.FindComponents(customers);
        ASSERT_EQ(customers.size(), 1u);
        customer = customers.front();
        ASSERT_EQ(customer->phase, CustomerPhase::Waiting);
    }
    // Hands `count` foods of `kind` from platform 1 to the customer, through real taps, and waits
    // for them to land; the ids of the clouds that puffed meanwhile.
    std::set<std::pair<std::uint32_t, std::uint32_t>> HandOver(FoodTypes kind, int count) {
        SetSlots(1, std::vector<FoodTypes>(static_cast<std::size_t>(count), kind));
        TapPlatform(1);
        Tap("place:0");
        std::set<std::pair<std::uint32_t, std::uint32_t>> clouds;
        for (int frame = 0; frame < 50; ++frame) {
            Frame();
            std::vector<content::CloudPuff*> puffs;
            world->scene.FindComponents(puffs);
            for (const content::CloudPuff* puff : puffs)
                if (clouds.insert({puff->Id().index, puff->Id().generation}).second) {
                    EXPECT_LT(glm::distance(puff->node().Position(), customer->basket->Position()), 0.6f) << "at the basket";
                }
        }
        return clouds;
    }
    std::string Count() const { return customer->wishCount->text; }
    engine::TextureRef Kind() const { return customer->wishKind->sprite; }
    bool Shown() const { return customer->wish->ActiveInHierarchy(); }
    static engine::TextureRef PictureOf(FoodTypes kind) { return content::MarketArt().wishPictures[static_cast<int>(kind)]; }

    CustomerMove* customer = nullptr;
};

TEST_F(WishTest, TheWishCountsDownAndShowsTheKindTheBasketTakes) {
    EXPECT_TRUE(Shown());
    EXPECT_EQ(Count(), "16") << "an empty basket wants all its points";
    EXPECT_EQ(Kind(), content::MarketArt().anyFoodPicture) << "and takes any kind";
    HandOver(FoodTypes::Apple, 3);
    EXPECT_EQ(Count(), "13");
    EXPECT_EQ(Kind(), PictureOf(FoodTypes::Apple));
    EXPECT_NEAR(customer->bar->Value(), 3.0f / 16.0f, 1e-6f) << "the bar fills as before";
    HandOver(FoodTypes::Pear, 2);  // refused: another kind
    EXPECT_EQ(Count(), "13");
    EXPECT_EQ(Kind(), PictureOf(FoodTypes::Apple));
    HandOver(FoodTypes::Apple, 9);
    EXPECT_EQ(Count(), "4");
    HandOver(FoodTypes::Apple, 4);
    EXPECT_EQ(customer->phase, CustomerPhase::Served);
    EXPECT_FALSE(Shown()) << "a full basket wants nothing more";
    EXPECT_EQ(customer->bar->Value(), 1.0f);
}

// A customer on its way in shows its bar and wish only once at its place: walking in behind those
// waiting, they would pass under the interface's top row.
TEST_F(WishTest, TheWishShowsFromTheCustomersPlaceOn) {
    HandOver(FoodTypes::Apple, 9);
    HandOver(FoodTypes::Apple, 7);
    ASSERT_EQ(customer->phase, CustomerPhase::Served);
    CustomerMove* next = nullptr;
    for (int frame = 0; frame < 240 && !next; ++frame) {
        Frame();
        std::vector<CustomerMove*> customers;
        world->scene.FindComponents(customers);
        for (CustomerMove* c : customers)
            if (c != customer && c->phase == CustomerPhase::WalkingIn) next = c;
    }
    ASSERT_NE(next, nullptr) << "the replacement comes";
    Frame();
    EXPECT_FALSE(next->barCanvas->ActiveInHierarchy()) << "nothing over its head on its way";
    for (int frame = 0; frame < 120 && next->phase != CustomerPhase::Waiting; ++frame) Frame();
    ASSERT_EQ(next->phase, CustomerPhase::Waiting);
    EXPECT_TRUE(next->barCanvas->ActiveInHierarchy());
    EXPECT_TRUE(next->wish->ActiveInHierarchy());
    EXPECT_EQ(next->wishCount->text, "16");
}

TEST_F(WishTest, FoodsTheBasketHasNoRoomForVanishUnderTheOverflowsCloudAndEarnNothing) {
    HandOver(FoodTypes::Apple, 9);
    EXPECT_TRUE(HandOver(FoodTypes::Apple, 5).empty()) << "room for all of them, no cloud";
    EXPECT_EQ(Count(), "2");
    const int money = Game().money;
    // Five onto two free points: two land in the basket, three vanish, each under its cloud.
    EXPECT_EQ(HandOver(FoodTypes::Apple, 5).size(), 3u);
    EXPECT_EQ(customer->phase, CustomerPhase::Served);
    int inBasket = 0;
    for (const auto& point : customer->foodPoints) inBasket += point && point->ChildCount() > 0 ? 1 : 0;
    EXPECT_EQ(inBasket, 16);
    // It pays for its sixteen, once.
    Wait(3.0);
    EXPECT_EQ(Game().money, money + 16 * content::FoodKindOf(FoodTypes::Apple).price);
}

}  // namespace
