#pragma once
// The food kinds. Empty stands for no food: what a platform or a basket answers when it holds
// nothing, and what the board controller holds while nothing is selected.

#include <cstdint>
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

inline constexpr int kFoodKindCount = 11;  // without Empty

const char* FoodTypeName(FoodTypes type);
std::optional<FoodTypes> FoodTypeFromName(const std::string& name);
