#include "board/FoodManager.h"

#include <algorithm>
#include <cstdio>

#include "board/FoodController.h"
#include "board/PlatformController.h"
#include "engine/World.h"

using engine::Node;

namespace {

FoodTypes KindOf(const Node* food) {
    const auto* controller = food ? food->GetComponent<FoodController>() : nullptr;
    return controller ? controller->myType : FoodTypes::Empty;
}

Node* LastChild(const Node* holder) {
    return holder && holder->ChildCount() > 0 ? holder->Child(holder->ChildCount() - 1) : nullptr;
}

void SetHighlight(Node* food, bool on) {
    if (auto* controller = food ? food->GetComponent<FoodController>() : nullptr) controller->SetHighlight(on);
}

}  // namespace

void FoodManager::Start() {
    ResetDatas(firstPlatform.Get());
    canMakeMove = true;
}

void FoodManager::Update() {
    if (!world().input.PointerWentDown() || !canMakeMove) return;
    engine::Camera* camera = world().MainCamera();
    if (!camera) return;
    const auto hit = world().physics.Raycast(camera->ScreenPointToRay(world().input.PointerPosition()));
    if (!hit || !hit->node->Parent()) return;
    auto* platform = hit->node->Parent()->GetComponent<PlatformController>();
    if (!platform) return;  // a locked platform counts like an open one here
    if (!firstPlatform) {
        SelectFood(*platform);
    } else if (!lastPlatform && platform != firstPlatform.Get()) {
        MoveFoodToNextPlatform(*platform);
        Wait(0.03f);
    } else {
        lastPlatform = platform;
        if (platform == firstPlatform.Get()) {
            ResetDatas(firstPlatform.Get());
            selectedFoodList.clear();
        }
    }
}

void FoodManager::SelectFood(PlatformController& platform) {
    Node* holder = platform.foodHolder.Get();
    if (!holder || holder->ChildCount() == 0) return;
    firstPlatform = &platform;
    firstType = KindOf(LastChild(holder));
    for (std::size_t i = holder->ChildCount(); i-- > 0;) {
        Node* food = holder->Child(i);
        if (KindOf(food) != firstType) continue;
        const bool listed = std::any_of(selectedFoodList.begin(), selectedFoodList.end(),
                                        [food](const auto& h) { return h.Get() == food; });
        if (listed) continue;
        selectedFoodList.emplace_back(food);
        SetHighlight(food, true);
    }
}

void FoodManager::MoveFoodToNextPlatform(PlatformController& target) {
    lastPlatform = &target;
    Node* targetHolder = target.foodHolder.Get();
    if (targetHolder && targetHolder->ChildCount() > 0) {
        lastType = KindOf(LastChild(targetHolder));
    } else {
        lastType = FoodTypes::Empty;
        for (std::size_t i = 0; i < target.SlotCount(); ++i)
            if (Point* slot = target.SlotAt(i)) slot->hasFood = false;
    }
    if (lastType != firstType && lastType != FoodTypes::Empty) {
        ResetDatas(firstPlatform.Get());  // refused: no sound, no motion
        return;
    }

    const int slots = static_cast<int>(target.SlotCount());
    const int free = target.GetAvailablePointCount();
    const int n = static_cast<int>(selectedFoodList.size()) - free;
    engine::TweenManager& tweens = world().tweens;
    if (n >= 1) {
        for (int i = 0; i < std::min(n, slots); ++i) {
            Point* slot = target.SlotAt(i);
            if (Node* doomed = slot ? slot->currentFood.Get() : nullptr) {
                world().Destroy(doomed);
                doomed->SetParent(nullptr, true);  // out of the holder's child order at once
            }
        }
        for (int i = 0; n + i < slots; ++i) {
            Point* source = target.SlotAt(n + i);
            Point* destination = target.SlotAt(i);
            if (!source || !destination) continue;
            Node* food = source->currentFood.Get();
            if (food) {
                tweens.Move(*food, destination->node().Position(), 0.1f);
                if (auto* controller = food->GetComponent<FoodController>()) controller->myPoint = destination;
            }
            source->Clear();
            destination->currentFood = food;
            destination->hasFood = food != nullptr;
        }
    }

    PlatformController* source = firstPlatform.Get();
    Node* sourceHolder = source ? source->foodHolder.Get() : nullptr;
    float delay = 0.0f;
    int occupied = 0;
    for (int s = 0; s < slots; ++s) {
        Point* slot = target.SlotAt(s);
        if (!slot) continue;
        if (!slot->hasFood) {
            if (!sourceHolder || sourceHolder->ChildCount() == 0) {
                world().log.Error("SA");
                ResetDatas(firstPlatform.Get());
                break;
            }
            Node* food = LastChild(sourceHolder);
            food->SetParent(targetHolder, true);
            auto* controller = food->GetComponent<FoodController>();
            if (controller && controller->myPoint) controller->myPoint->Clear();
            slot->hasFood = true;
            if (controller) controller->myPoint = slot;
            slot->currentFood = food;
            SetHighlight(food, false);
            std::erase_if(selectedFoodList, [food](const auto& h) { return h.Get() == food; });
            tweens.Jump(*food, slot->node().Position(), 1.0f, 1, 0.3f).SetDelay(delay);
            delay += 0.15f;
        }
        if (slot->hasFood && ++occupied == 16) world().log.Error("OYUN BITTI");
    }
    ResetDatas(firstPlatform.Get());
}

void FoodManager::ResetDatas(PlatformController* platform) {
    if (!platform) return;
    if (PlatformController* first = firstPlatform.Get())
        if (Node* holder = first->foodHolder.Get())
            for (std::size_t i = 0; i < holder->ChildCount(); ++i) SetHighlight(holder->Child(i), false);
    firstPlatform.Reset();
    lastPlatform.Reset();
    firstType = FoodTypes::Empty;
    lastType = FoodTypes::Empty;
}

void FoodManager::Wait(float delay) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(delay));
    world().log.Info(text);
    canMakeMove = false;
    world().routines.Start(this, engine::Routine().Wait(1.0).Then([this] { canMakeMove = true; }));
}
