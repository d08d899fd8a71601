#pragma once
// The gallery: every model of the market on one floor, to look at them together under the
// market's camera and light. The foods stand side by side in the order they unlock, each with its
// name; a customer walks in place, a cloud puffs again and again, a coin spins; a shelf with foods
// on it, a lock, the checkout with its cashier and a market stall stand behind them.

#include "engine/Component.h"
#include "engine/Resources.h"

namespace engine {
class World;
}  // namespace engine

namespace content {

// Registers the scene "gallery" (and the templates it copies) and returns its build index.
int RegisterGallery(engine::World& world);

// Turns its node about y, `degreesPerSecond` fast (the gallery's coin).
class Spinner : public engine::Component {
public:
    float degreesPerSecond = 120.0f;

protected:
    void Update() override;
};

// Copies a template at its node every `interval` seconds (the gallery's cloud).
class Repeater : public engine::Component {
public:
    engine::TemplateRef templ;
    float interval = 1.2f;

protected:
    void Update() override;

private:
    float wait_ = 0.0f;
};

}  // namespace content
