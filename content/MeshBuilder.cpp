#include "content/MeshBuilder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <tuple>

namespace content {

using engine::Color;
using engine::Mat4;
using engine::Vec2;
using engine::Vec3;

namespace {

// How far the back of a two-sided surface sits behind its front, in world units.
constexpr float kBackOffset = 0.0015f;

Vec3 SafeNormalize(const Vec3& v, const Vec3& fallback = Vec3(0, 1, 0)) {
    const float length = glm::length(v);
    return length > 1e-12f ? v / length : fallback;
}

// |x|^e with the sign of x: the superellipsoid's rounding.
float SignedPower(float x, float e) { return std::copysign(std::pow(std::fabs(x), e), x); }

template <class V>
V CatmullRom(const V& p0, const V& p1, const V& p2, const V& p3, float t) {
    const float t2 = t * t;
    const float t3 = t2 * t;
    return 0.5f * ((2.0f * p1) + (-p0 + p2) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                   (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * t3);
}

template <class V>
std::vector<V> SmoothPoints(const std::vector<V>& points, int perSegment) {
    if (points.size() < 3 || perSegment < 2) return points;
    std::vector<V> out;
    const int n = static_cast<int>(points.size());
    for (int i = 0; i + 1 < n; ++i) {
        const V& p0 = points[std::max(i - 1, 0)];
        const V& p3 = points[std::min(i + 2, n - 1)];
        for (int s = 0; s < perSegment; ++s)
            out.push_back(CatmullRom(p0, points[i], points[i + 1], p3, static_cast<float>(s) / perSegment));
    }
    out.push_back(points.back());
    return out;
}

// Position key for sharing normals across seams and poles.
std::tuple<long, long, long> Key(const Vec3& p) {
    const float q = 1e5f;
    return {std::lround(p.x * q), std::lround(p.y * q), std::lround(p.z * q)};
}

}  // namespace

Mat4 MeshBuilder::At(const Vec3& position, const Vec3& scale, const Vec3& eulerDegrees) {
    Mat4 m = glm::translate(Mat4(1.0f), position);
    m *= glm::mat4_cast(engine::FromEuler(eulerDegrees));
    return glm::scale(m, scale);
}

MeshBuilder::ColorFn MeshBuilder::Solid(const Color& color) {
    return [color](float, float, const Vec3&) { return color; };
}

std::uint32_t MeshBuilder::AddVertex(const Mat4& placement, const Vec3& position, const Vec3& normal,
                                     const Color& color) {
    engine::Vertex v;
    v.position = Vec3(placement * engine::Vec4(position, 1.0f));
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(placement)));
    v.normal = SafeNormalize(normalMatrix * normal);
    v.color = color;
    mesh_.vertices.push_back(v);
    return static_cast<std::uint32_t>(mesh_.vertices.size() - 1);
}

void MeshBuilder::AddTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    const engine::Vertex& va = mesh_.vertices[a];
    const engine::Vertex& vb = mesh_.vertices[b];
    const engine::Vertex& vc = mesh_.vertices[c];
    const Vec3 cross = glm::cross(vb.position - va.position, vc.position - va.position);
    const float area2 = glm::length(cross);
    // Slivers at poles and cone tips add nothing but trouble for the normals and the outline.
    const float longest = std::max({glm::length(vb.position - va.position), glm::length(vc.position - vb.position),
                                    glm::length(va.position - vc.position)});
    if (area2 <= 1e-4f * longest * longest || area2 < 1e-12f) return;
    const bool flip = glm::dot(cross, va.normal + vb.normal + vc.normal) > 0.0f;
    // Turned away from the viewer, or within a degree of edge-on: never seen.
    const Vec3 outward = flip ? cross : -cross;
    if (towardsViewer_ != Vec3(0.0f) && glm::dot(outward, towardsViewer_) <= 0.02f * area2) {
        leftOut_ = true;
        return;
    }
    if (flip) std::swap(b, c);
    mesh_.indices.insert(mesh_.indices.end(), {a, b, c});
}

MeshBuilder& MeshBuilder::SeenFrom(const Vec3& towardsViewer) {
    towardsViewer_ = towardsViewer == Vec3(0.0f) ? towardsViewer : glm::normalize(towardsViewer);
    return *this;
}

