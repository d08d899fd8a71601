#include "ui/UprightCard.h"

#include <algorithm>

#include "engine/World.h"

bool UprightCard::Needed(const engine::World& world, float minimumWidth) {
    const engine::Vec2 viewport = world.ViewportPoints();
    const engine::Vec2 screen = world.ScreenPoints();
    const bool sideways = viewport.x > viewport.y;
    return sideways && std::min(screen.x, screen.y * kColumnAspect) < minimumWidth;
}

void UprightCard::Check() {
    const bool needed = Needed(world(), minimumWidth);
    if (engine::Node* shown = card.Get()) shown->SetActive(needed);
    if (needed == shown_) return;
    shown_ = needed;
    world().clock.timeScale = needed ? 0.0f : 1.0f;
}

void UprightCard::OnDestroy() {
    if (shown_) world().clock.timeScale = 1.0f;
}
