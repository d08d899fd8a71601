// The rules of long and random play catch what they are there for: each case takes real state
// lines of the market, breaks one rule in the later one the way a fault would, and the checker
// must name that rule; the same lines unbroken pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "board/FoodManager2.h"
#include "board/PlatformController.h"
#include "engine/World.h"
#include "support/TempDir.h"
#include "tools/proof/CheckedGame.h"

namespace {

using proof::Snapshot;
using proof::Step;

bool Names(const std::vector<std::string>& breaks, const std::string& rule) {
    for (const std::string& b : breaks)
        if (b.find(rule) != std::string::npos) return true;
    return false;
}

std::string Lines(const std::vector<std::string>& breaks) {
    std::string text;
    for (const std::string& b : breaks) text += "\n  " + b;
    return text.empty() ? "\n  (none)" : text;
}

class PlayCheckerTest : public ::testing::Test {
protected:
    // Seed 2 with money: three shelves of foods and a customer waiting, then a shelf selected.
    PlayCheckerTest() : game(dir / "store.sqlite", 2, 10) {
        EXPECT_TRUE(game.StartBreaks().empty()) << Lines(game.StartBreaks());
        EXPECT_TRUE(game.Run("wait 1.2").empty());
        before = game.Last();
        EXPECT_TRUE(game.Run("tap platform:1").empty());
        after = game.Last();
    }

