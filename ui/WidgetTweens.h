#pragma once
// Tweens of the interface's own values: a widget's anchored position, the opacity of an image, a
// text or a group. Each looks its widget up by handle on every step, so a widget destroyed in the
// middle simply ends its tween.

#include "engine/Math.h"
#include "engine/Tween.h"
#include "engine/Ui.h"

namespace engine {
class World;
}  // namespace engine

namespace KestoTemplate {

// Moves a widget's anchored position to `end`, from where it is when the move starts.
engine::Tween MoveAnchored(engine::World& world, engine::RectTransform& rect, engine::Vec2 end, float duration);
engine::Tween FadeImage(engine::World& world, engine::Image& image, float alpha, float duration);
engine::Tween FadeText(engine::World& world, engine::Text& text, float alpha, float duration);
engine::Tween FadeGroup(engine::World& world, engine::CanvasGroup& group, float alpha, float duration);

}  // namespace KestoTemplate
