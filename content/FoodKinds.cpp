#include "content/FoodKinds.h"

#include <iterator>

#include "content/FoodRecipes.h"

namespace content {

namespace {

// The colours stay apart also for players who cannot tell red from green: they differ in
// lightness as well as in hue, and every kind has its own shape.
constexpr FoodKind kRows[] = {
    {FoodTypes::Aubergine, {0.36f, 0.16f, 0.46f, 1}, art::Aubergine, art::Aubergine, 4, 6},   // dark purple
    {FoodTypes::Apple, {0.86f, 0.12f, 0.12f, 1}, art::Apple, art::Apple, 1, 0},                // red
    {FoodTypes::Pear, {0.62f, 0.82f, 0.20f, 1}, art::Pear, art::Pear, 3, 4},                   // light green
    {FoodTypes::Banana, {0.98f, 0.86f, 0.22f, 1}, art::Banana, art::Banana, 1, 1},             // yellow
    {FoodTypes::Carrot, {1.00f, 0.56f, 0.10f, 1}, art::Carrot, art::Carrot, 2, 2},             // orange
    {FoodTypes::Corn, {0.99f, 0.93f, 0.55f, 1}, art::Corn, art::Corn, 3, 5},                   // pale yellow
    {FoodTypes::Grape, {0.50f, 0.26f, 0.64f, 1}, art::Grape, art::Grape, 2, 3},                // violet
    {FoodTypes::Leek, {0.30f, 0.62f, 0.28f, 1}, art::Leek, art::Leek, 4, 7},                   // green
    {FoodTypes::PineApple, {0.76f, 0.55f, 0.16f, 1}, art::PineApple, art::PineApple, 5, 9},    // golden brown
    {FoodTypes::Pumpkin, {0.90f, 0.36f, 0.08f, 1}, art::Pumpkin, art::Pumpkin, 5, 8},          // deep orange
    {FoodTypes::WaterMelon, {0.16f, 0.48f, 0.20f, 1}, art::WaterMelon, art::WaterMelon, 6, 10},  // dark green
};
static_assert(std::size(kRows) == kFoodKindCount, "one row for every food kind");

constexpr bool InKindOrder() {
    for (int i = 0; i < kFoodKindCount; ++i)
        if (static_cast<int>(kRows[i].kind) != i) return false;
    return true;
}
static_assert(InKindOrder(), "the rows follow FoodTypes: row k is kind k");

constexpr bool UnlockPlacesAreAnOrder() {
    for (int place = 0; place < kFoodKindCount; ++place) {
        int holders = 0;
        for (const FoodKind& row : kRows) holders += row.unlockPlace == place ? 1 : 0;
        if (holders != 1) return false;
    }
    return true;
}
static_assert(UnlockPlacesAreAnOrder(), "each place in the unlock order belongs to exactly one kind");

}  // namespace

const FoodKind& FoodKindOf(FoodTypes kind) {
    const int i = static_cast<int>(kind);
    return i >= 0 && i < kFoodKindCount ? kRows[i] : kRows[0];
}

std::vector<FoodTypes> UnlockOrder() {
    std::vector<FoodTypes> order(kFoodKindCount, FoodTypes::Empty);
    for (const FoodKind& row : kRows) order[static_cast<std::size_t>(row.unlockPlace)] = row.kind;
    return order;
}

}  // namespace content
