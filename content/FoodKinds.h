#pragma once
// The food kinds as the market shows and sells them: one row a kind, with its colour, the recipes
// of its model and of its picture, its price and its place in the order the kinds unlock. Every
// other table of the kinds (the meshes, the pictures, the templates, the deal order) is made from
// these rows.
//
// A new kind is one value in FoodTypes (board/FoodTypes.h, which numbers the kinds: a new value
// before Empty moves Empty's number, which saved games and the protocol never store), its name in
// that file's names table, and one row here, whose recipes may be new ones beside the others in
// ArtFoods.cpp and ArtPictures.cpp. The compiler refuses a table with a row missing or out of
// order, and a row without every field.
//
// Only the first kinds in the unlock order are ever shown by the new-food pop-up (the reveal ends
// with the food index FoodManager2::kLastRevealedIndex); a kind further down the order still joins
// the deals as the food bar keeps filling.

#include <vector>

#include "board/FoodTypes.h"
#include "engine/Math.h"

namespace content {

class MeshBuilder;
namespace paint {
class Picture;
}

// Draws a kind's model into the builder, or its picture into the painter, its body in `body`.
using FoodModelRecipe = void (*)(MeshBuilder& builder, const engine::Color& body);
using FoodPictureRecipe = void (*)(paint::Picture& picture, const engine::Color& body);

struct FoodKind {
    FoodTypes kind;
    engine::Color color;  // the body's colour, what a player tells the kind by with its outline
    FoodModelRecipe model;
    FoodPictureRecipe picture;
    int price;        // a food's price; a full basket pays sixteen times it
    int unlockPlace;  // 0 and 1 are dealt from the first start, k + 1 joins at food index k
};

// The row of a kind; Empty has none and gets the first row.
const FoodKind& FoodKindOf(FoodTypes kind);
// Every kind, in the order they unlock: the food templates the deals draw from.
std::vector<FoodTypes> UnlockOrder();

}  // namespace content