engine::MeshRef MeshBuilder::Build() const {
    if (!leftOut_) return std::make_shared<const engine::Mesh>(mesh_);
    // Only the vertices the kept triangles use, in their first order.
    auto out = std::make_shared<engine::Mesh>();
    out->name = mesh_.name;
    out->version = mesh_.version;
    out->groundShadows = mesh_.groundShadows;
    constexpr std::uint32_t kUnused = ~0u;
    std::vector<std::uint32_t> remap(mesh_.vertices.size(), kUnused);
    for (const std::uint32_t i : mesh_.indices) remap[i] = 0;
    for (std::size_t i = 0; i < remap.size(); ++i) {
        if (remap[i] == kUnused) continue;
        remap[i] = static_cast<std::uint32_t>(out->vertices.size());
        out->vertices.push_back(mesh_.vertices[i]);
    }
    out->indices.reserve(mesh_.indices.size());
    for (const std::uint32_t i : mesh_.indices) out->indices.push_back(remap[i]);
    for (const engine::BlendShape& shape : mesh_.blendShapes) {
        engine::BlendShape kept{shape.name, {}};
        for (std::size_t i = 0; i < remap.size(); ++i)
            if (remap[i] != kUnused) kept.positionDeltas.push_back(shape.positionDeltas[i]);
        out->blendShapes.push_back(std::move(kept));
    }
    return out;
}

MeshBuilder& MeshBuilder::Box(const Mat4& placement, const Color& color) {
    // Six faces, each with its own normal; the unit box spans -0.5..0.5.
    const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vec3& n : normals) {
        const Vec3 u = std::fabs(n.y) > 0.5f ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
        const Vec3 v = glm::cross(n, u);
        const Vec3 c = n * 0.5f;
        const std::uint32_t i0 = AddVertex(placement, c - u * 0.5f - v * 0.5f, n, color);
        const std::uint32_t i1 = AddVertex(placement, c + u * 0.5f - v * 0.5f, n, color);
        const std::uint32_t i2 = AddVertex(placement, c + u * 0.5f + v * 0.5f, n, color);
        const std::uint32_t i3 = AddVertex(placement, c - u * 0.5f + v * 0.5f, n, color);
        mesh_.vertices[i0].uv = {0, 0};
        mesh_.vertices[i1].uv = {1, 0};
        mesh_.vertices[i2].uv = {1, 1};
        mesh_.vertices[i3].uv = {0, 1};
        AddTriangle(i0, i1, i2);
        AddTriangle(i0, i2, i3);
    }
    return *this;
}

MeshBuilder& MeshBuilder::Ellipsoid(const Mat4& placement, const Color& color, int rings, int segments) {
    // A unit sphere of radius 0.5, scaled by the placement.
    SurfaceOptions options;
    options.uSegments = segments;
    options.vSegments = rings;
    return Surface(
        placement,
        [](float u, float v) {
            const float phi = engine::kPi * v;
            const float theta = 2.0f * engine::kPi * u;
            return Vec3(std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta)) * 0.5f;
        },
        Solid(color), options);
}

MeshBuilder& MeshBuilder::Cylinder(const Mat4& placement, const Color& color, int segments) {
    // Radius 0.5, from y = -0.5 to 0.5, with caps.
    for (int s = 0; s < segments; ++s) {
        const float a0 = 2.0f * engine::kPi * s / segments;
        const float a1 = 2.0f * engine::kPi * (s + 1) / segments;
        const Vec3 n0(std::cos(a0), 0, std::sin(a0));
        const Vec3 n1(std::cos(a1), 0, std::sin(a1));
        const std::uint32_t i0 = AddVertex(placement, n0 * 0.5f + Vec3(0, -0.5f, 0), n0, color);
        const std::uint32_t i1 = AddVertex(placement, n1 * 0.5f + Vec3(0, -0.5f, 0), n1, color);
        const std::uint32_t i2 = AddVertex(placement, n1 * 0.5f + Vec3(0, 0.5f, 0), n1, color);
        const std::uint32_t i3 = AddVertex(placement, n0 * 0.5f + Vec3(0, 0.5f, 0), n0, color);
        AddTriangle(i0, i2, i1);
        AddTriangle(i0, i3, i2);
        for (const float y : {0.5f, -0.5f}) {
            const Vec3 n(0, y > 0 ? 1.0f : -1.0f, 0);
            const std::uint32_t c = AddVertex(placement, {0, y, 0}, n, color);
            const std::uint32_t e0 = AddVertex(placement, n0 * 0.5f + Vec3(0, y, 0), n, color);
            const std::uint32_t e1 = AddVertex(placement, n1 * 0.5f + Vec3(0, y, 0), n, color);
            AddTriangle(c, e0, e1);
        }
    }
    return *this;
}

