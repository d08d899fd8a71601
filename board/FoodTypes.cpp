#include "board/FoodTypes.h"

namespace {
constexpr const char* kNames[] = {"Aubergine", "Apple",  "Pear",      "Banana",  "Carrot",     "Corn",
                                  "Grape",     "Leek",   "PineApple", "Pumpkin", "WaterMelon", "Empty"};
}

const char* FoodTypeName(FoodTypes type) {
    const auto i = static_cast<std::int32_t>(type);
    return i >= 0 && i <= 11 ? kNames[i] : "Empty";
}

std::optional<FoodTypes> FoodTypeFromName(const std::string& name) {
    for (int i = 0; i <= 11; ++i)
        if (name == kNames[i]) return static_cast<FoodTypes>(i);
    return std::nullopt;
}
