#pragma once
// What the runner needs to know of the game it drives.

#include <optional>
#include <string>
#include <vector>

#include "apps/automation/Json.h"
#include "engine/Math.h"
#include "engine/Ui.h"

namespace engine {
class World;
}  // namespace engine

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
    // Where a target shows: the point a tap presses, the rectangle that takes its taps (the
    // projection of its collider, or the control's rectangle), in pixels from the bottom-left, and
    // how tall its caption's capitals show, where it has one. A game that says nothing more than
    // the point gives a rectangle of no size there.
    struct Area {
        engine::Vec2 point{0.0f};
        engine::Rect rect;
        std::optional<float> captionHeight;
    };
    virtual std::optional<Area> TargetArea(engine::World& world, const std::string& kind, const std::string& argument,
                                           std::string& error) {
        const auto point = TargetPoint(world, kind, argument, error);
        if (!point) return std::nullopt;
        return Area{*point, engine::Rect{*point, *point}, std::nullopt};
    }
    // Writes the game's own fields of the state object (the writer is inside the object).
    virtual void WriteState(engine::World& world, JsonWriter& json) = 0;
    // The in-game restart action.
    virtual void Restart(engine::World& world) = 0;
    // The names of the keyboard keys the game reacts to (none unless the game says).
    virtual std::vector<std::string> KeyNames() const { return {}; }
};

}  // namespace automation