MeshBuilder& MeshBuilder::Cone(const Mat4& placement, const Color& color, int segments) {
    // Base radius 0.5 at y = -0.5, tip at y = 0.5. The side is smooth: each vertex has the normal of
    // the cone's surface at its angle, so the shading does not show the facets.
    const float slope = 0.5f;  // radius over height
    for (int s = 0; s < segments; ++s) {
        const float a0 = 2.0f * engine::kPi * s / segments;
        const float a1 = 2.0f * engine::kPi * (s + 1) / segments;
        const float am = 0.5f * (a0 + a1);
        const Vec3 p0(std::cos(a0) * 0.5f, -0.5f, std::sin(a0) * 0.5f);
        const Vec3 p1(std::cos(a1) * 0.5f, -0.5f, std::sin(a1) * 0.5f);
        auto sideNormal = [&](float a) { return glm::normalize(Vec3(std::cos(a), slope, std::sin(a))); };
        const std::uint32_t i0 = AddVertex(placement, p0, sideNormal(a0), color);
        const std::uint32_t i1 = AddVertex(placement, p1, sideNormal(a1), color);
        const std::uint32_t i2 = AddVertex(placement, {0, 0.5f, 0}, sideNormal(am), color);
        AddTriangle(i0, i2, i1);
        const std::uint32_t c = AddVertex(placement, {0, -0.5f, 0}, {0, -1, 0}, color);
        const std::uint32_t b0 = AddVertex(placement, p0, {0, -1, 0}, color);
        const std::uint32_t b1 = AddVertex(placement, p1, {0, -1, 0}, color);
        AddTriangle(c, b0, b1);
    }
    return *this;
}

MeshBuilder& MeshBuilder::Quad(const Mat4& placement, const Color& color) {
    const Vec3 n(0, 1, 0);
    const std::uint32_t i0 = AddVertex(placement, {-0.5f, 0, -0.5f}, n, color);
    const std::uint32_t i1 = AddVertex(placement, {0.5f, 0, -0.5f}, n, color);
    const std::uint32_t i2 = AddVertex(placement, {0.5f, 0, 0.5f}, n, color);
    const std::uint32_t i3 = AddVertex(placement, {-0.5f, 0, 0.5f}, n, color);
    mesh_.vertices[i0].uv = {0, 0};
    mesh_.vertices[i1].uv = {1, 0};
    mesh_.vertices[i2].uv = {1, 1};
    mesh_.vertices[i3].uv = {0, 1};
    AddTriangle(i0, i2, i1);
    AddTriangle(i0, i3, i2);
    return *this;
}

