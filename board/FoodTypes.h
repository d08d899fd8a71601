#pragma once
// The food kinds. Empty stands for no food: what a platform or a basket answers when it holds
// nothing, and what the board controller holds while nothing is selected.

#include <cstdint>
#include <iterator>
#include <optional>
#include <string>

#include "engine/Texts.h"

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
// Empty last; the gallery of models shows them, translated, under each kind. A new kind adds its
// name here beside its value above (and its row to the market's table of kinds,
// content/FoodKinds.h).
inline constexpr const char* kFoodTypeNames[] = {
    // TRANSLATORS: a food's name under its model in the gallery of models (a view of every model,
    // for reviewing the art), on one short line
    engine::N_("Aubergine"),
    // TRANSLATORS: a food's name under its model in the gallery of models, on one short line
    engine::N_("Apple"),
    // TRANSLATORS: a food's name under its model in the gallery of models, on one short line
    engine::N_("Pear"),
    // TRANSLATORS: a food's name under its model in the gallery of models, on one short line
    engine::N_("Banana"),
    // TRANSLATORS: a food's name under its model in the gallery of models, on one short line
    engine::N_("Carrot"),
    // TRANSLATORS: a food's name under its model in the gallery of models, on one short line
    engine::N_("Corn"),
    // TRANSLATORS: a food's name under its model in the gallery of models, on one short line
    engine::N_("Grape"),
    // TRANSLATORS: a food's name under its model in the gallery of models, on one short line
    engine::N_("Leek"),
    // TRANSLATORS: a food's name under its model in the gallery of models, on one short line
    engine::N_("PineApple"),
    // TRANSLATORS: a food's name under its model in the gallery of models, on one short line
    engine::N_("Pumpkin"),
    // TRANSLATORS: a food's name under its model in the gallery of models, on one short line
    engine::N_("WaterMelon"),
    "Empty"};
static_assert(std::size(kFoodTypeNames) == kFoodKindCount + 1, "a name for every kind and for Empty");

const char* FoodTypeName(FoodTypes type);
std::optional<FoodTypes> FoodTypeFromName(const std::string& name);
