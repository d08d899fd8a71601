#pragma once
// The level layouts: ten dressings of the market around the shelves. Each is a template under
// "levels/level-1" .. "levels/level-10" whose copy is a root node with the decoration as one merged
// mesh: stalls in the level's colours behind the customers' lane, and crates, barrels, sacks,
// plants, lamps and strings of flags along the sides. Decoration only: nothing can be tapped, and
// nothing stands on the shelves' rows, the customers' lane or the checkout.

#include <string>
#include <vector>

#include "engine/Math.h"

namespace engine {
class World;
}  // namespace engine

namespace content {

inline constexpr int kLevelLayoutCount = 10;

std::string LevelLayoutPath(int level);  // "levels/level-<level>"
void RegisterLevels(engine::World& world);
// Makes the next piece of a layout's decoration ahead of its first copy (a start that spreads its
// work); true once it is all made. The first copy makes whatever is left.
bool PrepareLevelLayout(int level);

// The ground kept clear of decoration, in world x and z: the shelves and their locks with a margin,
// the customers' lane and the checkout.
struct ClearArea {
    engine::Vec2 min;
    engine::Vec2 max;
};
const std::vector<ClearArea>& LevelClearAreas();

}  // namespace content