MeshBuilder& MeshBuilder::Surface(const Mat4& placement, const SurfaceFn& position, const ColorFn& color,
                                  const SurfaceOptions& options) {
    const int nu = std::max(1, options.uSegments);
    const int nv = std::max(1, options.vSegments);
    const int columns = nu + 1;
    std::vector<Vec3> points;
    std::vector<Vec2> params;
    points.reserve(static_cast<std::size_t>(columns) * (nv + 1));
    for (int j = 0; j <= nv; ++j)
        for (int i = 0; i <= nu; ++i) {
            const float u = static_cast<float>(i) / nu;
            const float v = static_cast<float>(j) / nv;
            points.push_back(position(options.wrapU && i == nu ? 0.0f : u, v));
            params.push_back({u, v});
        }
    auto at = [columns](int i, int j) { return j * columns + i; };

    // Face normals summed per vertex, shared between vertices at one place (the seam, the poles).
    std::vector<std::array<int, 3>> triangles;
    for (int j = 0; j < nv; ++j)
        for (int i = 0; i < nu; ++i) {
            triangles.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
            triangles.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
        }
    std::map<std::tuple<long, long, long>, Vec3> sums;
    Vec3 centroid(0.0f);
    for (const Vec3& p : points) centroid += p;
    centroid /= static_cast<float>(points.size());
    float volume = 0.0f;
    for (const auto& t : triangles) {
        const Vec3 cross = glm::cross(points[t[1]] - points[t[0]], points[t[2]] - points[t[0]]);
        for (int k : t) sums[Key(points[k])] += cross;
        volume += glm::dot(points[t[0]] - centroid, cross);
    }
    const float side = options.closed && volume < 0.0f ? -1.0f : 1.0f;

    if (options.faceted) {
        for (const auto& t : triangles) {
            const Vec3 cross = glm::cross(points[t[1]] - points[t[0]], points[t[2]] - points[t[0]]);
            // The slivers at the poles have no normal of their own; AddTriangle would drop them.
            const float longest = std::max({glm::length(points[t[1]] - points[t[0]]), glm::length(points[t[2]] - points[t[1]]),
                                            glm::length(points[t[0]] - points[t[2]])});
            if (glm::length(cross) <= 1e-4f * longest * longest) continue;
            const Vec3 normal = SafeNormalize(cross * side);
            std::uint32_t corners[3];
            for (int c = 0; c < 3; ++c) {
                const int k = t[c];
                corners[c] = AddVertex(placement, points[k], normal, color(params[k].x, params[k].y, points[k]));
                mesh_.vertices[corners[c]].uv = params[k];
            }
            AddTriangle(corners[0], corners[1], corners[2]);
        }
        return *this;
    }
    const std::uint32_t base = static_cast<std::uint32_t>(mesh_.vertices.size());
    for (std::size_t k = 0; k < points.size(); ++k) {
        const Vec3 normal = SafeNormalize(sums[Key(points[k])] * side);
        const std::uint32_t index = AddVertex(placement, points[k], normal, color(params[k].x, params[k].y, points[k]));
        mesh_.vertices[index].uv = params[k];
    }
    for (const auto& t : triangles) AddTriangle(base + t[0], base + t[1], base + t[2]);
    if (options.twoSided) {
        const std::uint32_t back = static_cast<std::uint32_t>(mesh_.vertices.size());
        for (std::size_t k = 0; k < points.size(); ++k) {
            engine::Vertex v = mesh_.vertices[base + k];
            v.position -= v.normal * kBackOffset;
            v.normal = -v.normal;
            mesh_.vertices.push_back(v);
        }
        for (const auto& t : triangles) AddTriangle(back + t[0], back + t[1], back + t[2]);
    }
    return *this;
}

MeshBuilder& MeshBuilder::Lathe(const Mat4& placement, const std::vector<Vec2>& profile, const ColorFn& color,
                                int segments, const std::function<float(float, float)>& radiusScale, float twist,
                                bool faceted) {
    if (profile.size() < 2) return *this;
    SurfaceOptions options;
    options.faceted = faceted;
    options.uSegments = segments;
    options.vSegments = static_cast<int>(profile.size()) - 1;
    const int last = options.vSegments;
    return Surface(
        placement,
        [&](float u, float v) {
            const int j = std::clamp(static_cast<int>(std::lround(v * last)), 0, last);
            const Vec2 p = profile[j];
            const float around = u + twist * v;
            const float scale = radiusScale ? radiusScale(around - std::floor(around), v) : 1.0f;
            const float angle = 2.0f * engine::kPi * around;
            return Vec3(std::cos(angle) * p.x * scale, p.y, std::sin(angle) * p.x * scale);
        },
        [&](float u, float v, const Vec3& p) {
            const float around = u + twist * v;
            return color(around - std::floor(around), v, p);
        },
        options);
}

MeshBuilder& MeshBuilder::Lathe(const Mat4& placement, const std::vector<Vec2>& profile, const Color& color,
                                int segments) {
    return Lathe(placement, profile, Solid(color), segments);
}

