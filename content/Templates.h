#pragma once
// The templates the market copies at run time: one a food kind, and the cloud that marks a food
// lost to an overflow.

#include "board/FoodTypes.h"
#include "engine/World.h"

namespace content {

// A food: FoodController with its kind and price, the highlight, and the model as a child.
engine::TemplateRef FoodTemplate(FoodTypes kind, int price);
// A small puff that swells, fades and removes itself.
engine::TemplateRef CloudTemplate();

// The cloud's life.
class CloudPuff : public engine::Component {
public:
    float lifetime = 0.45f;

protected:
    void Start() override;
};

}  // namespace content
