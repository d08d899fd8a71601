#pragma once
// A slot of a platform. Its node is a direct child of the platform's node, tagged "Point"; a food in
// the slot is a child of the slot's node. At rest hasFood, currentFood and the node's child agree;
// every operation that puts a food in or takes one out changes all three together.

#include "engine/Component.h"
#include "engine/Node.h"
#include "engine/Object.h"

class Point : public engine::Component {
public:
    bool hasFood = false;
    engine::Handle<engine::Node> currentFood;

    // The food below this slot's node, or null (the child view of the slot).
    engine::Node* FoodNode() const { return node().ChildCount() > 0 ? node().Child(0) : nullptr; }
    void Put(engine::Node& food) {
        hasFood = true;
        currentFood = &food;
    }
    void Clear() {
        hasFood = false;
        currentFood.Reset();
    }
};
