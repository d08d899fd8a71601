#include "board/FoodManager2.h"

#include <algorithm>

#include "board/TapTarget.h"
#include "board/Tutorial.h"
#include "engine/World.h"
#include "state/GameEvents.h"

using engine::Node;

void FoodManager2::Start() {
    world().tweens.SetCapacity(1000, 125);
    world().clock.targetFrameRate = 60;
    world().routines.Start(this, engine::Routine().Wait(0.1).Then([this] {
        for (const auto& platform : platforms)
            if (platform) platform->CreateFood();
        // The fill's runs land on top of whatever a deal before it left: a selection made in
        // between no longer is the top run, so it ends here, as it does at a deal.
        DeselectPlatform();
        CheckPickUps();
    }));
}

void FoodManager2::Update() {
    if (world().input.PointerWentDown()) HandleTap();
}

void FoodManager2::HandleTap() {
    engine::Camera* camera = world().MainCamera();
    if (!camera) return;
    const auto hit = world().physics.Raycast(camera->ScreenPointToRay(world().input.PointerPosition()));
    if (!hit) return;
    Node* hitNode = hit->node;
    // A customer takes the selection, whatever else the tap meets.
    if (auto* customer = hitNode->GetComponent<Basket>(); customer && selectedPlatform) CheckPickUps2(*customer);
    Node* parent = hitNode->Parent();
    if (!parent) return;
    auto* target = hitNode->GetComponent<TapTarget>();
    auto* platform = parent->GetComponent<PlatformController>();
    if (!platform) {
        if (target) target->TappedOffPlatform();
        return;
    }
    if (!platform->platformModel || !platform->platformModel->ActiveInHierarchy()) {
        // A locked platform: its lock tries to buy it; the selection ends either way.
        if (target) target->TappedOnLockedPlatform(*platform);
        DeselectPlatform();
    } else if (!selectedPlatform) {
        if (platform->IsEmpty())
            DeselectPlatform();
        else
            SelectPlatform(*platform);
    } else if (selectedPlatform.Get() != platform) {
        MoveFoodToPlatform(platform);
    } else {
        DeselectPlatform();
    }
}

void FoodManager2::SelectPlatform(PlatformController& platform) {
    selectedPlatform = &platform;
    selectedFoodType = platform.GetTopFoodType();
    platform.HighlightFoods(selectedFoodType);
    GameEvents::Raise(GameEvent::Selected, platform.platformID);
    Tutorial::Report(Tutorial::kPhaseSelected);
}

void FoodManager2::DeselectPlatform() {
    if (PlatformController* platform = selectedPlatform.Get()) {
        platform->ResetHighlights();
        platform->myType = platform->GetTopFoodType();
        platform->selectedFoods.clear();
    }
    selectedPlatform.Reset();
    selectedFoodType = FoodTypes::Empty;
}

void FoodManager2::MoveFoodToPlatform(PlatformController* target) {
    PlatformController* source = selectedPlatform.Get();
    if (!source || !target) {
        DeselectPlatform();
        return;
    }
    engine::TweenManager& tweens = world().tweens;
    const bool allowed = selectedFoodType == target->GetTopFoodType() || target->IsEmpty();
    if (!allowed) {
        for (const auto& food : source->selectedFoods)
            if (food) tweens.ShakeRotation(*food, 0.2f, engine::Vec3(90.0f), 10, 90.0f, true);
        GameEvents::Raise(GameEvent::Refused);
        DeselectPlatform();
        return;
    }

    Tutorial::Report(Tutorial::kPhaseMoved);
    // Room first: a target short of slots loses its bottom foods, so the whole run fits.
    const std::vector<engine::Handle<Node>> selection = source->selectedFoods;
    const int over = static_cast<int>(selection.size()) - target->GetAvailablePointCount();
    if (over >= 1) Overflow(*target, over);

    float delay = 0.0f;
    engine::Handle<FoodManager2> self(this);
    for (const auto& handle : selection) {
        Node* food = handle.Get();
        if (!food) continue;
        // A food still flying from an earlier move or deal first lands where it was going.
        tweens.Complete(food->Id());
        auto* controller = food->GetComponent<FoodController>();
        if (controller && controller->myPoint) controller->myPoint->Clear();
        Point* slot = target->GetAvailablePoint();
        if (!slot) break;  // a target smaller than the run takes what fits
        slot->Put(*food);
        food->SetParent(&slot->node(), true);
        if (controller) {
            controller->myPoint = slot;
            controller->myPlatform = slot->node().Parent()->GetComponent<PlatformController>();
            controller->SetHighlight(false);
        }
        tweens.Jump(*food, slot->node().Position(), 1.0f, 1, 0.1f)
            .SetDelay(delay)
            .SetEase(engine::Ease::OutQuad)
            .OnComplete([self] {
                if (self) GameEvents::Raise(GameEvent::FoodMoved);
            });
        delay += 0.1f;
    }
    DeselectPlatform();
    CheckPickUps();
}