    testsupport::TempDir dir;
    proof::CheckedGame game;
    Snapshot before;
    Snapshot after;
};

TEST_F(PlayCheckerTest, EachBrokenRuleIsNamedAndTheRealStepPasses) {
    ASSERT_EQ(after.selectedPlatform, 1);
    ASSERT_EQ(after.customers.size(), 1u);
    ASSERT_GE(after.Shelf(1)->Filled(), 2);
    const int empty = before.Shelf(2)->Free() > 0 ? 2 : 3;
    ASSERT_GT(before.Shelf(empty)->Free(), 0);

    struct Case {
        const char* fault;
        std::function<void(Snapshot& before, Snapshot& after)> make;
        const char* rule;  // what the break says; "" for a step that keeps every rule
    };
    const Case cases[] = {
        {"the real step", [](Snapshot&, Snapshot&) {}, ""},
        {"a food under an empty slot", [](Snapshot&, Snapshot& s) { s.shelves[0].slots[0] = ""; }, "gap under its foods"},
        {"a selection of more than the top run", [](Snapshot&, Snapshot& s) { s.selectedFoods += 1; }, "the selection holds"},
        {"a selection of another kind", [](Snapshot&, Snapshot& s) { s.selectedKind = "Grape"; }, "the selection holds"},
        {"a food out of nowhere",
         [empty](Snapshot&, Snapshot& s) {
             auto& slots = s.shelves[static_cast<std::size_t>(empty - 1)].slots;
             *std::find(slots.begin(), slots.end(), "") = slots.front();
         },
         "the foods went from"},
        {"a food gone", [](Snapshot&, Snapshot& s) { s.shelves[0].slots[static_cast<std::size_t>(s.shelves[0].Filled() - 1)] = ""; s.selectedFoods -= 1; }, "the foods went from"},
        {"a basket's foods of two kinds", [](Snapshot& b, Snapshot& s) { b.customers[0].basket[0] = s.customers[0].basket[0] = "Apple"; s.customers[0].basket[1] = "Pear"; }, "mixes kinds"},
        {"a customer gone with room in its basket", [](Snapshot&, Snapshot& s) { s.customers.clear(); }, "went away"},
        {"money out of nowhere", [](Snapshot&, Snapshot& s) { s.money += 4; }, "money went from"},
        {"coins sent with no payment", [](Snapshot&, Snapshot& s) { s.coinsFlying += 4; s.coinsIdle -= 4; }, "coins:"},
        {"the level going back", [](Snapshot& b, Snapshot&) { b.level += 1; }, "level went back"},
        {"the camera tier going back", [](Snapshot& b, Snapshot&) { b.cameraTier += 1; }, "camera tier went back"},
        {"a bought shelf locked again", [](Snapshot&, Snapshot& s) { s.shelves[0].locked = true; }, "locked again"},
        {"a stored purchase undone", [](Snapshot&, Snapshot& s) { s.store["isLocked1"] = 1; }, "went back"},
        {"a stored place undone", [](Snapshot& b, Snapshot& s) { b.store["customerOpened13"] = 1; s.store["customerOpened13"] = 0; }, "went back"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        Snapshot from = before;
        Snapshot to = after;
        c.make(from, to);
        proof::PlayChecker checker(proof::CheckedGame::Prices());
        checker.Begin(from);
        Step step;
        step.kind = Step::Kind::Shelf;
        step.id = 1;
        step.text = "tap platform:1";
        const auto breaks = checker.Check(step, to);
        if (*c.rule)
            EXPECT_TRUE(Names(breaks, c.rule)) << Lines(breaks);
        else
            EXPECT_TRUE(breaks.empty()) << Lines(breaks);
    }
}

// The deal button puts a run of five to nine foods on every bought shelf, after clearing room for it
// under clouds: a shelf gains at most its free slots, and an empty one may gain all nine.
TEST_F(PlayCheckerTest, ADealGainsEachShelfAtMostNineFoodsAndNoMoreThanItsRoom) {
    auto empty = [](Snapshot& s) {
        for (proof::ShelfView& shelf : s.shelves)
            if (shelf.model) std::fill(shelf.slots.begin(), shelf.slots.end(), "");
    };
    auto full = [](Snapshot& s) {
        for (proof::ShelfView& shelf : s.shelves)
            if (shelf.model) std::fill(shelf.slots.begin(), shelf.slots.end(), "Apple");
    };
    struct Case {
        const char* deal;
        std::function<void(Snapshot& before, Snapshot& after)> make;
        const char* rule;
    };
    const Case cases[] = {
        {"nine foods on every empty shelf", [&](Snapshot& b, Snapshot& a) { empty(b); full(a); }, ""},
        {"a run on every shelf but the full one",
         [&](Snapshot& b, Snapshot& a) { empty(b); std::fill(b.shelves[0].slots.begin(), b.shelves[0].slots.end(), "Pear"); full(a); },
         ""},
        {"a food more than the room there was",
         [&](Snapshot& b, Snapshot& a) {
             empty(b);
             std::fill(b.shelves[0].slots.begin(), b.shelves[0].slots.end(), "Pear");
             full(a);
             auto& basket = a.customers[0].basket;
             *std::find(basket.begin(), basket.end(), "") = basket.front().empty() ? "Apple" : basket.front();
         },
         "the foods went from"},
    };
    ASSERT_GE(before.OpenShelves(), 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deal);
        Snapshot from = before;
        Snapshot to = before;
        c.make(from, to);
        proof::PlayChecker checker(proof::CheckedGame::Prices());
        checker.Begin(from);
        Step step;
        step.kind = Step::Kind::Button;
        step.control = automation::ControlId::Deal;
        step.text = "tap button:deal";
        const auto breaks = checker.Check(step, to);
        if (*c.rule)
            EXPECT_TRUE(Names(breaks, c.rule)) << Lines(breaks);
        else
            EXPECT_TRUE(breaks.empty()) << Lines(breaks);
    }
}

TEST_F(PlayCheckerTest, TheStoreMustHoldWhatTheMarketShowsWithAPurchaseStoredWhole) {
    const engine::StoreValue one = engine::StoreValue::Int(1);
    const engine::StoreValue zero = engine::StoreValue::Int(0);
    auto durable = [&] {
        std::map<std::string, engine::StoreValue> values;
        for (const auto& [key, value] : after.store) values[key] = engine::StoreValue::Int(static_cast<std::int64_t>(value));
        return values;
    };
    struct Case {
        const char* fault;
        std::function<void(Snapshot&, std::map<std::string, engine::StoreValue>&)> make;
        const char* rule;
    };
    const Case cases[] = {
        {"the store as the market shows it", [](Snapshot&, auto&) {}, ""},
        {"money not stored", [](Snapshot& s, auto&) { s.money += 4; }, "holds money"},
        {"a sound setting not stored", [](Snapshot& s, auto&) { s.sound = !s.sound; }, "holds sound"},
        // A shelf tapped and shrinking: bought in view, stored with its price at the shrink's end.
        {"a purchase under way, not stored yet", [&](Snapshot& s, auto&) { s.shelves[3].locked = false; s.shelves[3].lock = true; }, ""},
        {"a purchase stored before its price", [&](Snapshot& s, auto& d) { s.shelves[3].locked = false; s.shelves[3].lock = true; d["isLocked4"] = zero; }, "holds isLocked4"},
        {"a shelf bought and not stored", [&](Snapshot& s, auto&) { s.shelves[3].locked = false; s.shelves[3].lock = false; }, "holds isLocked4"},
        {"a place stored without its customer", [&](Snapshot&, auto& d) { d["customerOpened13"] = one; }, "customerSpawnCount"},
        {"a place bought, its count not in the market", [&](Snapshot& s, auto& d) { d["customerOpened13"] = one; d["customerSpawnCount"] = engine::StoreValue::Int(2); s.customerSpawnCount = 1; }, "the market counts"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        Snapshot state = after;
        auto stored = durable();
        c.make(state, stored);
        const auto breaks = proof::PlayChecker::CheckStored(state, stored);
        if (*c.rule)
            EXPECT_TRUE(Names(breaks, c.rule)) << Lines(breaks);
        else
            EXPECT_TRUE(breaks.empty()) << Lines(breaks);
    }
}

TEST_F(PlayCheckerTest, TwoFoodsInOneSlotAreSeenInTheSlotItself) {
    EXPECT_TRUE(proof::CheckedGame::CheckSlots(game.World()).empty());
    FoodManager2* board = FoodManager2::Instance();
    ASSERT_TRUE(board);
    PlatformController* shelf = board->platforms.front().Get();
    Point* slot = shelf->SlotAt(0);
    ASSERT_TRUE(slot->hasFood);
    game.World().Instantiate(*board->foodPrefabs.front(), &slot->node());
    EXPECT_TRUE(Names(proof::CheckedGame::CheckSlots(game.World()), "slot 0 holds 2 foods"));
}

}  // namespace