MeshBuilder& MeshBuilder::Tube(const Mat4& placement, const std::vector<Vec3>& points, const RadiusFn& radius,
                               const ColorFn& color, int segments, int steps) {
    if (points.size() < 2) return *this;
    // The path, sampled evenly by parameter, and frames carried along it without twisting.
    const int perSegment = std::max(1, steps / static_cast<int>(points.size() - 1));
    std::vector<Vec3> path = points.size() >= 3 ? SmoothPoints(points, perSegment) : points;
    if (points.size() == 2) {
        path.clear();
        for (int s = 0; s <= steps; ++s) path.push_back(glm::mix(points[0], points[1], static_cast<float>(s) / steps));
    }
    const int n = static_cast<int>(path.size());
    std::vector<Vec3> tangents(n), normals(n), binormals(n);
    for (int i = 0; i < n; ++i)
        tangents[i] = SafeNormalize(path[std::min(i + 1, n - 1)] - path[std::max(i - 1, 0)], Vec3(1, 0, 0));
    Vec3 up = std::fabs(tangents[0].y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0);
    normals[0] = SafeNormalize(glm::cross(tangents[0], glm::cross(up, tangents[0])));
    for (int i = 1; i < n; ++i) {
        const Vec3 projected = normals[i - 1] - tangents[i] * glm::dot(normals[i - 1], tangents[i]);
        normals[i] = SafeNormalize(projected, normals[i - 1]);
    }
    for (int i = 0; i < n; ++i) binormals[i] = glm::cross(tangents[i], normals[i]);

    SurfaceOptions options;
    options.uSegments = segments;
    options.vSegments = n - 1;
    auto point = [&](float u, float v) {
        const int i = std::clamp(static_cast<int>(std::lround(v * (n - 1))), 0, n - 1);
        const float angle = 2.0f * engine::kPi * u;
        return path[i] + radius(v) * (std::cos(angle) * normals[i] + std::sin(angle) * binormals[i]);
    };
    Surface(placement, point, color, options);
    // Flat caps where the tube does not close to a point.
    for (const int end : {0, n - 1}) {
        const float t = end == 0 ? 0.0f : 1.0f;
        const float r = radius(t);
        if (r <= 1e-4f) continue;
        const Vec3 outward = end == 0 ? -tangents[0] : tangents[n - 1];
        const std::uint32_t centre = AddVertex(placement, path[end], outward, color(0.0f, t, path[end]));
        std::vector<std::uint32_t> rim;
        for (int s = 0; s <= segments; ++s) {
            const Vec3 p = point(static_cast<float>(s % segments) / segments, t);
            rim.push_back(AddVertex(placement, p, outward, color(static_cast<float>(s) / segments, t, p)));
        }
        for (int s = 0; s < segments; ++s) AddTriangle(centre, rim[s], rim[s + 1]);
    }
    return *this;
}

MeshBuilder& MeshBuilder::Leaf(const Mat4& placement, float length, float width, float curl, const Color& color,
                               const Color& tipColor, int steps) {
    // Across: the two edges and the midrib. The leaf is flat on each side of the midrib, so more
    // points across would add triangles and no shape.
    SurfaceOptions options;
    options.uSegments = 2;
    options.vSegments = steps;
    options.closed = false;
    options.twoSided = true;
    options.wrapU = false;
    return Surface(
        placement,
        [=](float u, float v) {
            const float across = 2.0f * u - 1.0f;  // -1..1
            const float half = 0.5f * width * std::pow(std::sin(engine::kPi * std::min(v * 0.92f + 0.04f, 1.0f)), 0.7f);
            // A shallow gutter along the midrib, and the droop towards the tip.
            const float y = -curl * v * v + std::fabs(across) * half * 0.35f;
            return Vec3(length * v, y, across * half);
        },
        [=](float, float v, const Vec3&) { return glm::mix(color, tipColor, v); }, options);
}

MeshBuilder& MeshBuilder::RoundedBox(const Mat4& placement, const Color& color, float roundness, int segments) {
    const float e = std::clamp(roundness, 0.02f, 1.0f);
    SurfaceOptions options;
    options.uSegments = segments;
    options.vSegments = std::max(4, segments / 2);
    return Surface(
        placement,
        [e](float u, float v) {
            const float theta = 2.0f * engine::kPi * u;
            const float phi = engine::kPi * (v - 0.5f);
            const float c = SignedPower(std::cos(phi), e);
            return Vec3(c * SignedPower(std::cos(theta), e), SignedPower(std::sin(phi), e),
                        c * SignedPower(std::sin(theta), e)) *
                   0.5f;
        },
        Solid(color), options);
}

