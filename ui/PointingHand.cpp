#include "ui/PointingHand.h"

#include "board/FoodManager2.h"
#include "board/PlatformController.h"
#include "customers/CustomerController.h"
#include "customers/CustomerMove.h"
#include "engine/World.h"

using engine::Node;
using engine::Vec2;

namespace {

int FoodCount(const PlatformController& platform) {
    return static_cast<int>(platform.SlotCount()) - platform.GetAvailablePointCount();
}

bool Open(const PlatformController& platform) {
    return platform.platformModel && platform.platformModel->ActiveInHierarchy();
}

PlatformController* ShelfFor(PointingHand::Aim aim) {
    FoodManager2* board = FoodManager2::Instance();
    if (!board) return nullptr;
    const PlatformController* selected = board->selectedPlatform.Get();
    PlatformController* best = nullptr;
    for (const auto& handle : board->platforms) {
        PlatformController* p = handle.Get();
        if (!p || !Open(*p)) continue;
        if (aim == PointingHand::Aim::AnotherShelf) {
            if (p != selected) return p;
            continue;
        }
        if (!best || FoodCount(*p) > FoodCount(*best)) best = p;
    }
    return best;
}

CustomerMove* CustomerToServe() {
    CustomerController* spawner = CustomerController::Instance();
    if (!spawner) return nullptr;
    // Customers are the spawner's children.
    const Node& holder = spawner->node();
    CustomerMove* walking = nullptr;
    CustomerMove* waiting = nullptr;
    int waitingPlace = 0;
    for (std::size_t i = 0; i < holder.ChildCount(); ++i) {
        CustomerMove* c = holder.Child(i)->GetComponent<CustomerMove>();
        if (!c || c->IsDestroyed() || !c->node().ActiveInHierarchy()) continue;
        if (c->phase == CustomerPhase::Waiting) {
            const int place = spawner->PlaceOf(c->lastPointToMove.Get());
            if (!waiting || place < waitingPlace) {
                waiting = c;
                waitingPlace = place;
            }
        } else if (!walking && (c->phase == CustomerPhase::WalkingIn || c->phase == CustomerPhase::Turning)) {
            walking = c;
        }
    }
    return waiting ? waiting : walking;
}

}  // namespace

std::optional<Vec2> PointingHand::Target() const {
    engine::World& w = world();
    switch (aim) {
        case Aim::FullestShelf:
        case Aim::AnotherShelf:
            if (PlatformController* shelf = ShelfFor(aim))
                if (Node* model = shelf->platformModel.Get()) return w.ColliderScreenPoint(*model);
            return std::nullopt;
        case Aim::Customer:
            if (CustomerMove* customer = CustomerToServe()) return w.ColliderScreenPoint(customer->node());
            return std::nullopt;
        case Aim::DealButton:
            if (FoodManager2* board = FoodManager2::Instance())
                if (engine::RectTransform* button = board->button.Get(); button && button->node().ActiveInHierarchy())
                    return w.ui.ScreenRect(*button).Center();
            return std::nullopt;
    }
    return std::nullopt;
}

void PointingHand::Follow() {
    const std::optional<Vec2> point = Target();
    if (Node* shown = picture.Get()) shown->SetActive(point.has_value());
    auto* rect = GetComponent<engine::RectTransform>();
    if (!point || !rect) return;
    const float scale = world().ui.ScaleFactor();
    rect->anchorMin = rect->anchorMax = Vec2(0.0f);
    rect->anchoredPosition = *point / (scale > 0.0f ? scale : 1.0f);
}
