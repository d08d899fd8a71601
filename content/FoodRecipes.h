#pragma once
// The recipes of the food kinds, each kind's model (ArtFoods.cpp) and picture (ArtPictures.cpp)
// under the kind's own name. The kinds' table (FoodKinds.cpp) picks them by name.

#include "engine/Math.h"

namespace content {

class MeshBuilder;
namespace paint {
class Picture;
}

namespace art {

void Aubergine(MeshBuilder& b, const engine::Color& body);
void Apple(MeshBuilder& b, const engine::Color& body);
void Pear(MeshBuilder& b, const engine::Color& body);
void Banana(MeshBuilder& b, const engine::Color& body);
void Carrot(MeshBuilder& b, const engine::Color& body);
void Corn(MeshBuilder& b, const engine::Color& body);
void Grape(MeshBuilder& b, const engine::Color& body);
void Leek(MeshBuilder& b, const engine::Color& body);
void PineApple(MeshBuilder& b, const engine::Color& body);
void Pumpkin(MeshBuilder& b, const engine::Color& body);
void WaterMelon(MeshBuilder& b, const engine::Color& body);

void Aubergine(paint::Picture& p, const engine::Color& body);
void Apple(paint::Picture& p, const engine::Color& body);
void Pear(paint::Picture& p, const engine::Color& body);
void Banana(paint::Picture& p, const engine::Color& body);
void Carrot(paint::Picture& p, const engine::Color& body);
void Corn(paint::Picture& p, const engine::Color& body);
void Grape(paint::Picture& p, const engine::Color& body);
void Leek(paint::Picture& p, const engine::Color& body);
void PineApple(paint::Picture& p, const engine::Color& body);
void Pumpkin(paint::Picture& p, const engine::Color& body);
void WaterMelon(paint::Picture& p, const engine::Color& body);

}  // namespace art
}  // namespace content
