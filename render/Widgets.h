#pragma once
// Turns the interface model into quads: images (pictures, rounded rectangles, filled bars), text,
// and progress bars as a back and a fill, each with the group opacity that reaches it. The same
// painter draws a screen canvas in pixels and a world canvas (the bar above a customer's head) in
// world units; only the map from canvas rectangles to the pass' space differs. 3D text and sprites
// in the scene come through here too, as they are made of the same quads. Text layouts are kept
// from frame to frame (TextLayouts), so a frame whose words stand still lays none out.

#include <functional>

#include "engine/Graphics.h"
#include "engine/Ui.h"
#include "render/Font.h"
#include "render/QuadBatch.h"
#include "render/TextLayouts.h"

namespace render {

class WidgetPainter {
public:
    using TextureLookup = std::function<GLuint(const engine::TextureRef&)>;

    WidgetPainter(const Font* font, TextureLookup textures)
        : font_(font), textures_(std::move(textures)), layouts_(font) {}

    // A screen canvas and everything under it, in pixels.
    void PaintScreenCanvas(const engine::Canvas& canvas, QuadBatch& batch);
    // A world canvas, mapped into the world by its node's position and rotation (its own scale is
    // part of the canvas rectangles already).
    void PaintWorldCanvas(const engine::Canvas& canvas, QuadBatch& batch);
    void PaintTextMesh(const engine::TextMesh& text, QuadBatch& batch);
    void PaintSprite(const engine::SpriteRenderer& sprite, QuadBatch& batch) const;

    // Gives back the layouts of texts not drawn since the last time.
    void ForgetUnusedLayouts() { layouts_.Forget(); }

    // How much the canvas rectangles of this node are scaled by its own and its parents' scales.
    static float WidgetScale(const engine::Node& node, bool includeRoot);

private:
    struct Space {
        bool screen = true;
        engine::Mat4 toPass{1.0f};  // canvas-rectangle space to the pass' space
        float unitsPerCanvasUnit = 1.0f;
    };
    void PaintNode(const engine::Node& node, float alpha, const Space& space, QuadBatch& batch);
    engine::Rect RectOf(const engine::RectTransform& rect, const Space& space) const;
    void PaintImage(const engine::Image& image, const engine::Rect& rect, float scale, float alpha, const Space& space,
                    QuadBatch& batch) const;
    void PaintText(const engine::Text& text, const engine::Rect& rect, float scale, float alpha, const Space& space,
                   QuadBatch& batch);
    void PaintBar(const engine::ProgressBar& bar, const engine::Rect& rect, float alpha, const Space& space,
                  QuadBatch& batch) const;
    // Emits the glyphs of a layout whose block's top-left corner sits at `origin`.
    void EmitText(const TextLayout& layout, engine::Vec2 origin, const engine::Color& color,
                  const engine::Color& outline, float outlineDistance, const engine::Mat4& toPass,
                  QuadBatch& batch) const;
    void Emit(Quad quad, const engine::Mat4& toPass, QuadBatch& batch) const;

    const Font* font_;
    TextureLookup textures_;
    TextLayouts layouts_;
};

}  // namespace render
