/*
 * Paints small pictures out of signed distance functions, which are negative inside a shape, zero
 * on its edge and positive outside. Points run from 0 to 1 across the picture, with row 0 at y =
 * 0. The shape functions return closures that hold copies of their arguments, so shapes can be
 * nested freely before any pixel is touched. Painting goes through the shader form of Fill, which
 * blends each shape over what is already there, so the order of calls decides what lies on top.
 * Build then turns the result into an 8-bit RGBA texture and leaves the picture as it was.
 */
#include "content/ArtPaint.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace content::paint {

using engine::Color;
using engine::Vec2;

Distance Circle(Vec2 centre, float radius) {
    return [=](Vec2 p) { return glm::length(p - centre) - radius; };
}

// An estimate, not the true distance, except in places such as along the axes: with radii 0.4 and
// 0.2, a point 0.6 out along x gives k0 = 1.5, k1 = 3.75 and a distance of 0.2.
Distance Ellipse(Vec2 centre, Vec2 radii, float degrees) {
    const float a = degrees * engine::kDegToRad;
    const float c = std::cos(a);
    const float s = std::sin(a);
    return [=](Vec2 p) {
        const Vec2 d = p - centre;
        const Vec2 q(c * d.x + s * d.y, -s * d.x + c * d.y);
        const float k0 = glm::length(q / radii);
        const float k1 = glm::length(q / (radii * radii));
        // At the centre k1 is zero and the division below would fail; the nearest edge there is
        // one smaller radius away.
        if (k1 < 1e-6f) return -std::min(radii.x, radii.y);
        return k0 * (k0 - 1.0f) / k1;
    };
}

Distance Tapered(Vec2 a, Vec2 b, float ra, float rb) {
    return [=](Vec2 p) {
        const Vec2 ab = b - a;
        // The floor on the divisor covers a == b: t becomes 0 and the shape is a circle of radius
        // ra.
        const float t = std::clamp(glm::dot(p - a, ab) / std::max(glm::dot(ab, ab), 1e-9f), 0.0f, 1.0f);
        return glm::length(p - (a + ab * t)) - (ra + (rb - ra) * t);
    };
}

Distance Capsule(Vec2 a, Vec2 b, float radius) { return Tapered(a, b, radius, radius); }

Distance RoundRect(Vec2 centre, Vec2 halfSize, float radius) {
    return [=](Vec2 p) {
        // Shrinks the box by the radius, which the return takes off again, so halfSize includes
        // the rounded corners.
        const Vec2 q = glm::abs(p - centre) - halfSize + Vec2(radius);
        return glm::length(glm::max(q, Vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - radius;
    };
}

// Needs at least one point. Distances stay squared until the single root at the end.
Distance Polygon(std::vector<Vec2> points) {
    return [points = std::move(points)](Vec2 p) {
        const std::size_t n = points.size();
        float d = glm::dot(p - points[0], p - points[0]);
        float sign = 1.0f;
        for (std::size_t i = 0, j = n - 1; i < n; j = i, ++i) {
            const Vec2 e = points[j] - points[i];
            const Vec2 w = p - points[i];
            const Vec2 b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.0f, 1.0f);
            d = std::min(d, glm::dot(b, b));
            const bool c1 = p.y >= points[i].y;
            const bool c2 = p.y < points[j].y;
            const bool c3 = e.x * w.y > e.y * w.x;
            // Each edge that crosses the point's height on one side of it flips the sign, so an
            // odd count means inside. The half-open height test counts a shared corner once.
            if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) sign = -sign;
        }
        return sign * std::sqrt(d);
    };
}

Distance Star(Vec2 centre, float outer, float inner, int points, float degrees) {
    std::vector<Vec2> corners;
    for (int i = 0; i < points * 2; ++i) {
        // Five points give ten corners 36 degrees apart, tips at even i, the first tip at the
        // given angle.
        const float a = degrees * engine::kDegToRad + engine::kPi * i / points;
        const float r = i % 2 ? inner : outer;
        corners.push_back(centre + r * Vec2(std::cos(a), std::sin(a)));
    }
    return Polygon(std::move(corners));
}

Distance Union(Distance a, Distance b) {
    return [=](Vec2 p) { return std::min(a(p), b(p)); };
}

// Where the distances differ by k or more this is a plain union; where they are equal the result
// drops by k / 4, which fills the crease. k must not be zero.
Distance SmoothUnion(Distance a, Distance b, float k) {
    return [=](Vec2 p) {
        const float da = a(p);
        const float db = b(p);
        const float h = std::clamp(0.5f + 0.5f * (db - da) / k, 0.0f, 1.0f);
        return db + (da - db) * h - k * h * (1.0f - h);
    };
}

Distance Subtract(Distance a, Distance cut) {
    return [=](Vec2 p) { return std::max(a(p), -cut(p)); };
}

Distance Intersect(Distance a, Distance b) {
    return [=](Vec2 p) { return std::max(a(p), b(p)); };
}

Distance Grow(Distance a, float by) {
    return [=](Vec2 p) { return a(p) - by; };
}

