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

// The art in the making, a piece of a task's worth at a time where the start spreads its work
// (MakeMarketArtPiece): a food kind a piece, then the market's furniture. The pieces always come
// in this order, so the art is the same to the last bit however it was spread.
struct ArtInMaking {
    static constexpr int kPieces = kFoodKindCount + 4;
    Art art;
    int made = 0;  // pieces

    void MakePiece() {
        const int piece = made++;
        if (piece < kFoodKindCount) {
            const auto kind = static_cast<FoodTypes>(piece);
            const Color& color = FoodKindOf(kind).color;
            art.foodColors[piece] = color;
            art.foods[piece] = art::FoodMesh(kind, color);
            art.foodPictures[piece] = Later(std::string("picture/") + FoodTypeName(kind), art::kFoodPictureSize,
                                            art::kFoodPictureSize, [kind, color] { return art::FoodPicture(kind, color); });
            art.wishPictures[piece] = Later(std::string("picture/wish/") + FoodTypeName(kind), art::kWishPictureSize,
                                            art::kWishPictureSize, [kind, color] { return art::FoodPicture(kind, color, art::kWishPictureSize); });
            art.foodShadowRadius[piece] = FootprintRadius(*art.foods[piece]);
        } else if (piece == kFoodKindCount) {
            art.anyFoodPicture = Later("picture/wish/any", art::kWishPictureSize, art::kWishPictureSize,
                                       [] { return art::AnyFoodPicture(art::kWishPictureSize); });
            art.shelf = art::ShelfMesh(art.shelfColor);
            art.lockedShelf = art::LockedShelfMesh(art.lockHeight);
        } else if (piece == kFoodKindCount + 1) {
            art.padlock = art::PadlockMesh();
            art.priceSign = Later("picture/priceSign", 256, 256, [] { return art::PriceSignPicture(); });
            art.cloud = art::CloudMesh();
            art.floor = art::FloorMesh();
        } else if (piece == kFoodKindCount + 2) {
            art.stall = art::StallMesh();
        } else {
            art.desk = art::DeskMesh();
            art.coin = art::CoinMesh();
            art.coinPicture = Later("picture/coin", 128, 128, [] { return art::CoinPicture(); });
        }
    }
    bool Done() const { return made == kPieces; }
};

ArtInMaking& Making() {
    static ArtInMaking making;
    return making;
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

const Art& MarketArt() {
    ArtInMaking& making = Making();
    while (!making.Done()) making.MakePiece();
    return making.art;
}

bool MakeMarketArtPiece() {
    ArtInMaking& making = Making();
    if (!making.Done()) making.MakePiece();
    return making.Done();
}

engine::TextureRef IconPicture(int size) { return art::IconPicture(size, FoodColor(FoodTypes::Banana)); }

const Color& FoodColor(FoodTypes kind) {
    static const Color none{1, 1, 1, 1};
    return kind == FoodTypes::Empty ? none : FoodKindOf(kind).color;
}

}  // namespace content
