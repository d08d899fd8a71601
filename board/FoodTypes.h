#pragma once
// The food kinds. Empty stands for no food: what a platform or a basket answers when it holds
// nothing, and what the board controller holds while nothing is selected.

#include <cstdint>
#include <iterator>
#include <optional>
#include <string>

enum class FoodTypes : std::int32_t {
    Aubergine = 0,
    Apple = 1,
    Pear = 2,
    Banana = 3,
    Carrot = 4,
    Corn = 5,
    Grape = 6,
    Leek = 7,
    PineApple = 8,
    Pumpkin = 9,
    WaterMelon = 10,
    Empty = 11,
};

inline constexpr int kFoodKindCount = static_cast<int>(FoodTypes::Empty);  // without Empty

// The kinds' names as the protocol and the templates spell them, in the order of FoodTypes,
// Empty last. A new kind adds its name here beside its value above (and its row to the market's
// table of kinds, content/FoodKinds.h).
inline constexpr const char* kFoodTypeNames[] = {"Aubergine", "Apple", "Pear",    "Banana",     "Carrot", "Corn",
                                                 "Grape",     "Leek",  "PineApple", "Pumpkin", "WaterMelon", "Empty"};
static_assert(std::size(kFoodTypeNames) == kFoodKindCount + 1, "a name for every kind and for Empty");

const char* FoodTypeName(FoodTypes type);
std::optional<FoodTypes> FoodTypeFromName(const std::string& name);
