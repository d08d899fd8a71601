#pragma once
// The market is played upright. On a phone held sideways its upright column would be too narrow
// to read (the shelves a finger wide, the prices a few pixels high), so a card covers the screen
// asking the player to turn the phone, and the game stands still until it is upright again: no
// game time passes, and the card takes every tap.

#include "engine/Component.h"
#include "engine/Node.h"
#include "engine/Object.h"

namespace engine {
class World;
}  // namespace engine

class UprightCard : public engine::Component {
public:
    engine::Handle<engine::Node> card;  // full-screen, with its own tap-taking shade
    float minimumWidth = 360.0f;       // points: the narrowest upright column still played

    // The upright column is at most three quarters as wide as it is high.
    static constexpr float kColumnAspect = 0.75f;
    // Whether the screen is held sideways with too narrow an upright column.
    static bool Needed(const engine::World& world, float minimumWidth);
    bool Shown() const { return shown_; }

protected:
    void Start() override { Check(); }
    void Update() override { Check(); }
    void OnDestroy() override;

private:
    void Check();
    bool shown_ = false;
};
