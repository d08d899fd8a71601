#include "content/Art.h"

#include "content/MeshBuilder.h"

namespace content {

using engine::Color;
using engine::Vec3;

namespace {

// The colours of the kinds, picked to stay apart also for players who cannot tell red from green:
// they differ in lightness as well as in hue, and every kind has its own shape.
const Color kFoodColors[kFoodKindCount] = {
    {0.36f, 0.16f, 0.46f, 1},  // Aubergine: dark purple
    {0.86f, 0.12f, 0.12f, 1},  // Apple: red
    {0.62f, 0.82f, 0.20f, 1},  // Pear: light green
    {0.98f, 0.86f, 0.22f, 1},  // Banana: yellow
    {0.98f, 0.50f, 0.08f, 1},  // Carrot: orange
    {0.99f, 0.93f, 0.55f, 1},  // Corn: pale yellow
    {0.50f, 0.26f, 0.64f, 1},  // Grape: violet
    {0.30f, 0.62f, 0.28f, 1},  // Leek: green
    {0.80f, 0.62f, 0.18f, 1},  // PineApple: golden brown
    {0.92f, 0.42f, 0.10f, 1},  // Pumpkin: deep orange
    {0.16f, 0.48f, 0.20f, 1},  // WaterMelon: dark green
};

engine::MeshRef FoodMesh(FoodTypes kind) {
    const Color c = kFoodColors[static_cast<int>(kind)];
    MeshBuilder b(std::string(FoodTypeName(kind)));
    b.Ellipsoid(MeshBuilder::At({0, 0.22f, 0}, {0.44f, 0.44f, 0.44f}), c);
    return b.Build();
}

Art BuildArt() {
    Art art;
    for (int i = 0; i < kFoodKindCount; ++i) {
        art.foodColors[i] = kFoodColors[i];
        art.foods[i] = FoodMesh(static_cast<FoodTypes>(i));
    }
    MeshBuilder shelf("shelf");
    shelf.Box(MeshBuilder::At({0, 0.25f, 0}, {1.0f, 0.5f, 1.0f}), art.shelfColor);
    art.shelf = shelf.Build();
    MeshBuilder padlock("padlock");
    padlock.Box(MeshBuilder::At({0, 0, 0}, {0.5f, 0.4f, 0.2f}), {0.85f, 0.7f, 0.2f, 1});
    art.padlock = padlock.Build();
    MeshBuilder cloud("cloud");
    cloud.Ellipsoid(MeshBuilder::At({0, 0, 0}, {0.6f, 0.45f, 0.6f}), {1, 1, 1, 1});
    art.cloud = cloud.Build();
    MeshBuilder floor("floor");
    floor.Quad(MeshBuilder::At({0, 0, 0}, {40, 1, 60}), {0.86f, 0.78f, 0.62f, 1});
    art.floor = floor.Build();
    return art;
}

}  // namespace

const Art& MarketArt() {
    static const Art art = BuildArt();
    return art;
}

const Color& FoodColor(FoodTypes kind) {
    static const Color none{1, 1, 1, 1};
    const int i = static_cast<int>(kind);
    return i >= 0 && i < kFoodKindCount ? kFoodColors[i] : none;
}

}  // namespace content
