#include "content/Art.h"

#include <algorithm>
#include <cmath>

#include "content/ArtParts.h"
#include "content/FoodKinds.h"

namespace content {

using engine::Color;

namespace {

// Half the larger side of the mesh's footprint, a little less: the blob sits under the body.
float FootprintRadius(const engine::Mesh& mesh) {
    engine::Vec3 lo(1e9f), hi(-1e9f);
    for (const auto& v : mesh.vertices) {
        lo = glm::min(lo, v.position);
        hi = glm::max(hi, v.position);
    }
    return mesh.vertices.empty() ? 0.25f : 0.42f * std::max(hi.x - lo.x, hi.z - lo.z);
}

using art::Later;

Art BuildArt() {
    Art art;
    for (int i = 0; i < kFoodKindCount; ++i) {
        const auto kind = static_cast<FoodTypes>(i);
        const Color& color = FoodKindOf(kind).color;
        art.foodColors[i] = color;
        art.foods[i] = art::FoodMesh(kind, color);
        art.foodPictures[i] = Later(std::string("picture/") + FoodTypeName(kind), art::kFoodPictureSize,
                                    art::kFoodPictureSize, [kind, color] { return art::FoodPicture(kind, color); });
        art.wishPictures[i] = Later(std::string("picture/wish/") + FoodTypeName(kind), art::kWishPictureSize,
                                    art::kWishPictureSize, [kind, color] { return art::FoodPicture(kind, color, art::kWishPictureSize); });
        art.foodShadowRadius[i] = FootprintRadius(*art.foods[i]);
    }
    art.anyFoodPicture = Later("picture/wish/any", art::kWishPictureSize, art::kWishPictureSize,
                               [] { return art::AnyFoodPicture(art::kWishPictureSize); });
    art.shelf = art::ShelfMesh(art.shelfColor);
    art.lockedShelf = art::LockedShelfMesh(art.lockHeight);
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

namespace art {

std::vector<std::weak_ptr<const engine::Texture>>& Painted() {
    static std::vector<std::weak_ptr<const engine::Texture>> pictures;
    return pictures;
}

engine::TextureRef Later(const std::string& name, int width, int height, std::function<engine::TextureRef()> paint) {
    auto texture = std::make_shared<engine::Texture>();
    texture->name = name;
    texture->width = width;
    texture->height = height;
    texture->painter = [paint = std::move(paint)](std::vector<std::uint8_t>& rgba) { rgba = paint()->Pixels(); };
    Painted().push_back(texture);
    return texture;
}

}  // namespace art

std::vector<engine::TextureRef> PaintedPictures() {
    std::vector<engine::TextureRef> pictures;
    for (const auto& picture : art::Painted())
        if (engine::TextureRef alive = picture.lock()) pictures.push_back(std::move(alive));
    return pictures;
}

namespace art {

}  // namespace art

const Art& MarketArt() {
    static const Art art = BuildArt();
    return art;
}

engine::TextureRef IconPicture(int size) { return art::IconPicture(size, FoodColor(FoodTypes::Banana)); }

const Color& FoodColor(FoodTypes kind) {
    static const Color none{1, 1, 1, 1};
    return kind == FoodTypes::Empty ? none : FoodKindOf(kind).color;
}

}  // namespace content
