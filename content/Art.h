#pragma once
// The look of the market, made in code: meshes for the food kinds, the shelves, the locks and the
// market around them, and the pictures the interface shows. Built once and shared.

#include "board/FoodTypes.h"
#include "engine/Graphics.h"

namespace content {

struct Art {
    engine::MeshRef foods[kFoodKindCount];
    engine::Color foodColors[kFoodKindCount];  // the colour a player sees of each kind
    engine::TextureRef foodPictures[kFoodKindCount];
    engine::MeshRef shelf;
    engine::Color shelfColor{0.72f, 0.50f, 0.30f, 1.0f};
    engine::MeshRef lockedShelf;
    engine::MeshRef padlock;
    engine::TextureRef priceSign;
    engine::MeshRef cloud;
    engine::MeshRef floor;
    engine::MeshRef stall;
    engine::MeshRef desk;
    engine::MeshRef cashier;
};

const Art& MarketArt();
const engine::Color& FoodColor(FoodTypes kind);

}  // namespace content
