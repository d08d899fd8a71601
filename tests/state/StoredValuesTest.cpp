// Stored values that do not fit, read through the market scene: each is read as the nearest value
// that does, said in one error line at start, and stored as corrected at once, so the next start
// reads it cleanly. A value that fits, a debt among them, is read and kept as it is.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "engine/Store.h"
#include "state/DataManager.h"
#include "state/GameManager.h"
#include "support/MarketFixture.h"

using engine::StoreValue;
using KestoTemplate::DataManager;
using KestoTemplate::GameManager;

namespace {

class StoredValues;

struct StoredValueCase {
    const char* name;
    const char* key;
    StoreValue stored;
    StoreValue read;  // what the start stores in its place (the same when it fits)
    // What the game plays with, as a number; it equals `read`.
    double (*playing)(StoredValues&);
};

void PrintTo(const StoredValueCase& c, std::ostream* os) { *os << c.name; }

class StoredValues : public testsupport::MarketFixture, public ::testing::WithParamInterface<StoredValueCase> {
public:
    GameManager& TheGame() { return Game(); }
    DataManager& Data() { return *DataManager::instance; }
    PlatformController& Shelf(int id) { return Platform(id); }

protected:
    std::vector<std::string> Errors() const {
        std::vector<std::string> lines;
        for (const auto& e : events.Events())
            if (e.kind == "log" && e.name == "error") lines.push_back(e.detail);
        return lines;
    }
};

double Money(StoredValues& t) { return t.TheGame().money; }
double Level(StoredValues& t) { return t.TheGame().level; }
double FoodIndex(StoredValues& t) { return t.TheGame().createFoodIndex; }
double Tier(StoredValues& t) { return t.TheGame().cameraTier; }
double Places(StoredValues& t) { return t.TheGame().customerSpawnCount; }
double Sound(StoredValues& t) { return t.Data().sound ? 1 : 0; }
double FoodBar(StoredValues& t) { return t.TheGame().FoodProgress(); }
double ShelfFourLocked(StoredValues& t) { return t.Shelf(4).isLocked ? 1 : 0; }

const StoreValue kNaN = StoreValue::Float(std::numeric_limits<float>::quiet_NaN());

const StoredValueCase kCases[] = {
    {"MoneyBeyond32Bits", "money", StoreValue::Int(5'000'000'000LL), StoreValue::Int(INT_MAX), Money},
    {"DebtBeyond32Bits", "money", StoreValue::Int(-5'000'000'000LL), StoreValue::Int(INT_MIN), Money},
    {"MoneyAsAFloat", "money", StoreValue::Float(12.6f), StoreValue::Int(13), Money},
    {"ADebt", "money", StoreValue::Int(-40), StoreValue::Int(-40), Money},
    {"LevelZero", "level", StoreValue::Int(0), StoreValue::Int(1), Level},
    {"LevelBelowZero", "level", StoreValue::Int(-4), StoreValue::Int(1), Level},
    {"LevelNotANumber", "level", kNaN, StoreValue::Int(1), Level},
    {"FoodIndexBelowZero", "createFoodIndex", StoreValue::Int(-2), StoreValue::Int(0), FoodIndex},
    // The fill draws a kind up to one past the index: at the end of the range that stays there.
    {"FoodIndexAtTheEndOfItsRange", "createFoodIndex", StoreValue::Int(INT_MAX), StoreValue::Int(INT_MAX), FoodIndex},
    {"FoodIndexAsAHugeFloat", "createFoodIndex", StoreValue::Float(1e30f), StoreValue::Int(INT_MAX), FoodIndex},
    {"TierBelowZero", "cameraTier", StoreValue::Int(-1), StoreValue::Int(0), Tier},
    {"NoCustomerPlaces", "customerSpawnCount", StoreValue::Int(0), StoreValue::Int(1), Places},
    {"SoundOffAsAFloat", "sound", StoreValue::Float(0.0f), StoreValue::Int(0), Sound},
    {"FoodBarAsAnInt", "succeedAmountFood", StoreValue::Int(0), StoreValue::Float(0.0f), FoodBar},
    {"FoodBarNotANumber", "succeedAmountFood", kNaN, StoreValue::Float(0.0f), FoodBar},
    {"FoodBarOverfull", "succeedAmountFood", StoreValue::Float(3.5f), StoreValue::Float(1.0f), FoodBar},
    {"ShelfLockedAsAFloat", "isLocked4", StoreValue::Float(1.0f), StoreValue::Int(1), ShelfFourLocked},
};

double Number(const StoreValue& v) { return v.type == StoreValue::Type::Int ? static_cast<double>(v.intValue) : v.floatValue; }

TEST_P(StoredValues, AreReadAsTheNearestThatFitsWithOneLineAndStoredSo) {
    const StoredValueCase& c = GetParam();
    // The progress keys are there, as on every start after the first.
    std::map<std::string, StoreValue> saved{{"succeedAmountFood", StoreValue::Float(0.0f)},
                                            {"createFoodIndex", StoreValue::Int(0)},
                                            {"createCustomerIndex", StoreValue::Int(0)}};
    saved[c.key] = c.stored;
    store = engine::MemoryStore(saved);
    LaunchAndFill();

    const bool fits = c.stored == c.read;
    const auto errors = Errors();
    ASSERT_EQ(errors.size(), fits ? 0u : 1u) << (errors.empty() ? "" : errors[0]);
    if (!fits) {
        EXPECT_NE(errors[0].find(std::string(c.key) + " "), std::string::npos) << "the line names the key: " << errors[0];
        EXPECT_NE(errors[0].find("do not fit"), std::string::npos) << errors[0];
    }
    EXPECT_EQ(store.Durable().at(c.key), c.read) << "the corrected value is stored at start";
    EXPECT_EQ(c.playing(*this), Number(c.read)) << "the game plays with what is stored";

    Relaunch();
    EXPECT_EQ(Errors().size(), errors.size()) << "the next start reads it cleanly";
    EXPECT_EQ(c.playing(*this), Number(c.read));
}

INSTANTIATE_TEST_SUITE_P(Store, StoredValues, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<StoredValueCase>& info) { return std::string(info.param.name); });

using StoredMoney = StoredValues;

// Money held at the end of its range takes a coin without wrapping round to a debt.
TEST_F(StoredMoney, AtTheEndOfItsRangeTakesMoreWithoutWrappingRound) {
    store.SetInt("money", INT_MAX - 1);
    LaunchAndFill();
    Game().AddMoney(5);
    EXPECT_EQ(Game().money, INT_MAX);
    EXPECT_EQ(store.Durable().at("money"), StoreValue::Int(INT_MAX));
    Game().AddMoney(-10);
    EXPECT_EQ(Game().money, INT_MAX - 10);
}

using StoredIndexes = StoredValues;

// Food and customer indexes at the end of their range: a deal draws from every kind, and full bars
// keep them there rather than wrapping round.
TEST_F(StoredIndexes, AtTheEndOfTheirRangeDealAndFillTheBarsWithoutWrappingRound) {
    store.SetInt("money", 100);
    store.SetFloat("succeedAmountFood", 0.95f);
    store.SetFloat("succeedAmountCustomer", 0.95f);
    store.SetInt("createFoodIndex", INT_MAX);
    store.SetInt("createCustomerIndex", INT_MAX);
    LaunchAndFill();
    Tap("button:deal");
    Wait(1.0);
    Game().IncreaseSliders();
    EXPECT_EQ(Game().createFoodIndex, INT_MAX);
    EXPECT_EQ(Game().createCustomerIndex, INT_MAX);
    EXPECT_EQ(store.Entries().at("createFoodIndex"), StoreValue::Int(INT_MAX));
    EXPECT_EQ(store.Entries().at("createCustomerIndex"), StoreValue::Int(INT_MAX));
    EXPECT_FLOAT_EQ(Game().FoodProgress(), 0.0f) << "the food bar filled";
}

}  // namespace
