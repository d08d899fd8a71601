#pragma once
// The templates the market copies at run time: one a food kind, the cloud that marks a food lost
// to an overflow, and the coin a customer pays with.

#include "board/FoodTypes.h"
#include "engine/World.h"

namespace content {

// A food: FoodController with its kind and price, the highlight, and the model as a child.
engine::TemplateRef FoodTemplate(FoodTypes kind, int price);
// A small puff that swells, fades and removes itself.
engine::TemplateRef CloudTemplate();
// A coin of the screen-space coin layer: its picture, its (empty) amount text, the pool's handle.
engine::TemplateRef CoinTemplate();

// The cloud's life.
class CloudPuff : public engine::Component {
public:
    float lifetime = 0.45f;

protected:
    void Start() override;
};

}  // namespace content
