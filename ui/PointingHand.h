#pragma once
// A tutorial hand that points at something real on the screen: a shelf, a customer or the deal
// button, wherever the camera tier and the screen's shape put it. Every frame it moves its
// rectangle (on a screen canvas, anchored at the bottom-left corner) to its target's screen point;
// with nothing to point at, its picture is hidden.

#include <optional>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Node.h"
#include "engine/Object.h"

class PointingHand : public engine::Component {
public:
    enum class Aim {
        FullestShelf,  // the open shelf with the most foods (the first of them on a tie)
        AnotherShelf,  // an open shelf other than the selected one
        Customer,      // the customer at the first waiting place, or the first one walking in
        DealButton,
    };
    Aim aim = Aim::FullestShelf;
    engine::Handle<engine::Node> picture;  // shown while there is something to point at

    // The target's screen point in pixels, if there is one.
    std::optional<engine::Vec2> Target() const;

protected:
    void Start() override { Follow(); }
    void Update() override { Follow(); }

private:
    void Follow();
};
