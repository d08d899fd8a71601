#pragma once
// The builders behind MarketArt, one a model or picture, split by theme: the foods, the market
// furniture, the pictures. Each returns a fresh mesh or texture; MarketArt builds them once.

#include <functional>
#include <string>

#include "board/FoodTypes.h"
#include "content/MeshBuilder.h"
#include "engine/Graphics.h"

namespace content::art {

// A picture painted when its pixels are first wanted, `width` x `height` like the one `paint`
// makes: the game starts without painting what it does not show yet.
engine::TextureRef Later(const std::string& name, int width, int height, std::function<engine::TextureRef()> paint);

// Colours the models share.
inline const engine::Color kLeafGreen{0.30f, 0.60f, 0.20f, 1.0f};
inline const engine::Color kDarkLeaf{0.17f, 0.42f, 0.16f, 1.0f};
inline const engine::Color kStemBrown{0.42f, 0.27f, 0.13f, 1.0f};
inline const engine::Color kWood{0.72f, 0.50f, 0.30f, 1.0f};
inline const engine::Color kDarkWood{0.50f, 0.33f, 0.19f, 1.0f};
inline const engine::Color kGold{0.98f, 0.78f, 0.22f, 1.0f};

// A colour made lighter or darker (k above or below 1), its opacity kept.
inline engine::Color Scaled(const engine::Color& c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

// A food of the kind, standing on y = 0 with its middle over the origin, its body in `body`.
engine::MeshRef FoodMesh(FoodTypes kind, const engine::Color& body);
// The food's picture for the interface, kFoodPictureSize square.
inline constexpr int kFoodPictureSize = 128;
engine::TextureRef FoodPicture(FoodTypes kind, const engine::Color& body, int size = kFoodPictureSize);
// The small pictures of a customer's wish: few pixels, so that showing one for the first time
// sends the GPU little.
inline constexpr int kWishPictureSize = 48;
// Three small foods together, `size` square: any kind will do.
engine::TextureRef AnyFoodPicture(int size);
// The game's icon, `size` pixels square, with a banana in `banana`.
engine::TextureRef IconPicture(int size, const engine::Color& banana);

// Contact shadows, baked with the furniture where it meets the floor: darkest under the piece and
// fading out around it over `fade`. A round one of `radius` under a pot, a barrel or a post, and a
// rectangle of `size` (its x and z) with rounded corners under a box, a table or a counter; both
// lie on y = 0 of `at`.
inline constexpr float kContactShadowOpacity = 0.45f;
void RoundContactShadow(MeshBuilder& builder, const engine::Mat4& at, float radius, float fade = 0.2f);
void BoxContactShadow(MeshBuilder& builder, const engine::Mat4& at, engine::Vec2 size, float corner = 0.06f,
                      float fade = 0.25f);

// Towards the market's camera, which looks at everything from one fixed turn: the furniture that
// stands still leaves out what is turned away from it (MeshBuilder::SeenFrom).
engine::Vec3 TowardsMarketCamera();

// The market table in the unit box the scene scales (x and z -0.5..0.5, y 0..0.5), drawn for the
// scene's usual shelf of 1.05 x 0.55 x 4.76.
engine::MeshRef ShelfMesh(const engine::Color& wood);
// The covered table a locked shelf shows, in the lock's space, its floor `floorBelow` under the
// lock; its cover's top kLockedCoverTop over the floor.
inline constexpr float kLockedCoverTop = 0.62f;
engine::MeshRef LockedShelfMesh(float floorBelow);
engine::MeshRef PadlockMesh();
// 256 x 256.
engine::TextureRef PriceSignPicture();
engine::MeshRef CloudMesh();
engine::MeshRef FloorMesh();
engine::MeshRef StallMesh();
// The checkout counter, its top at y = 0 and its feet at y = -0.9.
engine::MeshRef DeskMesh();
engine::MeshRef CoinMesh();
// 128 x 128.
engine::TextureRef CoinPicture();

}  // namespace content::art
