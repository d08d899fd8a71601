#pragma once
// A platform (a market shelf): a column of slots, bottom first, that holds foods in an unbroken run
// from the bottom slot up. A platform may be locked; it is then bought with coins before it takes
// part in play, and until it is offered for sale it is not shown at all. The lock state is kept in
// the store under the platform's two family keys (state/StoreKeys.h).

#include <vector>

#include "board/FoodController.h"
#include "board/FoodTypes.h"
#include "board/Point.h"
#include "engine/Component.h"
#include "engine/Graphics.h"
#include "engine/Node.h"
#include "engine/Object.h"
#include "engine/Tween.h"

class Basket;

class PlatformController : public engine::Component {
public:
    std::vector<engine::Handle<engine::Node>> pointList;  // bottom first; filled before the first frame
    std::vector<engine::Handle<FoodController>> foods;    // made by the start-up fill
    std::vector<engine::Handle<engine::Node>> selectedFoods;  // the selection, top food first
    FoodTypes myType = FoodTypes::Empty;
    int platformFoodCount = 0;
    engine::Handle<engine::Node> foodHolder;  // the older single-run mover keeps foods here
    bool isLocked = false;
    bool isOpened = false;
    engine::Handle<engine::Node> platformModel;
    engine::Handle<engine::Node> lockModel;
    engine::Handle<engine::MeshRenderer> shelfRenderer;  // the shelf's mesh, whose hue pulses; set by the builder
    bool canCollect = false;
    int platformID = 0;

    void GetThePlatformInfo();
    // The start-up fill: a run of one drawn kind into the lowest free slots.
    void CreateFood();
    FoodTypes GetTopFoodType() const;
    Point* GetAvailablePoint() const;
    int GetAvailablePointCount() const;
    bool IsEmpty() const;
    bool CanPickUpFood() const;

    // Handing the selection to a customer: the first hand-over takes the customer off the list of
    // those who have none yet; a basket takes any kind while empty, then only the kind on its top.
    void MoveFoodToCustomer(Basket& customer);
    void MoveFoodsToBasket(Basket& customer);
    engine::Node* GetEmptyBasketPointTransform(const Basket& customer) const;
    int BasketEmptyPointCount(const Basket& customer) const;
    int UpdateFillAmountOfBasket(const Basket& customer) const;

    // The selection highlight.
    void HighlightFoods(FoodTypes selectedFoodType);
    void ResetHighlights();
    // The pulse of a platform full of one kind.
    void PlatformHighlightOn();
    void PlatformHighlightOff();
    bool Pulsing() const { return sequence.IsActive(); }

    // Slot i (bottom first), or null.
    Point* SlotAt(std::size_t index) const;
    std::size_t SlotCount() const { return pointList.size(); }

    static constexpr const char* kHueProperty = "_Hue_Ofset";
    static constexpr float kHueAtRest = 0.84f;

protected:
    void Awake() override;
    void Start() override;

private:
    engine::Material* PulseMaterial() const;
    [[maybe_unused]] int foodPrice = 0;  // kept from the shelf data; nothing reads it
    engine::Tween sequence;
};
