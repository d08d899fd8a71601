#include "render/Widgets.h"

#include <algorithm>
#include <cmath>

#include "engine/World.h"

namespace render {

using engine::Color;
using engine::Mat4;
using engine::Node;
using engine::Rect;
using engine::Vec2;
using engine::Vec3;

namespace {

constexpr float kOutlineEm = 0.09f;     // text outline width, of the font size
constexpr float kBarRounding = 0.35f;   // progress bar corners, of the bar's height

LineAlign AlignOf(engine::TextAlign align) {
    switch (align) {
        case engine::TextAlign::Left: return LineAlign::Left;
        case engine::TextAlign::Right: return LineAlign::Right;
        case engine::TextAlign::Center: break;
    }
    return LineAlign::Center;
}

Color WithAlpha(Color c, float alpha) {
    c.a *= alpha;
    return c;
}

// The node's world transform without its own scale: how a world canvas sits in the scene.
Mat4 CanvasPlacement(const Node& node) {
    Mat4 m = glm::translate(Mat4(1.0f), node.localPosition) * glm::mat4_cast(node.localRotation);
    return node.Parent() ? node.Parent()->WorldMatrix() * m : m;
}

}  // namespace

float WidgetPainter::WidgetScale(const Node& node, bool includeRoot) {
    float scale = 1.0f;
    for (const Node* n = &node; n; n = n->Parent()) {
        const bool isRoot = !n->Parent() || !n->Parent()->GetComponent<engine::RectTransform>();
        if (isRoot && !includeRoot) break;
        scale *= std::fabs(n->localScale.y);
        if (isRoot) break;
    }
    return scale;
}

void WidgetPainter::PaintScreenCanvas(const engine::Canvas& canvas, QuadBatch& batch) {
    Space space;
    space.screen = true;
    space.unitsPerCanvasUnit = canvas.world().ui.ScaleFactor();
    PaintNode(canvas.node(), 1.0f, space, batch);
}

void WidgetPainter::PaintWorldCanvas(const engine::Canvas& canvas, QuadBatch& batch) {
    Space space;
    space.screen = false;
    space.toPass = CanvasPlacement(canvas.node());
    space.unitsPerCanvasUnit = 1.0f;
    PaintNode(canvas.node(), 1.0f, space, batch);
}

Rect WidgetPainter::RectOf(const engine::RectTransform& rect, const Space& space) const {
    return space.screen ? rect.world().ui.ScreenRect(rect) : rect.CanvasRect();
}

void WidgetPainter::PaintNode(const Node& node, float alpha, const Space& space, QuadBatch& batch) {
    if (!node.ActiveSelf() || node.IsDestroyed()) return;
    if (const auto* group = node.GetComponent<engine::CanvasGroup>(); group && group->enabled) alpha *= group->alpha;
    if (alpha <= 0.0f) return;
    const auto* rect = node.GetComponent<engine::RectTransform>();
    // A turned widget (a spinning gear) turns about its pivot, with everything under it. A canvas'
    // own node, the root of its widgets, is turned by its placement already.
    const bool turned = rect && node.localRotation != engine::Quat(1.0f, 0.0f, 0.0f, 0.0f) &&
                        !node.GetComponent<engine::Canvas>();
    Space turnedSpace;
    if (turned) {
        const Rect r = RectOf(*rect, space);
        const Vec3 pivot(r.min + r.Size() * rect->pivot, 0.0f);
        turnedSpace = space;
        turnedSpace.toPass = space.toPass * glm::translate(Mat4(1.0f), pivot) * glm::mat4_cast(node.localRotation) *
                             glm::translate(Mat4(1.0f), -pivot);
    }
    const Space& here = turned ? turnedSpace : space;
    if (rect) {
        const Rect r = RectOf(*rect, here);
        const float scale = space.unitsPerCanvasUnit * WidgetScale(node, !space.screen);
        for (const auto& component : node.Components()) {
            if (!component->enabled || component->IsDestroyed()) continue;
            if (const auto* image = dynamic_cast<const engine::Image*>(component.get()))
                PaintImage(*image, r, scale, alpha, here, batch);
            else if (const auto* text = dynamic_cast<const engine::Text*>(component.get()))
                PaintText(*text, r, scale, alpha, here, batch);
            else if (const auto* bar = dynamic_cast<const engine::ProgressBar*>(component.get()))
                PaintBar(*bar, r, alpha, here, batch);
        }
    }
    for (std::size_t i = 0; i < node.ChildCount(); ++i) PaintNode(*node.Child(i), alpha, here, batch);
}

void WidgetPainter::Emit(Quad quad, const Mat4& toPass, QuadBatch& batch) const {
    for (Vec3& corner : quad.corners) corner = Vec3(toPass * engine::Vec4(corner, 1.0f));
    batch.Add(quad);
}

void WidgetPainter::PaintImage(const engine::Image& image, const Rect& rect, float scale, float alpha,
                               const Space& space, QuadBatch& batch) const {
    const Color color = WithAlpha(image.color, alpha);
    if (color.a <= 0.0f) return;
    Rect shape = rect;
    const GLuint texture = image.sprite ? textures_(image.sprite) : 0;
    if (image.sprite && image.preserveAspect && image.sprite->width > 0 && image.sprite->height > 0) {
        // Fit the picture inside the rectangle, centred.
        const float aspect = static_cast<float>(image.sprite->width) / static_cast<float>(image.sprite->height);
        Vec2 size = rect.Size();
        if (size.x > size.y * aspect)
            size.x = size.y * aspect;
        else
            size.y = size.x / aspect;
        shape = {rect.Center() - size * 0.5f, rect.Center() + size * 0.5f};
    }
    const float fill = image.filled ? std::clamp(image.fillAmount, 0.0f, 1.0f) : 1.0f;
    if (fill <= 0.0f || shape.Size().x <= 0.0f || shape.Size().y <= 0.0f) return;
    const Vec2 shown(shape.min.x + shape.Size().x * fill, shape.max.y);
    Quad q = RectQuad(shape.min, shown, color);
    q.halfSize = shape.Size() * 0.5f;
    q.localMin = shape.min - shape.Center();
    q.localMax = shown - shape.Center();
    q.uvMin = {0.0f, 0.0f};
    q.uvMax = {fill, 1.0f};
    if (texture) {
        q.kind = shaders::kTextured;
        q.texture = texture;
    } else {
        q.radius = image.cornerRadius * scale;
    }
    Emit(q, space.toPass, batch);
}

void WidgetPainter::PaintText(const engine::Text& text, const Rect& rect, float scale, float alpha,
                              const Space& space, QuadBatch& batch) {
    if (!font_ || text.text.empty()) return;
    const Color color = WithAlpha(text.color, alpha);
    // The outline fades with its text: a text fading out never leaves its outline behind.
    const Color outline = WithAlpha(text.outlineColor, alpha * text.color.a);
    if (color.a <= 0.0f && outline.a <= 0.0f) return;
    // A text longer than its rectangle (a translation) is drawn smaller, to fit it, and one that
    // keeps its lines narrower than its rectangle breaks them there, its block placed within it.
    const TextFit fit = scale > 0.0f ? layouts_.Fit(text.Id(), text.text, text.fontSize, rect.Size() / scale, text.maxLines,
                                                    text.maxLineWidth)
                                     : TextFit{text.fontSize, false, true};
    const float size = fit.size * scale;
    const float width = fit.narrower ? std::min(rect.Size().x, text.maxLineWidth * scale) : rect.Size().x;
    const TextLayout& layout =
        layouts_.Layout(text.Id(), text.text, size, width > 0 ? width : 0.0f, AlignOf(text.align));
    const float blockWidth = width > 0 ? width : layout.width;
    const float left = !fit.narrower                          ? rect.min.x
                       : text.align == engine::TextAlign::Left ? rect.min.x
                       : text.align == engine::TextAlign::Right ? rect.max.x - blockWidth
                                                                : rect.Center().x - blockWidth * 0.5f;
    const Vec2 origin(width > 0 ? left : rect.Center().x - blockWidth * 0.5f, rect.Center().y + layout.height * 0.5f);
    const float outlineDistance = outline.a > 0.0f ? kOutlineEm * font_->DistancePerEm() : 0.0f;
    EmitText(layout, origin, color, outline, outlineDistance, space.toPass, batch);
}

void WidgetPainter::PaintBar(const engine::ProgressBar& bar, const Rect& rect, float alpha, const Space& space,
                             QuadBatch& batch) const {
    if (rect.Size().x <= 0.0f || rect.Size().y <= 0.0f) return;
    const float radius = rect.Size().y * kBarRounding;
    Quad back = RectQuad(rect.min, rect.max, WithAlpha(bar.backColor, alpha));
    back.radius = radius;
    if (back.color.a > 0.0f) Emit(back, space.toPass, batch);
    const float shown = std::clamp(bar.Shown(), 0.0f, 1.0f);
    if (shown <= 0.0f) return;
    const Vec2 fillMax(rect.min.x + rect.Size().x * shown, rect.max.y);
    Quad fill = RectQuad(rect.min, fillMax, WithAlpha(bar.fillColor, alpha));
    // The fill is the bar's own shape, cut off at the value.
    fill.halfSize = rect.Size() * 0.5f;
    fill.localMin = rect.min - rect.Center();
    fill.localMax = fillMax - rect.Center();
    fill.radius = radius;
    if (fill.color.a > 0.0f) Emit(fill, space.toPass, batch);
}

void WidgetPainter::EmitText(const TextLayout& layout, Vec2 origin, const Color& color, const Color& outline,
                             float outlineDistance, const Mat4& toPass, QuadBatch& batch) const {
    for (const GlyphQuad& g : layout.quads) {
        Quad q = RectQuad(origin + g.min, origin + g.max, color);
        q.kind = shaders::kText;
        q.uvMin = g.uvMin;
        q.uvMax = g.uvMax;
        q.color2 = outline;
        q.outline = outlineDistance;
        Emit(q, toPass, batch);
    }
}

void WidgetPainter::PaintTextMesh(const engine::TextMesh& text, QuadBatch& batch) {
    if (!font_ || text.text.empty() || text.color.a <= 0.0f) return;
    LineAlign align = LineAlign::Center;
    if (text.anchor == engine::TextAnchor::MiddleLeft) align = LineAlign::Left;
    if (text.anchor == engine::TextAnchor::MiddleRight) align = LineAlign::Right;
    const TextLayout& layout = layouts_.Layout(text.Id(), text.text, text.characterSize, 0.0f, align);
    Vec2 origin(-layout.width * 0.5f, layout.height * 0.5f);
    switch (text.anchor) {
        case engine::TextAnchor::MiddleCenter: break;
        case engine::TextAnchor::MiddleLeft: origin.x = 0.0f; break;
        case engine::TextAnchor::MiddleRight: origin.x = -layout.width; break;
        case engine::TextAnchor::LowerCenter: origin.y = layout.height; break;
        case engine::TextAnchor::UpperCenter: origin.y = 0.0f; break;
    }
    EmitText(layout, origin, text.color, Color(0.0f), 0.0f, text.node().WorldMatrix(), batch);
}

void WidgetPainter::PaintSprite(const engine::SpriteRenderer& sprite, QuadBatch& batch) const {
    if (sprite.color.a <= 0.0f) return;
    Quad q = RectQuad(-sprite.size * 0.5f, sprite.size * 0.5f, sprite.color);
    if (sprite.sprite) {
        if (const GLuint texture = textures_(sprite.sprite)) {
            q.kind = shaders::kTextured;
            q.texture = texture;
        }
    }
    Emit(q, sprite.node().WorldMatrix(), batch);
}

}  // namespace render
