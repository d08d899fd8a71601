#pragma once
// Builds meshes in code from simple parts (boxes, rounded ellipsoids, cylinders, cones, lathes,
// tubes and free parametric surfaces), each with its own colour and placement, merged into one
// mesh. Every model of the game is made this way; there are no asset files.
//
// Winding: every triangle runs counter-clockwise on screen when its front is towards the camera
// (the default front face of GL; in world terms (b - a) x (c - a) points against the normal,
// because the world is left-handed). Parts are wound by their normals as they are added, so a
// mirrored placement still comes out right.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Graphics.h"

namespace content {

class MeshBuilder {
public:
    // A surface point from its parameters u (across, 0..1) and v (along, 0..1).
    using SurfaceFn = std::function<engine::Vec3(float u, float v)>;
    // The colour at a surface point, from its parameters and its position before placement.
    using ColorFn = std::function<engine::Color(float u, float v, const engine::Vec3& position)>;
    // The radius along a path, 0..1.
    using RadiusFn = std::function<float(float t)>;

    explicit MeshBuilder(std::string name) { mesh_.name = std::move(name); }

    // Parts. `placement` moves, turns and scales the unit part; colours are linear RGBA.
    MeshBuilder& Box(const engine::Mat4& placement, const engine::Color& color);
    MeshBuilder& Ellipsoid(const engine::Mat4& placement, const engine::Color& color, int rings = 10, int segments = 16);
    MeshBuilder& Cylinder(const engine::Mat4& placement, const engine::Color& color, int segments = 16);
    MeshBuilder& Cone(const engine::Mat4& placement, const engine::Color& color, int segments = 16);
    // A flat quad in the xz plane facing up (+y), for floors and signs.
    MeshBuilder& Quad(const engine::Mat4& placement, const engine::Color& color);

    // A smooth surface over a grid of u x v cells. With `closed` the surface encloses a volume and
    // its normals are turned outwards whatever way the parameters run; otherwise the front is
    // where dP/du x dP/dv points, and `twoSided` adds the back as well, a hair behind the front.
    struct SurfaceOptions {
        int uSegments = 16;
        int vSegments = 8;
        bool closed = true;
        bool twoSided = false;
        bool wrapU = true;  // u = 0 and u = 1 meet (seam normals are shared)
        // Every triangle with its own normal, so that its facets show: studs and scales that would
        // need many more points to show through smooth shading.
        bool faceted = false;
    };
    MeshBuilder& Surface(const engine::Mat4& placement, const SurfaceFn& position, const ColorFn& color,
                         const SurfaceOptions& options);
    // A body of revolution about y: `profile` holds (radius, y) points from the bottom pole to the
    // top one. `radiusScale` (optional) changes the radius by angle (0..1 around) and height (0..1),
    // for ribs and bumps. With a `twist` the mesh's columns wind round the body, `twist` turns from
    // bottom to top (the body's shape stays the same): a pattern of diagonal grooves then gets
    // them along the mesh's own edges, and so needs far fewer points to show.
    MeshBuilder& Lathe(const engine::Mat4& placement, const std::vector<engine::Vec2>& profile, const ColorFn& color,
                       int segments = 20, const std::function<float(float around, float along)>& radiusScale = {},
                       float twist = 0.0f, bool faceted = false);
    MeshBuilder& Lathe(const engine::Mat4& placement, const std::vector<engine::Vec2>& profile,
                       const engine::Color& color, int segments = 20);
    // A round tube along a smooth path through `points` (Catmull-Rom), closed at both ends when the
    // radius there is 0.
    MeshBuilder& Tube(const engine::Mat4& placement, const std::vector<engine::Vec3>& points, const RadiusFn& radius,
                      const ColorFn& color, int segments = 10, int steps = 16);
    // A flat, two-sided leaf in the xz plane from its base at the origin to its tip at +x, `width`
    // wide at the middle, bent by `curl` (its tip droops by that much in y).
    MeshBuilder& Leaf(const engine::Mat4& placement, float length, float width, float curl, const engine::Color& color,
                      const engine::Color& tipColor, int steps = 8);
    // A box with rounded edges (a superellipsoid): `roundness` 0 square, 1 a sphere.
    MeshBuilder& RoundedBox(const engine::Mat4& placement, const engine::Color& color, float roundness = 0.2f,
                            int segments = 16);

    // A soft contact shadow where the model meets the ground: the unit square of the xz plane
    // (-0.5..0.5) moved by `placement`, its corners rounded by `corner`, fading out over `fade` past
    // its edge (both in the model's units). It moves, turns and scales with the model.
    MeshBuilder& GroundShadow(const engine::Mat4& placement, float corner, float fade, float opacity);

    // Another mesh merged in, moved by `placement` and its colours multiplied by `tint`.
    MeshBuilder& Append(const engine::Mesh& other, const engine::Mat4& placement,
                        const engine::Color& tint = engine::Color(1.0f));
    // Moves everything built so far.
    MeshBuilder& Transform(const engine::Mat4& placement);

    // From here on, leaves out every triangle turned away from `towardsViewer` or edge-on to it:
    // for a model that stands still under a camera that never turns (the market's furniture under
    // its fixed view), whose far sides would only be drawn to be hidden. A zero vector keeps all.
    MeshBuilder& SeenFrom(const engine::Vec3& towardsViewer);

    engine::Mesh& Mesh() { return mesh_; }
    // The mesh, without the vertices of the triangles left out.
    engine::MeshRef Build() const;

    // Placement helpers.
    static engine::Mat4 At(const engine::Vec3& position, const engine::Vec3& scale = engine::Vec3(1.0f),
                           const engine::Vec3& eulerDegrees = engine::Vec3(0.0f));
    // A uniform colour for the surface parts.
    static ColorFn Solid(const engine::Color& color);
    // A smooth curve through the points (Catmull-Rom), `perSegment` points between each two.
    static std::vector<engine::Vec2> Smooth(const std::vector<engine::Vec2>& points, int perSegment);
    // `count` points evenly spaced along that smooth curve, from its first point to its last: rings
    // of a lathe spread by length, not by how close the points were given.
    static std::vector<engine::Vec2> Even(const std::vector<engine::Vec2>& points, int count);

private:
    std::uint32_t AddVertex(const engine::Mat4& placement, const engine::Vec3& position, const engine::Vec3& normal,
                            const engine::Color& color);
    // Adds the triangle wound to face the way its vertices' normals point.
    void AddTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c);
    engine::Mesh mesh_;
    engine::Vec3 towardsViewer_{0.0f};
    bool leftOut_ = false;
};

}  // namespace content