Picture::Picture(int width, int height)
    : width_(width), height_(height), pixels_(static_cast<std::size_t>(width) * height, Color(0.0f)) {}

void Picture::Fill(const Distance& shape, const Color& color) {
    Fill(shape, [color](Vec2) { return color; });
}

void Picture::Fill(const Distance& shape, const Shader& shader) {
    const float pixel = 1.0f / static_cast<float>(std::max(width_, height_));
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            const Vec2 pixelAt((x + 0.5f) / width_, (y + 0.5f) / height_);
            // Zoom works about the middle of the picture; the distance is multiplied back so that
            // the edge stays one pixel soft at any zoom.
            const Vec2 p = Vec2(0.5f) + (pixelAt - Vec2(0.5f)) / zoom_;
            const float d = shape(p) * zoom_;
            // Coverage of the pixel, from its centre's distance to the edge.
            const float coverage = std::clamp(0.5f - d / pixel, 0.0f, 1.0f);
            if (coverage <= 0.0f) continue;
            Color src = shader(p);
            src.a *= coverage;
            Color& dst = pixels_[static_cast<std::size_t>(y) * width_ + x];
            const float a = src.a + dst.a * (1.0f - src.a);
            if (a <= 1e-6f) continue;
            // Colours are stored without alpha multiplied in, hence the division by the combined
            // alpha.
            const engine::Vec3 rgb = (engine::Vec3(src) * src.a + engine::Vec3(dst) * dst.a * (1.0f - src.a)) / a;
            dst = Color(rgb, a);
        }
}

void Picture::Outline(const Distance& shape, float width, const Color& color) {
    // The ring lies wholly outside the shape's edge.
    Fill(Subtract(Grow(shape, width), shape), color);
}

Shader Picture::Lit(const Color& color, Vec2 centre, float size) {
    return [=](Vec2 p) {
        const Vec2 q = (p - centre) / std::max(size, 1e-4f);
        const float light = std::clamp(-0.55f * q.x - 0.75f * q.y, -1.0f, 1.0f);
        engine::Vec3 c = engine::Vec3(color) * (1.0f + 0.22f * light);
        const Vec2 spot = q - Vec2(-0.38f, -0.42f);
        c += engine::Vec3(0.38f) * std::exp(-glm::dot(spot, spot) / 0.035f);
        return Color(glm::clamp(c, engine::Vec3(0.0f), engine::Vec3(1.0f)), color.a);
    };
}

void Picture::Blob(const Distance& shape, const Color& color, float outline) {
    // The shape's own extent, for the light's centre and size: from a coarse scan.
    Vec2 lo(1.0f), hi(0.0f);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const Vec2 p((x + 0.5f) / 32.0f, (y + 0.5f) / 32.0f);
            if (shape(p) < 0.0f) {
                lo = glm::min(lo, p);
                hi = glm::max(hi, p);
            }
        }
    const Vec2 centre = hi.x >= lo.x ? (lo + hi) * 0.5f : Vec2(0.5f);
    const float size = hi.x >= lo.x ? std::max(hi.x - lo.x, hi.y - lo.y) * 0.5f + 0.02f : 0.5f;
    if (outline > 0.0f) {
        const Color dark(engine::Vec3(color) * 0.42f, 1.0f);
        // Painted first and opaque, so the body covers all but the rim; a translucent body lets
        // this darker colour through.
        Fill(Grow(shape, outline), dark);
    }
    Fill(shape, Lit(color, centre, size));
}

engine::TextureRef Picture::Build(const std::string& name) const {
    auto texture = std::make_shared<engine::Texture>();
    texture->name = name;
    texture->width = width_;
    texture->height = height_;
    // Clear pixels take the colour of their painted neighbours, so that filtering at the edges does
    // not bring in a dark fringe.
    std::vector<Color> pixels = pixels_;
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<Color> next = pixels;
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) {
                Color& out = next[static_cast<std::size_t>(y) * width_ + x];
                // Alpha stays 0 on the pixels filled here, so the second pass visits them again
                // and reaches one pixel further out.
                if (out.a > 0.0f) continue;
                engine::Vec3 sum(0.0f);
                float weight = 0.0f;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = x + dx;
                        const int ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= width_ || ny >= height_) continue;
                        const Color& n = pixels[static_cast<std::size_t>(ny) * width_ + nx];
                        // Painted neighbours count fully, clear ones coloured by the earlier pass
                        // a quarter, and black clear ones not at all.
                        const float w = n.a > 0.0f ? 1.0f : (n.r + n.g + n.b > 0.0f ? 0.25f : 0.0f);
                        sum += engine::Vec3(n) * w;
                        weight += w;
                    }
                if (weight > 0.0f) out = Color(sum / weight, 0.0f);
            }
        pixels.swap(next);
    }
    texture->rgba.resize(pixels.size() * 4);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        for (int c = 0; c < 4; ++c)
            texture->rgba[i * 4 + c] = static_cast<std::uint8_t>(std::lround(std::clamp(pixels[i][c], 0.0f, 1.0f) * 255.0f));
    return texture;
}

}  // namespace content::paint