void FoodManager2::CheckPickUps2(Basket& customer) {
    engine::Handle<Basket> target(&customer);
    world().routines.Start(this, engine::Routine().Wait(0.001).Then([this, target] {
        PlatformController* platform = selectedPlatform.Get();
        // A second press in the frame before the first hand-over began finds the customer busy
        // with it: that press does nothing, and a run selected since stays selected.
        if (!platform || !target || !target->Tappable()) return;
        platform->MoveFoodToCustomer(*target);
        DeselectPlatform();
        CheckPickUps();
    }));
}

void FoodManager2::Puff(const engine::Vec3& at) {
    if (cloudPrefab) world().Instantiate(*cloudPrefab, at, engine::Quat(1, 0, 0, 0), nullptr);
}

void FoodManager2::Overflow(PlatformController& platform, int n) {
    const int slots = static_cast<int>(platform.SlotCount());
    for (int i = 0; i < std::min(n, slots); ++i) {
        Point* slot = platform.SlotAt(i);
        if (!slot) continue;
        slot->hasFood = false;
        Node* food = slot->currentFood ? slot->currentFood.Get() : slot->FoodNode();
        if (food) {
            Puff(food->Position() + engine::Vec3(0, 0.7f, 0));
            world().Destroy(food);
            // Out of the slot's child view at once, so the bookkeeping reads the new state.
            food->SetParent(nullptr, true);
        }
        slot->currentFood.Reset();
    }
    for (int i = 0; n + i < slots; ++i) {
        Point* source = platform.SlotAt(n + i);
        Point* destination = platform.SlotAt(i);
        if (!source || !destination) continue;
        Node* food = source->currentFood.Get();
        if (food) {
            world().tweens.Kill(food->Id());
            if (auto* controller = food->GetComponent<FoodController>()) {
                controller->myPoint = destination;
                controller->myPlatform = destination->node().Parent()->GetComponent<PlatformController>();
            }
            food->SetParent(&destination->node(), true);
            world().tweens.LocalMove(*food, engine::Vec3(0.0f), 0.1f);
        }
        source->Clear();
        if (food) destination->Put(*food);
    }
}

const engine::Template* FoodManager2::TemplateOfPicture(std::size_t k) const {
    const std::size_t t = k + kFirstUnlockedTemplate;
    return k < foodImages.size() && t < foodPrefabs.size() ? foodPrefabs[t].get() : nullptr;
}

engine::TextureRef FoodManager2::PictureJoiningAt(int foodIndex) const {
    if (foodIndex < 1 || foodIndex - 1 >= static_cast<int>(foodImages.size())) return nullptr;
    return foodImages[static_cast<std::size_t>(foodIndex - 1)];
}

int FoodManager2::ClampTemplateIndex(int index) const {
    if (foodPrefabs.empty()) return 0;
    return std::clamp(index, 0, static_cast<int>(foodPrefabs.size()) - 1);
}

void FoodManager2::CheckPickUps() {
    world().routines.Start(this, engine::Routine().Wait(0.001).Then([this] {
        for (const auto& platform : platforms) {
            if (!platform) continue;
            if (platform->CanPickUpFood())
                platform->PlatformHighlightOn();
            else
                platform->PlatformHighlightOff();
        }
    }));
}
