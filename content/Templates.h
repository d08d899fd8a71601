#pragma once
// The templates the market copies at run time: one a food kind, the cloud that marks a food lost
// to an overflow, and the coin a customer pays with.

#include "board/FoodController.h"
#include "board/FoodTypes.h"
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Resources.h"

namespace content {

// A food: FoodController with its kind and price, the highlight, and the model as a child, which
// turns its front round to the camera once the food lies in a basket.
engine::TemplateRef FoodTemplate(FoodTypes kind, int price);
// At the kind's own price.
engine::TemplateRef FoodTemplate(FoodTypes kind);
// A small puff that swells, fades and removes itself.
engine::TemplateRef CloudTemplate();
// A coin of the screen-space coin layer: its picture, its (empty) amount text, the pool's handle.
engine::TemplateRef CoinTemplate();

// On a food's model: the models show their fronts towards -z, the camera's side of the shelves. A
// food in a basket turns its +z axis to the camera, so there the model takes a half turn about its
// upright axis and the front faces the camera again, seen the right way round.
class FrontInBasket : public engine::Component {
public:
    engine::Handle<FoodController> food;  // the food whose model this is, set by the builder

protected:
    void Update() override;

private:
    bool turned_ = false;
};

// The cloud's life.
class CloudPuff : public engine::Component {
public:
    float lifetime = 0.45f;

protected:
    void Start() override;
};

}  // namespace content
