#pragma once
// Builds meshes in code from simple parts (boxes, rounded ellipsoids, cylinders, cones), each with
// its own colour and placement, merged into one mesh. Every model of the game is made this way;
// there are no asset files.

#include <memory>
#include <string>

#include "engine/Graphics.h"

namespace content {

class MeshBuilder {
public:
    explicit MeshBuilder(std::string name) { mesh_.name = std::move(name); }

    // Parts. `placement` moves, turns and scales the unit part; colours are linear RGBA.
    MeshBuilder& Box(const engine::Mat4& placement, const engine::Color& color);
    MeshBuilder& Ellipsoid(const engine::Mat4& placement, const engine::Color& color, int rings = 10, int segments = 16);
    MeshBuilder& Cylinder(const engine::Mat4& placement, const engine::Color& color, int segments = 16);
    MeshBuilder& Cone(const engine::Mat4& placement, const engine::Color& color, int segments = 16);
    // A flat quad in the xz plane facing up (+y), for floors and signs.
    MeshBuilder& Quad(const engine::Mat4& placement, const engine::Color& color);

    engine::Mesh& Mesh() { return mesh_; }
    engine::MeshRef Build() const { return std::make_shared<const engine::Mesh>(mesh_); }

    // Placement helpers.
    static engine::Mat4 At(const engine::Vec3& position, const engine::Vec3& scale = engine::Vec3(1.0f),
                           const engine::Vec3& eulerDegrees = engine::Vec3(0.0f));

private:
    std::uint32_t AddVertex(const engine::Mat4& placement, const engine::Vec3& position, const engine::Vec3& normal,
                            const engine::Color& color);
    void AddTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c);
    engine::Mesh mesh_;
};

}  // namespace content
