#pragma once
// A customer's basket, as the board sees it when the player hands a run over: points that take one
// food each, the kind on top, and what the customer does as it fills. The customer implements it,
// so the board hands foods over without naming the customer's classes.

#include <vector>

#include "board/FoodTypes.h"
#include "engine/Component.h"
#include "engine/Node.h"
#include "engine/Object.h"

class PlatformController;

class Basket : public engine::Component {
public:
    // The basket points, in the basket's order; a point holds at most one food, as its child.
    virtual const std::vector<engine::Handle<engine::Node>>& BasketPoints() const = 0;
    // The kind of the food in the last filled point, Empty when the basket is empty.
    virtual FoodTypes GetTopFoodType() const = 0;
    // Whether a tap reaches the customer (its tap collider).
    virtual void SetTappable(bool tappable) = 0;
    // Whether it takes foods now: off from a hand-over's start until its foods have landed.
    virtual bool Tappable() const = 0;
    // The customer takes its first foods: it is no longer among those who have none.
    virtual void LeaveAvailableCustomers() = 0;
    // The walk animation ends.
    virtual void Stop() = 0;
    // A food has landed and `filled` points now hold one: the fill bar, and from ten points on the
    // basket's widening.
    virtual void ShowFilled(int filled) = 0;
    // The basket is full of foods of price `price`: the customer walks to the checkout and pays;
    // its replacement is started on `source`, the platform that filled it.
    virtual void Served(int price, PlatformController& source) = 0;
};
