#pragma once
// A customer: a small figure that walks in along the market's path, turns to face the shelves and
// holds out its basket. The player hands it runs of one kind; when the basket is full it walks to
// the checkout, pays in four coins and leaves, and a replacement walks in to the same place.
//
// The customer's builder hands it its parts by name: the figure (model), the basket and its mesh,
// the animator, the fill bar and the tap collider.

#include <vector>

#include "board/Basket.h"
#include "engine/Graphics.h"
#include "engine/Node.h"
#include "engine/Object.h"
#include "engine/Physics.h"
#include "engine/Ui.h"

class CustomerController;

// Where a customer is in its visit, for whoever watches (the runner's state).
enum class CustomerPhase { WalkingIn, Turning, Waiting, Served, Leaving };
const char* CustomerPhaseName(CustomerPhase phase);

class CustomerMove : public Basket {
public:
    engine::Handle<CustomerController> controller;
    FoodTypes customerFoodType = FoodTypes::Empty;
    std::vector<engine::Handle<engine::Node>> foodPoints;
    float speed = 5.0f;
    bool isWalking = false;
    engine::Handle<engine::Node> purchasingPoint;
    engine::Handle<engine::Node> model;
    engine::Handle<engine::SkinnedMeshRenderer> basketSkinnedMeshRenderer;
    engine::Handle<engine::Animator> animator;
    engine::Handle<engine::ProgressBar> bar;
    float barZ = 0.0f;
    engine::Handle<engine::Node> target;
    engine::Handle<engine::Node> lastPointToMove;
    // Parts the builder names.
    engine::Handle<engine::Node> basket;  // its children are the basket points
    engine::Handle<engine::BoxCollider> tapCollider;
    engine::Handle<engine::Node> barCanvas;  // the world canvas over the head that carries the bar
    // The wish over the bar, shown until the basket is full: how many foods the basket still
    // takes, and the picture of the kind it takes now, with each kind's picture by kind and the
    // one it shows while the basket takes any.
    engine::Handle<engine::Node> wish;
    engine::Handle<engine::Text> wishCount;
    engine::Handle<engine::Image> wishKind;
    std::vector<engine::TextureRef> kindPictures;
    engine::TextureRef anyKindPicture;
    // The face while the customer waits, and the wider smile it shows from its full basket on.
    engine::Handle<engine::Node> face;
    engine::Handle<engine::Node> payingFace;

    CustomerPhase phase = CustomerPhase::WalkingIn;

    void Walk();
    void Stop() override;
    void ExpendTheBasket(int blendValue);
    FoodTypes GetTopFoodType() const override;

    // The basket as the board hands foods into it.
    const std::vector<engine::Handle<engine::Node>>& BasketPoints() const override { return foodPoints; }
    void SetTappable(bool tappable) override;
    bool Tappable() const override;
    void LeaveAvailableCustomers() override;
    void ShowFilled(int filled) override;
    void Served(int price, PlatformController& source) override;

    // The fill bar's fixed tilt towards the camera, whatever way the customer faces.
    static constexpr float kBarTiltDegrees = 40.0f;
    // Sets the bar to that tilt: every frame, and again after every step of the customer's own
    // motions (which run after the frame's updates), so the bar is drawn at it while the customer
    // walks and turns too.
    void KeepBarTilt();

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Pay(int price, int earning);
    // The wish as the basket is now, `filled` of its points holding a food.
    void ShowWish(int filled);
    int earning_ = 0;  // the payment earned from the full basket until the checkout

};