namespace {

// A contact shadow carried along when its model is moved: its soft edge grows as its shape does,
// by the mean of its two ways.
engine::GroundShadow Moved(const engine::GroundShadow& shadow, const Mat4& placement) {
    engine::GroundShadow out = shadow;
    out.centre = Vec3(placement * engine::Vec4(shadow.centre, 1.0f));
    out.across = Vec3(placement * engine::Vec4(shadow.across, 0.0f));
    out.along = Vec3(placement * engine::Vec4(shadow.along, 0.0f));
    const float before = glm::length(shadow.across) * glm::length(shadow.along);
    const float after = glm::length(out.across) * glm::length(out.along);
    const float grow = before > 0.0f ? std::sqrt(after / before) : 1.0f;
    out.corner *= grow;
    out.fade *= grow;
    return out;
}

}  // namespace

MeshBuilder& MeshBuilder::GroundShadow(const Mat4& placement, float corner, float fade, float opacity) {
    engine::GroundShadow shadow;
    shadow.centre = Vec3(placement * engine::Vec4(0.0f, 0.0f, 0.0f, 1.0f));
    shadow.across = Vec3(placement * engine::Vec4(0.5f, 0.0f, 0.0f, 0.0f));
    shadow.along = Vec3(placement * engine::Vec4(0.0f, 0.0f, 0.5f, 0.0f));
    shadow.corner = corner;
    shadow.fade = fade;
    shadow.opacity = opacity;
    mesh_.groundShadows.push_back(shadow);
    return *this;
}

MeshBuilder& MeshBuilder::Append(const engine::Mesh& other, const Mat4& placement, const Color& tint) {
    const std::uint32_t base = static_cast<std::uint32_t>(mesh_.vertices.size());
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(placement)));
    for (engine::Vertex v : other.vertices) {
        v.position = Vec3(placement * engine::Vec4(v.position, 1.0f));
        v.normal = SafeNormalize(normalMatrix * v.normal);
        v.color *= tint;
        mesh_.vertices.push_back(v);
    }
    for (std::size_t i = 0; i + 2 < other.indices.size(); i += 3)
        AddTriangle(base + other.indices[i], base + other.indices[i + 1], base + other.indices[i + 2]);
    for (const engine::GroundShadow& shadow : other.groundShadows) mesh_.groundShadows.push_back(Moved(shadow, placement));
    return *this;
}

MeshBuilder& MeshBuilder::Transform(const Mat4& placement) {
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(placement)));
    for (engine::Vertex& v : mesh_.vertices) {
        v.position = Vec3(placement * engine::Vec4(v.position, 1.0f));
        v.normal = SafeNormalize(normalMatrix * v.normal);
    }
    if (glm::determinant(glm::mat3(placement)) < 0.0f)
        for (std::size_t i = 0; i + 2 < mesh_.indices.size(); i += 3) std::swap(mesh_.indices[i + 1], mesh_.indices[i + 2]);
    for (engine::GroundShadow& shadow : mesh_.groundShadows) shadow = Moved(shadow, placement);
    return *this;
}

std::vector<Vec2> MeshBuilder::Smooth(const std::vector<Vec2>& points, int perSegment) {
    return SmoothPoints(points, perSegment);
}

std::vector<Vec2> MeshBuilder::Even(const std::vector<Vec2>& points, int count) {
    if (points.size() < 2 || count < 2) return points;
    const std::vector<Vec2> fine = SmoothPoints(points, 32);
    std::vector<float> along(fine.size(), 0.0f);
    for (std::size_t i = 1; i < fine.size(); ++i) along[i] = along[i - 1] + glm::length(fine[i] - fine[i - 1]);
    std::vector<Vec2> out;
    std::size_t i = 1;
    for (int k = 0; k < count; ++k) {
        const float at = along.back() * static_cast<float>(k) / static_cast<float>(count - 1);
        while (i + 1 < fine.size() && along[i] < at) ++i;
        const float span = along[i] - along[i - 1];
        const float t = span > 0.0f ? std::clamp((at - along[i - 1]) / span, 0.0f, 1.0f) : 0.0f;
        out.push_back(glm::mix(fine[i - 1], fine[i], t));
    }
    out.front() = points.front();
    out.back() = points.back();
    return out;
}

}  // namespace content
