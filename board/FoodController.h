#pragma once
// A food on the board. Its kind and prices come from its template; myPlatform and myPoint say where
// it sits. A food in a customer's basket turns to face the camera every frame.

#include "board/FoodTypes.h"
#include "engine/Camera.h"
#include "engine/Component.h"
#include "engine/Object.h"

class PlatformController;
class Point;

class FoodController : public engine::Component {
public:
    engine::Handle<PlatformController> myPlatform;
    engine::Handle<Point> myPoint;
    FoodTypes myType = FoodTypes::Empty;
    int myPrice = 0;
    int myCurrentPrice = 0;
    bool canLookAt = false;

    // The mesh highlight of the food.
    void SetHighlight(bool on);
    bool Highlighted() const;

protected:
    void Start() override;
    void Update() override;

private:
    engine::Handle<engine::Camera> mainCamera;
};

// A marker for the boards of the older single-run mover; nothing reads it.
class FoodHolder : public engine::Component {
public:
    FoodTypes foodType = FoodTypes::Empty;
};
