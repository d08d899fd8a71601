#include "customers/CustomerMove.h"

#include <algorithm>

#include "board/FoodController.h"
#include "board/FoodManager2.h"
#include "customers/CoinManager.h"
#include "customers/CustomerController.h"
#include "engine/World.h"
#include "state/GameEvents.h"
#include "state/GameManager.h"

using engine::Handle;
using engine::Node;
using engine::Vec3;

const char* CustomerPhaseName(CustomerPhase phase) {
    switch (phase) {
        case CustomerPhase::WalkingIn: return "walking-in";
        case CustomerPhase::Turning: return "turning";
        case CustomerPhase::Waiting: return "waiting";
        case CustomerPhase::Served: return "served";
        case CustomerPhase::Leaving: return "leaving";
    }
    return "walking-in";
}

void CustomerMove::Start() {
    customerFoodType = FoodTypes::Empty;
    if (engine::ProgressBar* fill = bar.Get()) {
        if (fill->Value() != 0.0f) fill->SetValue(0.0f);
        barZ = fill->node().localPosition.z;
    }
    if (FoodManager2* board = FoodManager2::Instance()) target = board->endPoint;
    if (Node* figure = model.Get()) figure->SetActive(true);
    Walk();
    foodPoints.clear();
    if (Node* holder = basket.Get())
        for (std::size_t i = 0; i < holder->ChildCount(); ++i) foodPoints.emplace_back(holder->Child(i));
    ShowWish(0);
}

void CustomerMove::ShowWish(int filled) {
    if (engine::Text* count = wishCount.Get()) count->text = std::to_string(std::max(0, static_cast<int>(foodPoints.size()) - filled));
    const auto index = static_cast<std::size_t>(GetTopFoodType());
    if (engine::Image* picture = wishKind.Get()) picture->sprite = index < kindPictures.size() ? kindPictures[index] : anyKindPicture;
}

void CustomerMove::Update() {
    KeepBarTilt();
    // The bar and the wish over it show from the customer's arrival at its place: walking in
    // behind those waiting, they would pass under the interface's top row.
    if (Node* canvas = barCanvas.Get()) {
        const bool shown = phase != CustomerPhase::WalkingIn;
        if (canvas->ActiveSelf() != shown) canvas->SetActive(shown);
    }
}

void CustomerMove::OnDestroy() {
    if (earning_ == 0) return;
    if (auto* game = KestoTemplate::GameManager::instance.Get()) game->Drop(earning_);
}

void CustomerMove::KeepBarTilt() {
    // The bar keeps one tilt towards the camera whichever way the customer turns.
    if (Node* canvas = barCanvas.Get()) canvas->SetRotation(engine::FromEuler({kBarTiltDegrees, 0.0f, 0.0f}));
}

void CustomerMove::Walk() {
    isWalking = true;
    if (engine::Animator* a = animator.Get()) a->SetBool("Walk", true);
}

void CustomerMove::Stop() {
    isWalking = false;
    if (engine::Animator* a = animator.Get()) a->SetBool("Walk", false);
}

void CustomerMove::ExpendTheBasket(int blendValue) {
    const float value = static_cast<float>(blendValue) * 3.125f / 50.0f;
    if (engine::ProgressBar* fill = bar.Get())
        if (fill->Value() != value) fill->SetValue(value);
}

FoodTypes CustomerMove::GetTopFoodType() const {
    for (std::size_t i = foodPoints.size(); i-- > 0;) {
        Node* point = foodPoints[i].Get();
        if (!point || point->ChildCount() == 0) continue;
        const auto* food = point->Child(0)->GetComponent<FoodController>();
        return food ? food->myType : FoodTypes::Empty;
    }
    return FoodTypes::Empty;
}

void CustomerMove::SetTappable(bool tappable) {
    if (engine::BoxCollider* collider = tapCollider.Get()) collider->enabled = tappable;
}

bool CustomerMove::Tappable() const {
    const engine::BoxCollider* collider = tapCollider.Get();
    return collider && collider->enabled;
}

void CustomerMove::LeaveAvailableCustomers() {
    if (CustomerController* spawner = controller.Get())
        std::erase_if(spawner->availableCustomers, [this](const Handle<CustomerMove>& c) { return !c || c.Get() == this; });
}

