#include "board/FoodController.h"

#include "engine/Node.h"
#include "engine/World.h"

void FoodController::Start() { mainCamera = world().MainCamera(); }

void FoodController::Update() {
    if (!canLookAt || !mainCamera) return;
    node().LookAt(mainCamera->node().Position(), engine::Vec3(0, 1, 0));
}

void FoodController::SetHighlight(bool on) {
    if (auto* highlight = GetComponent<engine::HighlightEffect>()) highlight->highlighted = on;
}

bool FoodController::Highlighted() const {
    const auto* highlight = GetComponent<engine::HighlightEffect>();
    return highlight && highlight->highlighted;
}
