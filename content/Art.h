#pragma once
// The look of the market, made in code: meshes for the food kinds, the shelves, the locks and the
// market around them, and the pictures the interface shows. Built once and shared.

#include <vector>

#include "board/FoodTypes.h"
#include "engine/Graphics.h"

namespace content {

struct Art {
    engine::MeshRef foods[kFoodKindCount];
    engine::Color foodColors[kFoodKindCount];  // the colour a player sees of each kind
    engine::TextureRef foodPictures[kFoodKindCount];
    // The customers' wish: each kind's picture, small, and three foods together for a basket
    // that takes any kind.
    engine::TextureRef wishPictures[kFoodKindCount];
    engine::TextureRef anyFoodPicture;
    float foodShadowRadius[kFoodKindCount] = {};  // the blob under each kind, for its footprint
    engine::MeshRef shelf;
    engine::Color shelfColor{0.72f, 0.50f, 0.30f, 1.0f};
    engine::MeshRef lockedShelf;  // the covered table under a lock, in the lock's space
    // How high a shelf's lock stands over the floor: its price sign rises from the cover there.
    float lockHeight = 0.96f;
    engine::MeshRef padlock;
    engine::TextureRef priceSign;
    engine::MeshRef cloud;
    engine::MeshRef floor;
    engine::MeshRef stall;
    engine::MeshRef desk;  // its top at the checkout's place, its feet 0.9 below
    engine::MeshRef coin;
    engine::TextureRef coinPicture;
};

const Art& MarketArt();
// Every picture of the market's and the interface's art made so far, each painted when first
// drawn (or handed its pixels before: the web game paints them in a worker); by name and size,
// another copy of the game's art has the same.
std::vector<engine::TextureRef> PaintedPictures();
const engine::Color& FoodColor(FoodTypes kind);

// The game's icon for a phone's home screen, `size` pixels square: a banana on the market's stone
// under a stall's striped awning. It is painted to every edge, and the banana stays inside the
// middle four fifths, so a round or rounded mask cut from it keeps the banana whole.
engine::TextureRef IconPicture(int size);

}  // namespace content
