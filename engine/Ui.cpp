/*
 * Turns anchored rectangles into canvas and screen rectangles, and routes a press to the button
 * drawn on top. Layout is worked out on request by recursing from a widget up to its root. A press
 * runs from DispatchPointer through ButtonAt, which gathers the screen canvases in drawing order
 * and walks their trees, testing pressable buttons in screen pixels.
 */
#include "engine/Ui.h"

#include <algorithm>
#include <cmath>

#include "engine/World.h"

namespace engine {

namespace {

struct Affine {
    Vec2 scale{1.0f};
    Vec2 offset{0.0f};
    Vec2 Apply(Vec2 q) const { return offset + scale * q; }
};

// Looks only at the direct parent: one without a RectTransform ends the chain, and the rectangle
// is laid out as a root.
RectTransform* ParentRect(const RectTransform& rect) {
    Node* parent = rect.node().Parent();
    return parent ? parent->GetComponent<RectTransform>() : nullptr;
}

// The rectangle of `rect` around its own pivot, unscaled, and the map from that frame to canvas
// units.
Rect PivotFrame(const RectTransform& rect, Affine& toCanvas, Vec2 canvasSize) {
    const Vec2 s(rect.node().localScale.x, rect.node().localScale.y);
    RectTransform* parent = ParentRect(rect);
    if (!parent) {
        // A screen canvas takes the whole canvas size with its corner at the origin, ignoring its
        // own size, pivot and scale. Any other root has its pivot at the origin, and its anchors
        // play no part.
        const Canvas* canvas = rect.node().GetComponent<Canvas>();
        const bool screenRoot = canvas && !canvas->worldSpace;
        const Vec2 size = screenRoot ? canvasSize : rect.sizeDelta;
        const Vec2 pivot = screenRoot ? Vec2(0.0f) : rect.pivot;
        toCanvas.scale = screenRoot ? Vec2(1.0f) : s;
        toCanvas.offset = Vec2(0.0f);
        return {-size * pivot, size * (Vec2(1.0f) - pivot)};
    }
    Affine parentMap;
    const Rect parentFrame = PivotFrame(*parent, parentMap, canvasSize);
    const Rect local = rect.LocalRect(parentFrame);
    // A centred 100 x 100 child of a 1080 x 1920 root has its pivot at (540, 960). Its frame
    // becomes -50..50 on both axes, so the node's scale acts around the pivot.
    const Vec2 pivotPos = local.min + local.Size() * rect.pivot;
    toCanvas.scale = parentMap.scale * s;
    toCanvas.offset = parentMap.Apply(pivotPos);
    return {local.min - pivotPos, local.max - pivotPos};
}

}  // namespace

Rect RectTransform::LocalRect(const Rect& parentRect) const {
    const Vec2 parentSize = parentRect.Size();
    const Vec2 a0 = parentRect.min + parentSize * anchorMin;
    const Vec2 a1 = parentRect.min + parentSize * anchorMax;
    // sizeDelta adds to the span between the anchors: in a 1080-wide parent, anchors 0 and 1 with
    // sizeDelta -40 and pivot 0.5 give a width of 1040, from 20 to 1060.
    const Vec2 size = (a1 - a0) + sizeDelta;
    const Vec2 pivotPos = a0 + (a1 - a0) * pivot + anchoredPosition;
    const Vec2 min = pivotPos - size * pivot;
    return {min, min + size};
}

Rect RectTransform::CanvasRect() const {
    Affine map;
    const Rect frame = PivotFrame(*this, map, world().ui.CanvasSize());
    Vec2 a = map.Apply(frame.min);
    Vec2 b = map.Apply(frame.max);
    // A negative node scale swaps the corners, so they are sorted again.
    return {glm::min(a, b), glm::max(a, b)};
}

void ProgressBar::SetValue(float value) {
    value_ = std::clamp(value, 0.0f, 1.0f);
}

void ProgressBar::Update() {
    if (shown_ == value_) return;
    const float dt = world().clock.DeltaTime();
    // The share closed follows elapsed time, not frame count: after pictureTime seconds about 95%
    // of the gap (1 - e^-3) is gone. A pictureTime of zero jumps straight to the value.
    const float k = pictureTime > 0 ? 1.0f - std::exp(-dt * 3.0f / pictureTime) : 1.0f;
    shown_ += (value_ - shown_) * k;
    // Easing alone only creeps closer; the snap lets the early return above end the work.
    if (std::fabs(shown_ - value_) < 0.002f) shown_ = value_;
}

float Ui::ScaleFactor() const {
    const Vec2 screen = world_.screenSize;
    const Vec2 reference(1080.0f, 1920.0f);
    if (screen.x <= 0 || screen.y <= 0) return 1.0f;
    // The geometric mean of the two ratios: a 2160 x 1920 screen has ratios 2 and 1, giving about
    // 1.414.
    return std::exp(0.5f * std::log(screen.x / reference.x) + 0.5f * std::log(screen.y / reference.y));
}

Vec2 Ui::CanvasSize() const { return world_.screenSize / ScaleFactor(); }

Rect Ui::ScreenRect(const RectTransform& rect) const {
    const Rect r = rect.CanvasRect();
    const float s = ScaleFactor();
    return {r.min * s, r.max * s};
}

float Ui::EffectiveAlpha(const Node& node) const {
    float alpha = 1.0f;
    for (const Node* n = &node; n; n = n->Parent())
        if (const auto* group = n->GetComponent<CanvasGroup>(); group && group->enabled) alpha *= group->alpha;
    return alpha;
}

bool Ui::IsPressable(const Button& button) const {
    const Node& node = button.node();
    if (!button.interactable || !button.IsActiveAndEnabled() || button.IsDestroyed()) return false;
    bool inScreenCanvas = false;
    for (const Node* n = &node; n; n = n->Parent()) {
        if (const auto* group = n->GetComponent<CanvasGroup>(); group && group->enabled) {
            if (!group->interactable || !group->blocksRaycasts || group->alpha <= 0.0f) return false;
        }
        // Overwritten on the way up, so the outermost canvas decides.
        if (const auto* canvas = n->GetComponent<Canvas>()) inScreenCanvas = !canvas->worldSpace;
    }
    return inScreenCanvas && node.GetComponent<RectTransform>() != nullptr;
}

void Ui::CollectScreenCanvases(std::vector<Canvas*>& out) const {
    out.clear();
    for (Canvas* c : world_.scene.Listed<Canvas>())
        if (!c->worldSpace && c->IsActiveAndEnabled() && !c->node().Parent()) out.push_back(c);
    // By sorting order, ties in creation order; an insertion sort, as it needs no room of its own.
    for (std::size_t i = 1; i < out.size(); ++i)
        for (std::size_t j = i; j > 0 && out[j]->sortingOrder < out[j - 1]->sortingOrder; --j)
            std::swap(out[j], out[j - 1]);
}

namespace {
// Visits a node before its children and overwrites `hit`, so the last match wins. An inactive node
// cuts off its subtree; a button that is not pressable leaves `hit` to one beneath it.
void TopmostButton(const Ui& ui, Node& node, Vec2 point, Button*& hit) {
    if (!node.ActiveInHierarchy() || node.IsDestroyed()) return;
    if (auto* button = node.GetComponent<Button>(); button && ui.IsPressable(*button)) {
        const auto* rect = node.GetComponent<RectTransform>();
        const Rect r = ui.ScreenRect(*rect);
        // A button shrunk to nothing takes no press; later in drawing order is on top.
        if (r.Size().x > 0.0f && r.Size().y > 0.0f && r.Contains(point)) hit = button;
    }
    for (std::size_t i = 0; i < node.ChildCount(); ++i) TopmostButton(ui, *node.Child(i), point, hit);
}
}  // namespace

Button* Ui::ButtonAt(Vec2 screenPoint) const {
    CollectScreenCanvases(canvases_);
    Button* hit = nullptr;
    for (Canvas* canvas : canvases_) TopmostButton(*this, canvas->node(), screenPoint, hit);
    return hit;
}

void Ui::DispatchPointer() {
    if (!world_.input.PointerWentDownRaw()) return;
    Button* button = ButtonAt(world_.input.PointerPosition());
    if (!button) return;
    // Consumed before the click runs, so listeners find the press already taken. With no button
    // hit, it stays for the scene.
    world_.input.ConsumePointerDown();
    button->Click();
}

}  // namespace engine
