#include "content/Art.h"

#include <algorithm>
#include <cmath>

#include "content/ArtParts.h"

namespace content {

using engine::Color;

namespace {

// The colours of the kinds, picked to stay apart also for players who cannot tell red from green:
// they differ in lightness as well as in hue, and every kind has its own shape.
const Color kFoodColors[kFoodKindCount] = {
    {0.36f, 0.16f, 0.46f, 1},  // Aubergine: dark purple
    {0.86f, 0.12f, 0.12f, 1},  // Apple: red
    {0.62f, 0.82f, 0.20f, 1},  // Pear: light green
    {0.98f, 0.86f, 0.22f, 1},  // Banana: yellow
    {1.00f, 0.56f, 0.10f, 1},  // Carrot: orange
    {0.99f, 0.93f, 0.55f, 1},  // Corn: pale yellow
    {0.50f, 0.26f, 0.64f, 1},  // Grape: violet
    {0.30f, 0.62f, 0.28f, 1},  // Leek: green
    {0.76f, 0.55f, 0.16f, 1},  // PineApple: golden brown
    {0.90f, 0.36f, 0.08f, 1},  // Pumpkin: deep orange
    {0.16f, 0.48f, 0.20f, 1},  // WaterMelon: dark green
};

// Half the larger side of the mesh's footprint, a little less: the blob sits under the body.
float FootprintRadius(const engine::Mesh& mesh) {
    engine::Vec3 lo(1e9f), hi(-1e9f);
    for (const auto& v : mesh.vertices) {
        lo = glm::min(lo, v.position);
        hi = glm::max(hi, v.position);
    }
    return mesh.vertices.empty() ? 0.25f : 0.42f * std::max(hi.x - lo.x, hi.z - lo.z);
}

// A picture painted when its pixels are first wanted, `width` x `height` like the one `paint` makes.
engine::TextureRef Later(const std::string& name, int width, int height, std::function<engine::TextureRef()> paint) {
    auto texture = std::make_shared<engine::Texture>();
    texture->name = name;
    texture->width = width;
    texture->height = height;
    texture->painter = [paint = std::move(paint)](std::vector<std::uint8_t>& rgba) { rgba = paint()->Pixels(); };
    return texture;
}

Art BuildArt() {
    Art art;
    for (int i = 0; i < kFoodKindCount; ++i) {
        const auto kind = static_cast<FoodTypes>(i);
        art.foodColors[i] = kFoodColors[i];
        art.foods[i] = art::FoodMesh(kind, kFoodColors[i]);
        art.foodPictures[i] = Later(std::string("picture/") + FoodTypeName(kind), art::kFoodPictureSize,
                                    art::kFoodPictureSize, [kind, i] { return art::FoodPicture(kind, kFoodColors[i]); });
        art.foodShadowRadius[i] = FootprintRadius(*art.foods[i]);
    }
    art.shelf = art::ShelfMesh(art.shelfColor);
    art.lockedShelf = art::LockedShelfMesh();
    art.padlock = art::PadlockMesh();
    art.priceSign = Later("picture/priceSign", 256, 256, [] { return art::PriceSignPicture(); });
    art.cloud = art::CloudMesh();
    art.floor = art::FloorMesh();
    art.stall = art::StallMesh();
    art.desk = art::DeskMesh();
    art.coin = art::CoinMesh();
    art.coinPicture = Later("picture/coin", 128, 128, [] { return art::CoinPicture(); });
    return art;
}

}  // namespace

const Art& MarketArt() {
    static const Art art = BuildArt();
    return art;
}

engine::TextureRef IconPicture(int size) { return art::IconPicture(size, FoodColor(FoodTypes::Banana)); }

const Color& FoodColor(FoodTypes kind) {
    static const Color none{1, 1, 1, 1};
    const int i = static_cast<int>(kind);
    return i >= 0 && i < kFoodKindCount ? kFoodColors[i] : none;
}

}  // namespace content
