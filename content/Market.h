#pragma once
// The market scene: the managers in the game's start-up order, the shelves with their slots and
// locks, the board controller and the deal, the interface, and the places later systems plug into
// (the customers' paths, the checkout desk). Built from the tuning table.

#include "content/Tuning.h"

namespace engine {
class World;
}  // namespace engine

namespace content {

// Registers the market's scene and templates in the world and loads the scene.
void InstallMarket(engine::World& world);
// Registers the market with a given tuning (tests use their own) without loading it.
int RegisterMarket(engine::World& world, Tuning tuning);

}  // namespace content