void CustomerMove::ShowFilled(int filled) {
    ExpendTheBasket(filled);
    ShowWish(filled);
    if (filled < 10) return;  // below ten points the basket keeps its shape
    engine::SkinnedMeshRenderer* mesh = basketSkinnedMeshRenderer.Get();
    if (!mesh) return;
    Handle<engine::SkinnedMeshRenderer> handle(mesh);
    world()
        .tweens
        .To(
            mesh->Id(), [handle] { return handle ? handle->GetBlendShapeWeight(0) : 0.0f; },
            [handle](float w) {
                if (handle) handle->SetBlendShapeWeight(0, w);
            },
            static_cast<float>(filled) * 3.125f, 0.2f)
        .SetEase(engine::Ease::Linear);
}

void CustomerMove::Served(int price, PlatformController& source) {
    phase = CustomerPhase::Served;
    SetTappable(false);
    // Nothing more wanted, and a wide smile all the way to the checkout and out.
    if (Node* shown = wish.Get()) shown->SetActive(false);
    if (Node* waiting = face.Get()) waiting->SetActive(false);
    if (Node* paying = payingFace.Get()) paying->SetActive(true);
    // The payment is earned now: whatever ends the game before its coins land adds it at once.
    auto* game = KestoTemplate::GameManager::instance.Get();
    const int earning = game ? game->Earn(16 * price) : 0;
    earning_ = earning;
    GameEvents::Raise(GameEvent::Served, 16 * price);
    std::vector<Vec3> path{node().Position()};
    if (Node* checkout = purchasingPoint.Get()) path.push_back(checkout->Position());
    isWalking = false;
    float pause = 0.0f;
    float walk = 0.0f;
    if (CustomerController* spawner = controller.Get()) {
        world().routines.Start(&source, spawner->CreateCustomer(lastPointToMove, 1.0f));
        pause = spawner->checkoutPause;
        walk = spawner->checkoutWalk;
    }
    Handle<CustomerMove> self(this);
    world()
        .tweens.Path(node(), path, walk, 10, 0.001f)
        .SetDelay(pause)
        .OnUpdate([self] {
            if (self) self->KeepBarTilt();
        })
        .OnComplete([self, price, earning] {
            if (self) self->Pay(price, earning);
        });
}

void CustomerMove::Pay(int price, int earning) {
    std::vector<Vec3> exit{node().Position()};
    if (CustomerController* spawner = controller.Get())
        for (const auto& point : spawner->exitPointList)
            if (point) exit.push_back(point->Position());
    auto* game = KestoTemplate::GameManager::instance.Get();
    FoodManager2* board = FoodManager2::Instance();
    CoinManager* coins = CoinManager::Instance.Get();
    Node* desk = board ? board->customerCase.Get() : nullptr;
    for (int i = 0; i < 4; ++i) {
        const bool sent = coins && desk && coins->Setup(*desk, 0.1f * static_cast<float>(i), 4 * price, earning);
        if (!sent && game) game->Forgo(earning, 4 * price);  // no coin, no money from it
    }
    if (Node* cashier = game ? game->female.Get() : nullptr) {
        Handle<Node> hop(cashier);
        world().tweens.MoveY(*cashier, 5.0f, 0.2f).OnComplete([hop] {
            if (Node* c = hop.Get()) c->world().tweens.MoveY(*c, 3.8f, 0.2f);
        });
    }
    {
        // The payment's sound steps both progress bars, unless a settle already has for this customer.
        const KestoTemplate::GameManager::Checkout checkout(game, earning);
        GameEvents::Raise(GameEvent::Paid, 16 * price);
    }
    earning_ = 0;
    phase = CustomerPhase::Leaving;
    Handle<Node> self(&node());
    Handle<CustomerMove> customer(this);
    world()
        .tweens.Path(node(), exit, 0.75f, 10, 0.001f)
        .SetDelay(0.2f)
        .OnUpdate([customer] {
            if (customer) customer->KeepBarTilt();
        })
        .OnComplete([self] {
            if (Node* n = self.Get()) n->world().Destroy(n);
        });
}
