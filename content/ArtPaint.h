#pragma once
// A small painter for the interface's pictures: shapes given by their signed distance (negative
// inside), filled with a colour or a gradient and laid over what is there with smooth, one-pixel
// edges. Coordinates run 0..1 across the picture from its top-left corner, y downwards, so a
// picture can be painted at any size.

#include <functional>
#include <string>
#include <vector>

#include "engine/Graphics.h"

namespace content::paint {

using Distance = std::function<float(engine::Vec2)>;
using Shader = std::function<engine::Color(engine::Vec2)>;

// Shapes.
Distance Circle(engine::Vec2 centre, float radius);
Distance Ellipse(engine::Vec2 centre, engine::Vec2 radii, float degrees = 0.0f);
Distance Capsule(engine::Vec2 a, engine::Vec2 b, float radius);
// A capsule whose radius runs from ra at `a` to rb at `b`.
Distance Tapered(engine::Vec2 a, engine::Vec2 b, float ra, float rb);
Distance RoundRect(engine::Vec2 centre, engine::Vec2 halfSize, float radius);
Distance Polygon(std::vector<engine::Vec2> points);
// A star of `points` tips about `centre`.
Distance Star(engine::Vec2 centre, float outer, float inner, int points, float degrees = -90.0f);

// Combinations.
Distance Union(Distance a, Distance b);
Distance SmoothUnion(Distance a, Distance b, float k);
Distance Subtract(Distance a, Distance cut);
Distance Intersect(Distance a, Distance b);
Distance Grow(Distance a, float by);  // outwards by `by` (an outline's outer edge)

class Picture {
public:
    Picture(int width, int height);

    // Paints everything that follows `scale` times as large about the middle (below 1: a margin).
    void Zoom(float scale) { zoom_ = scale; }

    void Fill(const Distance& shape, const engine::Color& color);
    void Fill(const Distance& shape, const Shader& shader);
    // The shape's ring `width` wide just outside it.
    void Outline(const Distance& shape, float width, const engine::Color& color);
    // A shape with a dark outline and a soft light from the top left: the look of every food
    // picture.
    void Blob(const Distance& shape, const engine::Color& color, float outline = 0.018f);

    // Lighter towards the top left, darker towards the bottom right, around `centre`.
    static Shader Lit(const engine::Color& color, engine::Vec2 centre, float size);

    engine::TextureRef Build(const std::string& name) const;
    int Width() const { return width_; }
    int Height() const { return height_; }
    engine::Color At(int x, int y) const { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }

private:
    int width_;
    int height_;
    float zoom_ = 1.0f;
    std::vector<engine::Color> pixels_;  // straight alpha, top row first
};

}  // namespace content::paint
