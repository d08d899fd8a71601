#pragma once
// What the runner needs to know of the game it drives.

#include <optional>
#include <string>
#include <vector>

#include "apps/automation/Json.h"
#include "engine/World.h"

namespace automation {

class GameAdapter {
public:
    virtual ~GameAdapter() = default;
    // Registers the game's scenes and templates in a fresh world and loads the first scene.
    virtual void Install(engine::World& world) = 0;
    // The screen point of a target such as "platform:3" or "button:deal" (kind "platform", argument
    // "3"); on failure, why.
    virtual std::optional<engine::Vec2> TargetPoint(engine::World& world, const std::string& kind,
                                                    const std::string& argument, std::string& error) = 0;
    // Writes the game's own fields of the state object (the writer is inside the object).
    virtual void WriteState(engine::World& world, JsonWriter& json) = 0;
    // The in-game restart action.
    virtual void Restart(engine::World& world) = 0;
    // The names of the keyboard keys the game reacts to (none unless the game says).
    virtual std::vector<std::string> KeyNames() const { return {}; }
};

}  // namespace automation
