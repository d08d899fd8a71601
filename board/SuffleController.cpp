#include "board/SuffleController.h"

#include "board/FoodManager2.h"
#include "board/PlatformController.h"
#include "board/Tutorial.h"
#include "engine/World.h"
#include "state/GameEvents.h"
#include "state/GameManager.h"

using engine::Node;
using engine::Vec3;

void SuffleController::ButtonRoutine() {
    engine::Handle<engine::Button> dealButton = button;
    if (dealButton) dealButton->interactable = false;
    world().routines.Start(this, engine::Routine().Wait(0.75).Then([dealButton] {
        if (dealButton) dealButton->interactable = true;
    }));
}

void SuffleController::Deal(bool larger) {
    FoodManager2* board = FoodManager2::Instance();
    if (!board) return;
    if (larger) ButtonRoutine();

    // The press: the button dips and comes back.
    if (engine::RectTransform* rect = board->button.Get()) {
        engine::Handle<engine::RectTransform> handle(rect);
        auto get = [handle] { return handle ? handle->anchoredPosition.y : 0.0f; };
        auto set = [handle](float y) {
            if (handle) handle->anchoredPosition.y = y;
        };
        engine::TweenManager& tweens = world().tweens;
        const float rest = buttonRestY;
        tweens.To(rect->Id(), get, set, buttonPressedY, 0.05f).OnComplete([&tweens, handle, get, set, rest]() mutable {
            if (handle) tweens.To(handle.Id(), std::move(get), std::move(set), rest, 0.05f);
        });
    }
    GameEvents::Raise(GameEvent::ButtonPressed);
    if (Tutorial* tutorial = Tutorial::Running()) tutorial->CloseAllTutorialObjects();  // a deal ends it

    auto* game = KestoTemplate::GameManager::instance.Get();
    const int createFoodIndex = game ? game->createFoodIndex : 0;
    engine::TweenManager& tweens = world().tweens;
    for (const auto& handle : board->platforms) {
        PlatformController* platform = handle.Get();
        if (!platform || !platform->platformModel || !platform->platformModel->ActiveInHierarchy()) continue;
        const int k = board->ClampTemplateIndex(world().random.Range(0, engine::SaturatingAdd(createFoodIndex, 1)));
        const int c = world().random.Range(5, 9);
        if (larger) {
            const int n = c - platform->GetAvailablePointCount();
            if (n >= 1) board->Overflow(*platform, n);
        }
        if (board->foodPrefabs.empty()) continue;
        const engine::Template& templ = *board->foodPrefabs[k];
        float delay = 0.0f;
        int i = 0;
        for (std::size_t s = 0; s < platform->SlotCount(); ++s) {
            Point* slot = platform->SlotAt(s);
            if (!slot || slot->hasFood) continue;
            ++i;
            if (larger ? i > c : i >= c) continue;
            slot->hasFood = true;
            Node& food = world().Instantiate(templ, &slot->node());
            if (auto* controller = food.GetComponent<FoodController>()) {
                controller->myPoint = slot;
                controller->myPlatform = platform;
            }
            if (larger) {
                const Vec3 scale = food.localScale;
                food.SetPosition(placeHolder ? placeHolder->Position() : node().Position());
                food.localScale = Vec3(0.0f);
                tweens.Scale(food, scale, 0.2f);
            } else {
                food.SetPosition(node().Position());
            }
            slot->currentFood = &food;
            tweens.Jump(food, slot->node().Position(), 1.0f, 1, 0.3f).SetDelay(delay);
            delay += 0.075f;
        }
    }
    board->DeselectPlatform();
    board->CheckPickUps();
}
