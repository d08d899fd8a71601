#include "content/MeshBuilder.h"

#include <cmath>

namespace content {

using engine::Color;
using engine::Mat4;
using engine::Vec3;

Mat4 MeshBuilder::At(const Vec3& position, const Vec3& scale, const Vec3& eulerDegrees) {
    Mat4 m = glm::translate(Mat4(1.0f), position);
    m *= glm::mat4_cast(engine::FromEuler(eulerDegrees));
    return glm::scale(m, scale);
}

std::uint32_t MeshBuilder::AddVertex(const Mat4& placement, const Vec3& position, const Vec3& normal,
                                     const Color& color) {
    engine::Vertex v;
    v.position = Vec3(placement * engine::Vec4(position, 1.0f));
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(placement)));
    v.normal = glm::normalize(normalMatrix * normal);
    v.color = color;
    mesh_.vertices.push_back(v);
    return static_cast<std::uint32_t>(mesh_.vertices.size() - 1);
}

void MeshBuilder::AddTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    mesh_.indices.insert(mesh_.indices.end(), {a, b, c});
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
        AddTriangle(i0, i1, i2);
        AddTriangle(i0, i2, i3);
    }
    return *this;
}

MeshBuilder& MeshBuilder::Ellipsoid(const Mat4& placement, const Color& color, int rings, int segments) {
    // A unit sphere of radius 0.5, scaled by the placement.
    const std::uint32_t base = static_cast<std::uint32_t>(mesh_.vertices.size());
    for (int r = 0; r <= rings; ++r) {
        const float phi = engine::kPi * static_cast<float>(r) / rings;
        for (int s = 0; s <= segments; ++s) {
            const float theta = 2.0f * engine::kPi * static_cast<float>(s) / segments;
            const Vec3 n(std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta));
            AddVertex(placement, n * 0.5f, n, color);
        }
    }
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            const std::uint32_t a = base + r * (segments + 1) + s;
            const std::uint32_t b = a + segments + 1;
            AddTriangle(a, b, a + 1);
            AddTriangle(a + 1, b, b + 1);
        }
    return *this;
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
            if (y > 0)
                AddTriangle(c, e1, e0);
            else
                AddTriangle(c, e0, e1);
        }
    }
    return *this;
}

MeshBuilder& MeshBuilder::Cone(const Mat4& placement, const Color& color, int segments) {
    // Base radius 0.5 at y = -0.5, tip at y = 0.5.
    const Vec3 tip(0, 0.5f, 0);
    for (int s = 0; s < segments; ++s) {
        const float a0 = 2.0f * engine::kPi * s / segments;
        const float a1 = 2.0f * engine::kPi * (s + 1) / segments;
        const Vec3 p0(std::cos(a0) * 0.5f, -0.5f, std::sin(a0) * 0.5f);
        const Vec3 p1(std::cos(a1) * 0.5f, -0.5f, std::sin(a1) * 0.5f);
        const Vec3 n = glm::normalize(glm::cross(p1 - tip, p0 - tip));
        const std::uint32_t i0 = AddVertex(placement, p0, n, color);
        const std::uint32_t i1 = AddVertex(placement, p1, n, color);
        const std::uint32_t i2 = AddVertex(placement, tip, n, color);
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
    AddTriangle(i0, i2, i1);
    AddTriangle(i0, i3, i2);
    return *this;
}

}  // namespace content
