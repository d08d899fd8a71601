#include "ui/WidgetTweens.h"

#include <memory>

#include "engine/World.h"

namespace KestoTemplate {

using engine::Handle;

namespace {

template <class G>
engine::Tween FadeColour(engine::World& world, G& graphic, float alpha, float duration) {
    Handle<G> handle(&graphic);
    return world.tweens.FadeAlpha(
        graphic.Id(), [handle] { return handle ? handle->color : engine::Color(0.0f); },
        [handle](const engine::Color& c) {
            if (handle) handle->color = c;
        },
        alpha, duration);
}

}  // namespace

engine::Tween MoveAnchored(engine::World& world, engine::RectTransform& rect, engine::Vec2 end, float duration) {
    Handle<engine::RectTransform> handle(&rect);
    // The start is read when the move begins (after any delay), as every tween reads its start.
    auto start = std::make_shared<engine::Vec2>(rect.anchoredPosition);
    return world.tweens.To(
        rect.Id(),
        [handle, start] {
            if (handle) *start = handle->anchoredPosition;
            return 0.0f;
        },
        [handle, start, end](float u) {
            if (handle) handle->anchoredPosition = *start + (end - *start) * u;
        },
        1.0f, duration);
}

engine::Tween FadeImage(engine::World& world, engine::Image& image, float alpha, float duration) {
    return FadeColour(world, image, alpha, duration);
}

engine::Tween FadeText(engine::World& world, engine::Text& text, float alpha, float duration) {
    return FadeColour(world, text, alpha, duration);
}

engine::Tween FadeGroup(engine::World& world, engine::CanvasGroup& group, float alpha, float duration) {
    Handle<engine::CanvasGroup> handle(&group);
    return world.tweens.To(
        group.Id(), [handle] { return handle ? handle->alpha : 0.0f; },
        [handle](float a) {
            if (handle) handle->alpha = a;
        },
        alpha, duration);
}

}  // namespace KestoTemplate
