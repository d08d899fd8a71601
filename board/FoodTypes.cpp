#include "board/FoodTypes.h"

const char* FoodTypeName(FoodTypes type) {
    const auto i = static_cast<std::size_t>(type);
    return i < std::size(kFoodTypeNames) ? kFoodTypeNames[i] : kFoodTypeNames[kFoodKindCount];
}

std::optional<FoodTypes> FoodTypeFromName(const std::string& name) {
    for (std::size_t i = 0; i < std::size(kFoodTypeNames); ++i)
        if (name == kFoodTypeNames[i]) return static_cast<FoodTypes>(i);
    return std::nullopt;
}
