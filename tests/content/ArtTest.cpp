// The market's look, checked without a screen: the meshes are sound, every food kind has its own
// outline and its kind's colour where the player looks at it (the apple its apple's shape), the
// customer is laid out for the customer logic, walks when told to and shows the camera its face,
// the level layouts stay off the shelves and the lane, and the pictures show what they should. The
// foods, locks and checkout are read from the real market.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <optional>
#include <set>

#include "board/FoodController.h"
#include "content/Art.h"
#include "content/ArtParts.h"
#include "content/FoodKinds.h"
#include "content/Figures.h"
#include "content/Gallery.h"
#include "content/Levels.h"
#include "customers/CustomerMove.h"
#include "content/MeshBuilder.h"
#include "content/Templates.h"
#include "content/Tuning.h"
#include "support/MarketFixture.h"
#include "support/TierSave.h"

namespace {

using engine::Color;
using engine::Mat4;
using engine::Node;
using engine::Vec2;
using engine::Vec3;

// ---- Helpers ------------------------------------------------------------------------------------

struct Placed {
    // Borrowed from the node that owns the renderer, so a Placed must not outlive the scene nodes
    // it was gathered from.
    const engine::MeshRenderer* renderer;
    // World matrix copied at the moment of collecting. If the node moves afterwards this entry
    // keeps the old placement, so collect again after stepping the world.
    Mat4 world;
};

// The meshes drawn under a node: a part switched off (the face a customer shows only once paying)
// is not.
void CollectMeshes(const Node& node, std::vector<Placed>& out) {
    for (const auto& c : node.Components())
        if (auto* r = dynamic_cast<const engine::MeshRenderer*>(c.get()))
            if (r->mesh) out.push_back({r, node.WorldMatrix()});
    for (std::size_t i = 0; i < node.ChildCount(); ++i)
        if (node.Child(i)->ActiveSelf()) CollectMeshes(*node.Child(i), out);
}

// Starts the recursion with a fresh list. A subtree without meshes gives an empty vector, which is
// why tests that expect meshes check for that first.
std::vector<Placed> MeshesUnder(const Node& node) {
    std::vector<Placed> out;
    CollectMeshes(node, out);
    return out;
}

// Adds at most one collider for each node, inactive nodes included. The tests mostly compare the
// result with 0, meaning nothing in the subtree can catch a tap.
int CountColliders(const Node& node) {
    int n = node.GetComponent<engine::BoxCollider>() ? 1 : 0;
    for (std::size_t i = 0; i < node.ChildCount(); ++i) n += CountColliders(*node.Child(i));
    return n;
}

// The fourth coordinate is 1 so that the matrix's translation applies to the point. The resulting
// w is dropped without a division, which is right for placements but not for perspective matrices.
Vec3 At(const Mat4& m, const Vec3& p) { return Vec3(m * engine::Vec4(p, 1.0f)); }

// An axis-aligned box that grows point by point. It starts inside out, min at 1e9 and max at -1e9,
// so the first Add sets both corners to that point. A box that got no points keeps a hugely
// negative size, which fails the size checks instead of passing as zero.
struct Bounds {
    Vec3 min{1e9f};
    Vec3 max{-1e9f};
    void Add(const Vec3& p) {
        min = glm::min(min, p);
        max = glm::max(max, p);
    }
    Vec3 Size() const { return max - min; }
    Vec3 Centre() const { return (min + max) * 0.5f; }
};

// With the default identity matrix the bounds are in the mesh's own space. A matrix moves each
// vertex before it is added, so a turned mesh gets a tight box and not the box of a turned box.
Bounds BoundsOf(const engine::Mesh& mesh, const Mat4& m = Mat4(1.0f)) {
    Bounds b;
    for (const auto& v : mesh.vertices) b.Add(At(m, v.position));
    return b;
}

// Uses the vertices as the mesh stores them, so blend shape weights do not widen the result. All
// meshes below the node count, the children's too.
Bounds WorldBounds(const Node& node) {
    Bounds b;
    for (const Placed& p : MeshesUnder(node))
        for (const auto& v : p.renderer->mesh->vertices) b.Add(At(p.world, v.position));
    return b;
}

// The market camera's turn: it looks down at 55 degrees along +z.
engine::Quat MarketView() { return engine::FromEuler(content::MarketTuning().cameraEuler); }

// What FirstHit reports. The distance is in multiples of the direction's length, so it is a true
// distance only when the ray direction has length 1, as it has in the callers here.
struct RayHit {
    float distance;
    Color color;  // the vertex colours, interpolated
};

// The first triangle a ray meets.
std::optional<RayHit> FirstHit(const engine::Mesh& mesh, const Mat4& m, const Vec3& origin, const Vec3& direction) {
    // Each triangle is moved by the matrix and solved for the barycentric weights u and v and the
    // ray distance t. Nothing rejects a negative determinant, so triangles are hit from behind as
    // well. That matters when meshes with and without their back faces are compared: a wrongly
    // dropped front face would reveal something further away.
    float best = 1e30f;
    std::optional<RayHit> seen;
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        const auto& a = mesh.vertices[mesh.indices[i]];
        const auto& b = mesh.vertices[mesh.indices[i + 1]];
        const auto& c = mesh.vertices[mesh.indices[i + 2]];
        const Vec3 p0 = At(m, a.position), p1 = At(m, b.position), p2 = At(m, c.position);
        const Vec3 e1 = p1 - p0, e2 = p2 - p0;
        const Vec3 h = glm::cross(direction, e2);
        const float det = glm::dot(e1, h);
        // A determinant near zero means the ray runs along the triangle's plane or the triangle
        // has no area. Dividing by it below would give infinities or NaN.
        if (std::fabs(det) < 1e-12f) continue;
        const Vec3 s = origin - p0;
        const float u = glm::dot(s, h) / det;
        const Vec3 q = glm::cross(s, e1);
        const float v = glm::dot(direction, q) / det;
        const float t = glm::dot(e2, q) / det;
        // Throws out points beyond an edge, hits behind the origin, and hits no nearer than the
        // best so far. On an exact tie the earlier triangle in the index list keeps its colour.
        if (u < 0 || v < 0 || u + v > 1 || t <= 0 || t >= best) continue;
        best = t;
        // The weights belong to a, b and c in this order. With u = 0.25 and v = 0.5 the hit takes
        // 0.25 of a, 0.25 of b and 0.5 of c.
        seen = RayHit{t, a.color * (1 - u - v) + b.color * u + c.color * v};
    }
    return seen;
}

// The outline of a mesh as the market camera sees it: which cells of a fixed grid over the view
// plane its triangles cover (the same grid for every food, so size counts too).
constexpr int kCells = 40;
// The window is 0.8 wide and 0.8 high, so a cell measures 0.02 by 0.02. It reaches higher than it
// goes low because the foods stand on their origin. Parts outside the window leave no mark.
const Vec2 kViewLo(-0.4f, -0.3f), kViewHi(0.4f, 0.5f);

// Turns the vertices into camera space and drops the depth, which makes a parallel projection
// without perspective. A cell is set when its centre lies in any triangle, so a triangle that
// falls between the centres sets none.
std::vector<bool> Silhouette(const engine::Mesh& mesh) {
    const Vec2 lo = kViewLo, hi = kViewHi;
    const engine::Quat toView = glm::inverse(MarketView());
    std::vector<Vec2> flat;
    for (const auto& v : mesh.vertices) flat.push_back(Vec2(toView * v.position));
    std::vector<bool> mask(kCells * kCells, false);
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        const Vec2 a = flat[mesh.indices[i]], b = flat[mesh.indices[i + 1]], c = flat[mesh.indices[i + 2]];
        const Vec2 tmin = glm::min(a, glm::min(b, c)), tmax = glm::max(a, glm::max(b, c));
        // Twice the signed area. Its sign follows the winding on screen, and dividing the weights
        // below by it cancels that sign, so triangles facing away count towards the outline too.
        const float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        if (std::fabs(area) < 1e-12f) continue;
        for (int y = 0; y < kCells; ++y)
            for (int x = 0; x < kCells; ++x) {
                // The cell's centre. For x = 0 it is -0.4 + 0.8 * 0.5 / 40 = -0.39.
                const Vec2 p = lo + (hi - lo) * Vec2((x + 0.5f) / kCells, (y + 0.5f) / kCells);
                // A cheap box test first. Each triangle runs through all 1600 cells, and most of
                // them are far from it.
                if (p.x < tmin.x || p.y < tmin.y || p.x > tmax.x || p.y > tmax.y) continue;
                // Weights of corners a and b; c has the rest. With a = (0,0), b = (1,0), c = (0,1)
                // and p = (0.25, 0.25) the area is 1, w0 is 0.5 and w1 is 0.25. They sum to 0.75,
                // so the point is inside.
                const float w0 = ((b.x - p.x) * (c.y - p.y) - (b.y - p.y) * (c.x - p.x)) / area;
                const float w1 = ((c.x - p.x) * (a.y - p.y) - (c.y - p.y) * (a.x - p.x)) / area;
                if (w0 >= 0 && w1 >= 0 && w0 + w1 <= 1) mask[y * kCells + x] = true;
            }
    }
    return mask;
}

// The middle of an outline (its cells' centroid), in the view plane.
Vec2 MiddleOf(const std::vector<bool>& mask) {
    // Averages the same cell centres that Silhouette sampled, so the result can be used directly
    // as a point in the view plane. An empty mask gives the origin. For a strongly hollow outline
    // the centroid may fall outside the shape, so a caller shooting a ray through it has to check
    // for a miss.
    Vec2 sum(0.0f);
    int count = 0;
    for (int y = 0; y < kCells; ++y)
        for (int x = 0; x < kCells; ++x)
            if (mask[y * kCells + x]) {
                sum += kViewLo + (kViewHi - kViewLo) * Vec2((x + 0.5f) / kCells, (y + 0.5f) / kCells);
                ++count;
            }
    return count ? sum / static_cast<float>(count) : Vec2(0.0f);
}

// Shared cells divided by the cells set in either mask: 30 shared of 50 gives 0.6. Both masks must
// have the same size. Two empty masks count as identical, so foods that drew nothing fail the
// "less than" checks instead of passing them.
float Overlap(const std::vector<bool>& a, const std::vector<bool>& b) {
    int both = 0, either = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        both += a[i] && b[i];
        either += a[i] || b[i];
    }
    return either ? static_cast<float>(both) / either : 1.0f;
}

// The weights add up to 1, so a grey keeps its own value and white gives 1. Green counts most and
// blue least.
float Lightness(const Color& c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }

// How a colour looks to a player who cannot tell red from green (deuteranopia, after Viénot).
Color WithoutRedGreen(const Color& c) {
    // Red and green collapse into one weighted value, while greys stay as they are because the
    // weights sum to 1. Pure red becomes about (0.29, 0.29, -0.02). The slightly negative blue is
    // harmless here, since the result is only compared and never drawn.
    const float rg = 0.29275f * c.r + 0.70725f * c.g;
    return {rg, rg, -0.02234f * c.r + 0.02234f * c.g + c.b, 1.0f};
}

// Each channel has to be within the tolerance by itself; differences are not added up. Alpha is
// left out.
bool Near(const Color& a, const Color& b, float tolerance) {
    return std::fabs(a.r - b.r) <= tolerance && std::fabs(a.g - b.g) <= tolerance && std::fabs(a.b - b.b) <= tolerance;
}

// Readable label for failure messages. The number must be a valid kind, as in the loops up to
// kFoodKindCount.
std::string Name(int kind) { return FoodTypeName(static_cast<FoodTypes>(kind)); }

// The first of several placed meshes a ray meets, and which.
struct PlacedHit {
    const Placed* placed = nullptr;
    RayHit hit{0.0f, Color(0.0f)};
};
std::optional<PlacedHit> FirstHitAmong(const std::vector<Placed>& meshes, const Vec3& origin, const Vec3& direction) {
    std::optional<PlacedHit> best;
    for (const Placed& p : meshes)
        if (const auto hit = FirstHit(*p.renderer->mesh, p.world, origin, direction))
            if (!best || hit->distance < best->hit.distance) best = PlacedHit{&p, *hit};
    return best;
}

// The figure's face, its two eyes and its smile, seen along `view` in their own colours: on the
// front of the head, turned towards the viewer, and hidden by nothing of the figure (hair, cap,
// hands), all over the side of each that faces the viewer.
void ExpectFaceInSight(Node& figure, const Vec3& view, const std::string& what) {
    SCOPED_TRACE(what);
    const Node* face = figure.Find("Body/Head/Face");
    ASSERT_NE(face, nullptr);
    ASSERT_TRUE(face->ActiveInHierarchy());
    const auto* renderer = face->GetComponent<engine::MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    const Mat4 m = face->WorldMatrix();
    const glm::mat3 normals = glm::transpose(glm::inverse(glm::mat3(m)));
    const engine::Quat turn = figure.Rotation();
    const Vec3 forward = turn * Vec3(0, 0, 1);
    EXPECT_GT(glm::dot(forward, -view), 0.5f) << "the figure turned towards the camera";
    const Node* head = face->Parent();
    const Vec3 headMiddle = BoundsOf(*head->GetComponent<engine::MeshRenderer>()->mesh, head->WorldMatrix()).Centre();
    // The parts by their colours, each eye by the side it sits on.
    struct Part {
        const char* name;
        Color color;
        std::function<bool(const Vec3&)> in;
    };
    const Part parts[] = {{"left eye", content::kEyeColor, [](const Vec3& p) { return p.x < 0.0f; }},
                          {"right eye", content::kEyeColor, [](const Vec3& p) { return p.x > 0.0f; }},
                          {"smile", content::kMouthColor, [](const Vec3&) { return true; }}};
    const std::vector<Placed> all = MeshesUnder(figure);
    for (const Part& part : parts) {
        std::vector<std::pair<Vec3, Vec3>> facing;  // points and normals on the viewer's side
        for (const auto& v : renderer->mesh->vertices) {
            if (!Near(v.color, part.color, 1e-3f) || !part.in(v.position)) continue;
            const Vec3 n = glm::normalize(normals * v.normal);
            if (glm::dot(n, -view) > 0.3f) facing.emplace_back(At(m, v.position), n);
        }
        ASSERT_GT(facing.size(), 3u) << part.name << " turned towards the camera";
        int seen = 0;
        for (const auto& [p, n] : facing) {
            // Just under the surface there, a hair aside so as not to run along the mesh's edges.
            const Vec3 aim = p - n * 0.006f + turn * Vec3(0.0013f, 0.0021f, 0.0f);
            const auto hit = FirstHitAmong(all, aim - view * 10.0f, view);
            if (hit && hit->placed->renderer == renderer && Near(hit->hit.color * renderer->material.color, part.color, 0.02f))
                ++seen;
        }
        EXPECT_GE(seen, static_cast<int>(0.8f * static_cast<float>(facing.size())))
            << part.name << ": in sight at " << seen << " of " << facing.size() << " points";
    }
    // Two eyes on the front of the head, apart, over the smile.
    auto middleOf = [&](const Part& part) {
        Vec3 sum(0.0f);
        int count = 0;
        for (const auto& v : renderer->mesh->vertices)
            if (Near(v.color, part.color, 1e-3f) && part.in(v.position)) {
                sum += At(m, v.position);
                ++count;
            }
        return count ? sum / static_cast<float>(count) : headMiddle;
    };
    const Vec3 left = middleOf(parts[0]), right = middleOf(parts[1]), smile = middleOf(parts[2]);
    for (const Vec3& p : {left, right, smile}) EXPECT_GT(glm::dot(p - headMiddle, forward), 0.1f) << "on the front of the head";
    EXPECT_GT(glm::distance(left, right), 0.1f) << "the eyes apart";
    EXPECT_GT(glm::dot(left - smile, turn * Vec3(0, 1, 0)), 0.05f) << "the eyes over the smile";
}

// ---- Mesh soundness ----------------------------------------------------------------------------

// Every index in range, unit normals, next to no slivers, and every triangle wound the way the
// renderer's front faces run: counter-clockwise on screen when its front faces the camera.
void ExpectWellFormed(const engine::Mesh& mesh, const std::string& what) {
    // An ASSERT that fails in this helper leaves only the helper, and the calling test goes on.
    // The trace names the mesh in each failure. The index range is checked before the triangle
    // loop reads vertices through those indices.
    SCOPED_TRACE(what);
    ASSERT_FALSE(mesh.vertices.empty());
    ASSERT_EQ(mesh.indices.size() % 3, 0u);
    for (std::uint32_t i : mesh.indices) ASSERT_LT(i, mesh.vertices.size());
    for (const auto& v : mesh.vertices) {
        ASSERT_NEAR(glm::length(v.normal), 1.0f, 1e-3f);
        ASSERT_TRUE(std::isfinite(v.position.x) && std::isfinite(v.position.y) && std::isfinite(v.position.z));
    }
    // Slivers and backward triangles are counted first and reported once, so a badly wound mesh
    // gives one message instead of thousands.
    int slivers = 0, backwards = 0;
    const int triangles = static_cast<int>(mesh.indices.size() / 3);
    for (std::size_t i = 0; i < mesh.indices.size(); i += 3) {
        const auto& a = mesh.vertices[mesh.indices[i]];
        const auto& b = mesh.vertices[mesh.indices[i + 1]];
        const auto& c = mesh.vertices[mesh.indices[i + 2]];
        const Vec3 cross = glm::cross(b.position - a.position, c.position - a.position);
        // The cross product's length is twice the triangle's area.
        if (glm::length(cross) < 1e-9f) ++slivers;
        // The index order's cross product has to point against the normals. With normals along +y,
        // the corners (0,0,0), (0,0,1), (1,0,0) give a cross product along +y and count as
        // backwards; swapping the last two gives -y and passes. A sliver's product is near zero
        // and hardly speaks for either side, hence its own count.
        if (glm::dot(cross, a.normal + b.normal + c.normal) > 0.0f) ++backwards;
    }
    // Integer division: a mesh with fewer than 1000 triangles may have no sliver at all, one with
    // 2500 may have two.
    EXPECT_LE(slivers, triangles / 1000) << slivers << " degenerate triangles of " << triangles;
    EXPECT_EQ(backwards, 0) << "of " << triangles << " triangles";
    // A blend shape is applied vertex by vertex, so it needs one delta for each vertex. A shorter
    // list would be read past its end.
    for (const auto& shape : mesh.blendShapes) EXPECT_EQ(shape.positionDeltas.size(), mesh.vertices.size()) << shape.name;
}

TEST(ArtMeshes, EveryMeshOfTheMarketIsWellFormed) {
    const content::Art& art = content::MarketArt();
    for (int k = 0; k < kFoodKindCount; ++k) ExpectWellFormed(*art.foods[k], Name(k));
    const std::pair<const char*, engine::MeshRef> furniture[] = {
        {"shelf", art.shelf}, {"lockedShelf", art.lockedShelf}, {"padlock", art.padlock}, {"cloud", art.cloud},
        {"floor", art.floor}, {"stall", art.stall},             {"desk", art.desk},       {"coin", art.coin},
    };
    for (const auto& [name, mesh] : furniture) {
        // Checked before the mesh is dereferenced in the call below.
        ASSERT_NE(mesh, nullptr) << name;
        ExpectWellFormed(*mesh, name);
    }
}

TEST(ArtMeshes, PartsFaceOutwardsAndStayWoundRightWhenMirrored) {
    using Builder = content::MeshBuilder;
    const std::pair<const char*, std::function<void(Builder&, const Mat4&)>> parts[] = {
        {"box", [](Builder& b, const Mat4& m) { b.Box(m, Color(1.0f)); }},
        {"ellipsoid", [](Builder& b, const Mat4& m) { b.Ellipsoid(m, Color(1.0f)); }},
        {"cylinder", [](Builder& b, const Mat4& m) { b.Cylinder(m, Color(1.0f)); }},
        {"cone", [](Builder& b, const Mat4& m) { b.Cone(m, Color(1.0f)); }},
        {"rounded box", [](Builder& b, const Mat4& m) { b.RoundedBox(m, Color(1.0f)); }},
        {"lathe", [](Builder& b, const Mat4& m) { b.Lathe(m, {{0.0f, -0.5f}, {0.5f, 0.0f}, {0.0f, 0.5f}}, Color(1.0f)); }},
        {"twisted faceted lathe", [](Builder& b, const Mat4& m) {
             // Twelve sides, a turn and flat facets take other paths through Lathe than the plain
             // profile above, so the winding is tried on both.
             b.Lathe(m, {{0.0f, -0.5f}, {0.5f, 0.0f}, {0.0f, 0.5f}}, Builder::Solid(Color(1.0f)), 12, {}, 0.3f, true);
         }},
        // A straight tube with open ends, whose caps the builder adds.
        {"tube", [](Builder& b, const Mat4& m) {
             // The radius stays 0.3 all along, and both end points lie on the y axis. That keeps
             // the tube convex about the origin, which the normal check at the end relies on.
             b.Tube(m, {{0, -0.5f, 0}, {0, 0.5f, 0}}, [](float) { return 0.3f; }, Builder::Solid(Color(1.0f)));
         }},
    };
    // A mirrored placement (one negative scale) must not turn a part inside out.
    for (const auto& [name, add] : parts)
        for (const float mirror : {1.0f, -1.0f}) {
            // A new builder for each placement, so that each mesh holds just one part. The uneven
            // scale and the two turns also catch normals that were transformed like positions.
            Builder b(name);
            add(b, Builder::At({0, 0, 0}, {mirror * 0.4f, 0.3f, 0.5f}, {10.0f, 20.0f, 0.0f}));
            ExpectWellFormed(b.Mesh(), std::string(name) + (mirror < 0 ? " mirrored" : ""));
            // Each part is convex about the origin: every normal points away from it.
            for (const auto& v : b.Mesh().vertices)
                ASSERT_GT(glm::dot(v.normal, v.position), 0.0f) << name << " mirror " << mirror;
        }
}

// What faces away from the market camera, or is edge-on to it, is left out of the furniture: the
// camera must see exactly what it saw before, part by part and placement by placement.
TEST(ArtMeshes, LeavingOutTheFacesTurnedAwayChangesNothingTheCameraSees) {
    using Builder = content::MeshBuilder;
    // `view` is the direction the camera looks in. The mesh stays untransformed and the rays are
    // turned instead.
    const engine::Quat turn = MarketView();
    const Vec3 view = turn * Vec3(0, 0, 1);
    const std::pair<const char*, std::function<void(Builder&)>> parts[] = {
        {"box", [](Builder& b) { b.Box(Builder::At({0, 0, 0}, {0.5f, 0.3f, 0.4f}), Color(1.0f)); }},
        {"turned mirrored box", [](Builder& b) { b.Box(Builder::At({0, 0, 0}, {-0.5f, 0.3f, 0.4f}, {0, 30, 0}), Color(0.5f)); }},
        {"cylinder", [](Builder& b) { b.Cylinder(Builder::At({0, 0, 0}, {0.5f, 0.2f, 0.5f}), Color(1.0f), 10); }},
        {"ellipsoid", [](Builder& b) { b.Ellipsoid(Builder::At({0, 0, 0}, Vec3(0.6f)), Color(1.0f), 6, 10); }},
        {"lathe", [](Builder& b) {
             b.Lathe(Builder::At({0, -0.2f, 0}), {{0.0f, 0.0f}, {0.3f, 0.1f}, {0.2f, 0.4f}, {0.0f, 0.45f}}, Color(1.0f), 12);
         }},
        // Two-sided, seen from the front and from the back: the side towards the camera stays.
        {"leaf", [](Builder& b) { b.Leaf(Builder::At({-0.3f, 0, 0}), 0.6f, 0.3f, 0.1f, Color(1.0f), Color(0.2f), 4); }},
        {"leaf turned over", [](Builder& b) {
             b.Leaf(Builder::At({-0.3f, 0, 0}, Vec3(1.0f), {180, 0, 0}), 0.6f, 0.3f, 0.1f, Color(1.0f), Color(0.2f), 4);
         }},
    };
    for (const auto& [name, add] : parts) {
        SCOPED_TRACE(name);
        Builder all(name);
        // The reference: the same part built without a viewing direction, so it keeps all its
        // faces.
        add(all);
        Builder seen(name);
        // SeenFrom takes the direction from the part towards the camera, hence the minus. It is
        // set before the part is added, and the builder then knows the direction both while adding
        // and in Build.
        seen.SeenFrom(-view);
        add(seen);
        const engine::MeshRef kept = seen.Build();
        ExpectWellFormed(*kept, name);
        EXPECT_LT(kept->indices.size(), all.Mesh().indices.size()) << "something is left out";
        // Build must also drop the vertices that no remaining triangle uses. The builder's own
        // mesh still has them, which makes it the measure here.
        EXPECT_LT(kept->vertices.size(), seen.Mesh().vertices.size()) << "with its vertices";
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x) {
                // A grid of 24 by 24 parallel rays, 0.05 apart, starting five units in front of
                // the part as the camera sees it. For x = 0 the offset is -0.6 + 1.2 * 0.5 / 24 =
                // -0.575. The square is larger than the parts, so some rays miss and check the
                // outline.
                const Vec3 origin = turn * Vec3(-0.6f + 1.2f * (x + 0.5f) / 24, -0.6f + 1.2f * (y + 0.5f) / 24, -5.0f);
                const auto before = FirstHit(all.Mesh(), Mat4(1.0f), origin, view);
                const auto after = FirstHit(*kept, Mat4(1.0f), origin, view);
                // A ray that hits in just one of the meshes shows a hole or a stray face. When
                // both miss there is nothing more to compare.
                ASSERT_EQ(before.has_value(), after.has_value()) << "ray " << x << ", " << y;
                if (!before) continue;
                EXPECT_NEAR(before->distance, after->distance, 1e-4f) << "ray " << x << ", " << y;
                // Depth alone would not tell the two sides of a leaf apart, because they lie
                // together. Their colours, 1.0 and 0.2, show which side was kept.
                EXPECT_TRUE(Near(before->color, after->color, 1e-3f)) << "ray " << x << ", " << y;
            }
    }
}

// A contact shadow goes where its model goes: moved, turned and stretched with it (its soft edge
// grows by the mean of the two ways it is stretched), merged into another model, and kept when the
// faces turned from the camera are left out.
TEST(ArtMeshes, AContactShadowMovesTurnsAndGrowsWithItsModel) {
    using Builder = content::MeshBuilder;
    Builder piece("piece");
    piece.SeenFrom(content::art::TowardsMarketCamera());
    piece.Box(Builder::At({1.0f, 0.25f, 2.0f}, {0.5f, 0.5f, 1.0f}), Color(1.0f));
    piece.GroundShadow(Builder::At({1.0f, 0.0f, 2.0f}, {0.5f, 1.0f, 1.0f}), 0.1f, 0.2f, 0.4f);
    piece.Transform(Builder::At({0.0f, 1.0f, 0.0f}, {4.0f, 1.0f, 1.0f}, {0.0f, 90.0f, 0.0f}));
    Builder whole("whole");
    whole.Append(*piece.Build(), Builder::At({0.0f, 0.0f, 3.0f}));
    const engine::MeshRef built = whole.Build();
    ASSERT_EQ(built->groundShadows.size(), 1u);
    const engine::GroundShadow& s = built->groundShadows[0];
    // A quarter turn about y takes x to -z and z to x.
    const Vec3 centre = Vec3(engine::FromEuler({0, 90, 0}) * Vec3(4.0f, 0.0f, 2.0f)) + Vec3(0.0f, 1.0f, 3.0f);
    EXPECT_NEAR(glm::distance(s.centre, centre), 0.0f, 1e-4f);
    EXPECT_NEAR(glm::length(s.across), 1.0f, 1e-4f) << "half of 0.5, stretched four times";
    EXPECT_NEAR(glm::length(s.along), 0.5f, 1e-4f);
    EXPECT_NEAR(std::fabs(s.across.z), 1.0f, 1e-4f) << "turned with the model";
    EXPECT_NEAR(s.corner, 0.2f, 1e-4f) << "0.1 grown by the square root of 4";
    EXPECT_NEAR(s.fade, 0.4f, 1e-4f);
    EXPECT_FLOAT_EQ(s.opacity, 0.4f);
}

// The furniture stands in contact shadows baked with it: each lies flat, and where it lies the
// piece comes down to it (a vertex over its shape, on its ground or just above); no piece that
// stands on the floor goes without.
TEST(ArtMeshes, TheFurnitureCarriesContactShadowsWhereItMeetsTheGround) {
    const content::Art& art = content::MarketArt();
    engine::World world;
    content::RegisterLevels(world);
    std::vector<std::pair<std::string, engine::MeshRef>> pieces = {
        {"shelf", art.shelf}, {"lockedShelf", art.lockedShelf}, {"stall", art.stall}, {"desk", art.desk}};
    for (int level = 1; level <= 10; ++level) {
        Node& root = world.Instantiate(*world.resources.Load(content::LevelLayoutPath(level)));
        for (const Placed& p : MeshesUnder(root)) pieces.emplace_back("level " + std::to_string(level), p.renderer->mesh);
    }
    for (const auto& [name, mesh] : pieces) {
        SCOPED_TRACE(name);
        ASSERT_FALSE(mesh->groundShadows.empty());
        for (const engine::GroundShadow& shadow : mesh->groundShadows) {
            EXPECT_NEAR(shadow.across.y, 0.0f, 1e-4f);
            EXPECT_NEAR(shadow.along.y, 0.0f, 1e-4f);
            EXPECT_NEAR(glm::dot(shadow.across, shadow.along), 0.0f, 1e-4f) << "a rectangle, not a rhombus";
            EXPECT_GT(shadow.opacity, 0.0f);
            EXPECT_GT(shadow.fade, 0.0f);
            const Vec3 a = glm::normalize(shadow.across), b = glm::normalize(shadow.along);
            const auto over = [&](const Vec3& p) {
                const Vec3 d = p - shadow.centre;
                return std::fabs(glm::dot(d, a)) <= glm::length(shadow.across) + 0.02f &&
                       std::fabs(glm::dot(d, b)) <= glm::length(shadow.along) + 0.02f && d.y > -0.005f && d.y < 0.05f;
            };
            EXPECT_TRUE(std::any_of(mesh->vertices.begin(), mesh->vertices.end(), [&](const auto& v) { return over(v.position); }))
                << "nothing of the piece meets the ground at " << shadow.centre.x << ", " << shadow.centre.y << ", "
                << shadow.centre.z;
        }
    }
}

// ---- The foods -----------------------------------------------------------------------------------

TEST(FoodArt, EachKindStandsOnTheShelfWithinItsSlot) {
    const content::Art& art = content::MarketArt();
    for (int k = 0; k < kFoodKindCount; ++k) {
        SCOPED_TRACE(Name(k));
        // Measured in the mesh's own space, so the limits hold only while the foods are placed
        // without scaling.
        const Bounds b = BoundsOf(*art.foods[k]);
        EXPECT_NEAR(b.min.y, 0.0f, 0.012f) << "sits on y = 0";
        EXPECT_LT(std::fabs(b.Centre().x), 0.07f);
        EXPECT_LT(std::fabs(b.Centre().z), 0.07f);
        // Together with the next line this asks for a footprint of at least 0.28 and a longest
        // side of at least 0.36. A flat food can meet both lying down, while a narrow one needs
        // height.
        EXPECT_GE(std::max(b.Size().x, b.Size().z), 0.28f) << "big enough to read at phone size";
        EXPECT_GE(std::max({b.Size().x, b.Size().y, b.Size().z}), 0.36f);
        EXPECT_LE(b.Size().x, 0.66f) << "across the shelf";
        // Leaves a gap of 0.03 to a neighbour of the same depth.
        EXPECT_LE(b.Size().z, 0.47f) << "along the shelf, where the next slot is 0.5 away";
        EXPECT_LE(b.Size().y, 0.6f);
        EXPECT_GT(art.foodShadowRadius[k], 0.1f);
    }
}

TEST(FoodArt, EveryKindHasItsOwnOutlineEvenWhereColoursLookAlike) {
    const content::Art& art = content::MarketArt();
    std::vector<std::vector<bool>> outlines;
    // Outlines are taken once for each kind and then compared pairwise, since drawing them costs
    // far more than comparing them.
    for (int k = 0; k < kFoodKindCount; ++k) outlines.push_back(Silhouette(*art.foods[k]));
    for (int a = 0; a < kFoodKindCount; ++a)
        for (int b = a + 1; b < kFoodKindCount; ++b) {
            const float overlap = Overlap(outlines[a], outlines[b]);
            // A limit of 0.8 lets two round foods be similar but not interchangeable. A pair whose
            // colours come within 0.1 in each channel after the conversion must stay under 0.65 as
            // well.
            EXPECT_LT(overlap, 0.8f) << Name(a) << " and " << Name(b);
            // Where red-green blindness makes two colours alike, the shapes must differ all the more.
            const Color ca = WithoutRedGreen(content::FoodColor(static_cast<FoodTypes>(a)));
            const Color cb = WithoutRedGreen(content::FoodColor(static_cast<FoodTypes>(b)));
            if (Near(ca, cb, 0.1f)) {
                EXPECT_LT(overlap, 0.65f) << Name(a) << " and " << Name(b) << " look alike in colour without red-green";
            }
        }
}

// The kinds' table: a row copied from another, or a colour left see-through, would make two kinds
// one to the player's eye.
TEST(FoodArt, EveryKindHasItsOwnOpaqueColourModelAndPicture) {
    for (int a = 0; a < kFoodKindCount; ++a) {
        const content::FoodKind& row = content::FoodKindOf(static_cast<FoodTypes>(a));
        SCOPED_TRACE(Name(a));
        EXPECT_EQ(row.kind, static_cast<FoodTypes>(a));
        EXPECT_EQ(row.color.a, 1.0f) << "opaque";
        EXPECT_GT(row.price, 0);
        for (int b = a + 1; b < kFoodKindCount; ++b) {
            const content::FoodKind& other = content::FoodKindOf(static_cast<FoodTypes>(b));
            EXPECT_GT(glm::distance(engine::Vec3(row.color), engine::Vec3(other.color)), 0.05f) << "the colour of " << Name(b);
            EXPECT_NE(row.picture, other.picture) << "the picture of " << Name(b);
            EXPECT_NE(row.model, other.model) << "the model of " << Name(b);
        }
    }
    const std::vector<FoodTypes> order = content::UnlockOrder();
    EXPECT_EQ(std::set<FoodTypes>(order.begin(), order.end()).size(), static_cast<std::size_t>(kFoodKindCount));
    EXPECT_EQ(content::MarketTuning().foods, order) << "the market deals in the table's order";
}

// The triangles of a mesh whose three corners all pass `keep`, as a mesh of their own.
engine::Mesh TrianglesWhere(const engine::Mesh& mesh, const std::function<bool(const engine::Vertex&)>& keep) {
    engine::Mesh part;
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        const auto& a = mesh.vertices[mesh.indices[i]];
        const auto& b = mesh.vertices[mesh.indices[i + 1]];
        const auto& c = mesh.vertices[mesh.indices[i + 2]];
        if (!keep(a) || !keep(b) || !keep(c)) continue;
        for (const auto* v : {&a, &b, &c}) {
            part.indices.push_back(static_cast<std::uint32_t>(part.vertices.size()));
            part.vertices.push_back(*v);
        }
    }
    return part;
}

// How many cells of an outline the camera sees a colour in first, of those the outline covers.
int CellsSeenIn(const engine::Mesh& whole, const std::vector<bool>& outline, const std::function<bool(const Color&)>& is) {
    const engine::Quat turn = MarketView();
    const Vec3 view = turn * Vec3(0, 0, 1);
    int seen = 0;
    for (int y = 0; y < kCells; ++y)
        for (int x = 0; x < kCells; ++x) {
            if (!outline[y * kCells + x]) continue;
            const Vec2 p = kViewLo + (kViewHi - kViewLo) * Vec2((x + 0.5f) / kCells, (y + 0.5f) / kCells);
            const auto hit = FirstHit(whole, Mat4(1.0f), turn * Vec3(p, -5.0f), view);
            if (hit && is(hit->color)) ++seen;
        }
    return seen;
}

// An outline's width, in cells, along the row `share` of the way down from its top row.
int WidthAt(const std::vector<bool>& mask, float share) {
    int top = -1, bottom = -1;
    for (int y = 0; y < kCells; ++y)
        for (int x = 0; x < kCells; ++x)
            if (mask[y * kCells + x]) {
                if (bottom < 0) bottom = y;
                top = y;
            }
    if (top < 0) return 0;
    const int row = static_cast<int>(std::lround(top - share * (top - bottom)));
    int width = 0;
    for (int x = 0; x < kCells; ++x) width += mask[row * kCells + x] ? 1 : 0;
    return width;
}

bool Greenish(const Color& c) { return c.g > c.r + 0.1f && c.g > c.b + 0.1f; }

// What tells an apple from a tomato or a plum at a glance: a hollow at the top with a stem standing
// in it, a leaf, and shoulders broader than its bottom, all where the market's camera sees them.
TEST(FoodArt, TheAppleHasItsHollowStemLeafAndShoulders) {
    const engine::Mesh& apple = *content::MarketArt().foods[static_cast<int>(FoodTypes::Apple)];
    const Color red = content::FoodColor(FoodTypes::Apple);
    // The body is red (its hollow a deeper red); the stem is the stems' brown, the leaf green.
    auto isBody = [&](const Color& c) { return c.r > 2.0f * c.g && c.r > 2.0f * c.b && c.r <= red.r + 1e-3f; };
    auto isStem = [](const Color& c) { return Near(c, content::art::kStemBrown, 1e-3f); };
    std::vector<Vec3> body, stem;
    int leaf = 0;
    for (const auto& v : apple.vertices) {
        if (isBody(v.color)) body.push_back(v.position);
        if (isStem(v.color)) stem.push_back(v.position);
        leaf += Greenish(v.color) ? 1 : 0;
    }
    ASSERT_GT(body.size(), 100u);
    ASSERT_FALSE(stem.empty()) << "a stem of its own colour";
    EXPECT_GT(leaf, 8) << "a leaf";

    // The apple's axis, whichever way it leans: from the middle of its body to the foot of the stem.
    Vec3 middle(0.0f);
    for (const Vec3& p : body) middle += p / static_cast<float>(body.size());
    const Vec3 foot = *std::min_element(stem.begin(), stem.end(), [&](const Vec3& a, const Vec3& b) {
        return glm::distance(a, middle) < glm::distance(b, middle);
    });
    const Vec3 axis = glm::normalize(foot - middle);
    auto height = [&](const Vec3& p) { return glm::dot(p - middle, axis); };
    auto offAxis = [&](const Vec3& p) { return glm::length((p - middle) - axis * height(p)); };
    float shoulders = -1.0f, topCentre = -1.0f, bottom = 1.0f, widest = 0.0f, widestAt = 0.0f;
    for (const Vec3& p : body) {
        shoulders = std::max(shoulders, height(p));
        bottom = std::min(bottom, height(p));
        if (offAxis(p) < 0.03f) topCentre = std::max(topCentre, height(p));
        if (offAxis(p) > widest) {
            widest = offAxis(p);
            widestAt = height(p);
        }
    }
    const float tall = shoulders - bottom;
    EXPECT_GT(shoulders - topCentre, 0.1f * tall) << "the hollow at the top, below the shoulders";
    EXPECT_GT(widestAt, 0.0f) << "widest above its middle";
    float stemTop = -1.0f;
    for (const Vec3& p : stem) stemTop = std::max(stemTop, height(p));
    EXPECT_GT(stemTop, shoulders + 0.1f * tall) << "the stem stands out of the hollow";

    // From the market's camera: the body's outline broader near its top than near its bottom, and
    // the stem and the leaf in sight, not hidden behind the body.
    const std::vector<bool> outline = Silhouette(apple);
    const std::vector<bool> bodyOutline = Silhouette(TrianglesWhere(apple, [&](const engine::Vertex& v) { return isBody(v.color); }));
    EXPECT_GE(WidthAt(bodyOutline, 0.3f), WidthAt(bodyOutline, 0.7f) + 2) << "shoulders broader than the bottom";
    EXPECT_GE(CellsSeenIn(apple, outline, isStem), 2) << "the stem in sight";
    EXPECT_GE(CellsSeenIn(apple, outline, Greenish), 8) << "the leaf in sight";
}

TEST(FoodArt, KindsOfOneHueDifferInLightness) {
    // Purple, orange, yellow and green each come twice or more; within a family the lightness differs.
    const FoodTypes families[][2] = {{FoodTypes::Aubergine, FoodTypes::Grape},  {FoodTypes::Carrot, FoodTypes::Pumpkin},
                                     {FoodTypes::Banana, FoodTypes::PineApple}, {FoodTypes::Leek, FoodTypes::WaterMelon},
                                     {FoodTypes::Pear, FoodTypes::Leek},        {FoodTypes::Apple, FoodTypes::Leek}};
    for (const auto& pair : families) {
        // Lightness is taken after red and green are merged, so the difference of 0.06 is the one
        // that remains for a player who cannot separate those hues.
        const float a = Lightness(WithoutRedGreen(content::FoodColor(pair[0])));
        const float b = Lightness(WithoutRedGreen(content::FoodColor(pair[1])));
        EXPECT_GT(std::fabs(a - b), 0.06f) << FoodTypeName(pair[0]) << " and " << FoodTypeName(pair[1]);
    }
}

// Takes the launched market from the shared fixture. The tests call LaunchAndFill themselves
// before they touch `world`.
class MarketArtTest : public testsupport::MarketFixture {};

TEST_F(MarketArtTest, TheFoodShowsItsKindsColourWhereThePlayerLooks) {
    LaunchAndFill();
    const engine::Camera* camera = world->MainCamera();
    ASSERT_NE(camera, nullptr);
    const engine::Quat turn = camera->node().Rotation();
    const Vec3 view = turn * Vec3(0, 0, 1);
    // Silhouette uses the tuning's angles while the rays here use the live camera. If the two
    // disagreed, the middle of the outline would be a point the player does not see in the middle.
    ASSERT_NEAR(glm::dot(view, MarketView() * Vec3(0, 0, 1)), 1.0f, 1e-4f) << "the outlines were taken from this view";
    // One of each kind, made from the board's own templates and set on a shelf.
    for (int k = 0; k < kFoodKindCount; ++k) {
        const auto kind = static_cast<FoodTypes>(k);
        // Replaces the content of shelf 1 on each pass, so the node from the pass before must not
        // be used again.
        SetSlots(1, {kind});
        Node* food = FoodAt(1, 0);
        ASSERT_NE(food, nullptr) << Name(k);
        const auto meshes = MeshesUnder(*food);
        // A single mesh is what lets the one outline and the one ray below stand for the whole
        // food.
        ASSERT_EQ(meshes.size(), 1u) << Name(k) << ": one merged mesh a food";
        const Placed& p = meshes[0];
        // Compares the reference, not the content: the food has to share the mesh in Art instead
        // of carrying a copy.
        EXPECT_EQ(p.renderer->mesh, content::MarketArt().foods[k]);
        EXPECT_TRUE(p.renderer->castsShadow);
        // The ray from the camera through the middle of what it sees of the food.
        const Vec2 middle = MiddleOf(Silhouette(*p.renderer->mesh));
        // The view-plane point is turned into mesh space, five units towards the camera, and then
        // placed by the food's matrix. The direction stays the world's view direction, so the ray
        // meets the intended spot only if the food is neither turned nor unevenly stretched on its
        // shelf.
        const Vec3 origin = At(p.world, turn * Vec3(middle, -5.0f));
        const auto seen = FirstHit(*p.renderer->mesh, p.world, origin, view);
        ASSERT_TRUE(seen) << Name(k);
        // The material tints the vertex colours by multiplication, so the product is compared. A
        // material other than white would shift the colour even if the mesh is right.
        const Color shown = seen->color * p.renderer->material.color;
        EXPECT_TRUE(Near(shown, content::FoodColor(kind), 0.01f))
            << Name(k) << " shows (" << shown.r << ", " << shown.g << ", " << shown.b << ")";
    }
}

TEST_F(MarketArtTest, LocksCheckoutAndCashierStandInTheMarket) {
    LaunchAndFill();
    const content::Art& art = content::MarketArt();
    // A lock for sale shows its covered table on the floor under the sign.
    auto& lock = *Platform(4).lockModel;
    ASSERT_TRUE(lock.ActiveInHierarchy());
    auto* pallet = lock.GetComponent<engine::MeshRenderer>();
    ASSERT_NE(pallet, nullptr);
    EXPECT_EQ(pallet->mesh, art.lockedShelf);
    EXPECT_NEAR(WorldBounds(lock).min.y, 0.0f, 0.01f) << "the covered table stands on the floor";
    EXPECT_EQ(lock.Child(1)->GetComponent<engine::MeshRenderer>()->mesh, art.padlock);

    const content::Tuning t = content::MarketTuning();
    Node* desk = world->scene.FindNode("Checkout");
    ASSERT_NE(desk, nullptr);
    const Bounds counter = WorldBounds(*desk);
    EXPECT_NEAR(counter.min.y, 0.0f, 0.01f) << "the counter stands on the floor";
    // The baskets' foods go to the checkout point: the counter's top is there, clear to put them on.
    auto* deskRenderer = desk->GetComponent<engine::MeshRenderer>();
    ASSERT_NE(deskRenderer, nullptr);
    const auto top = FirstHit(*deskRenderer->mesh, desk->WorldMatrix(), t.customerCase + Vec3(0, 3, 0), {0, -1, 0});
    ASSERT_TRUE(top);
    EXPECT_NEAR(3.0f - top->distance, 0.0f, 0.005f);

    Node* spot = world->scene.FindNode("Cashier");
    ASSERT_NE(spot, nullptr);
    const Bounds cashier = WorldBounds(*spot);
    EXPECT_NEAR(cashier.min.y, 0.0f, 0.02f) << "the cashier stands on the floor";
    EXPECT_GT(cashier.max.y, 1.6f);
    EXPECT_LT(glm::length(Vec2(cashier.Centre().x, cashier.Centre().z) - Vec2(t.female.x, t.female.z)), 0.35f);
    // Beside the counter, not inside it: her body and the counter do not overlap.
    Node* body = spot->Child(0)->Child(0)->FindChild("Body");
    ASSERT_NE(body, nullptr);
    const Bounds torso = BoundsOf(*body->GetComponent<engine::MeshRenderer>()->mesh, body->WorldMatrix());
    const bool apart = torso.max.x < counter.min.x || torso.min.x > counter.max.x || torso.max.z < counter.min.z ||
                       torso.min.z > counter.max.z;
    EXPECT_TRUE(apart) << "torso x " << torso.min.x << ".." << torso.max.x << ", counter x " << counter.min.x << ".."
                       << counter.max.x;
    EXPECT_EQ(CountColliders(*spot), 0) << "taps pass the cashier by";
}

// Customers turn to the shelves, towards the player, when they reach their places: there each
// one's face is in sight of the market's camera.
TEST_F(MarketArtTest, WaitingCustomersTurnTheirFacesToThePlayer) {
    store.SetInt("customerSpawnCount", 3);
    for (const char* place : {"customerOpened13", "customerOpened14"}) store.SetInt(place, 1);
    LaunchAndFill();
    std::vector<CustomerMove*> waiting;
    for (int step = 0; step < 100 && waiting.size() < 3; ++step) {
        Wait(0.1);
        std::vector<CustomerMove*> customers;
        world->scene.FindComponents(customers);
        waiting.clear();
        for (CustomerMove* c : customers)
            if (c->phase == CustomerPhase::Waiting) waiting.push_back(c);
    }
    ASSERT_EQ(waiting.size(), 3u) << "three customers at their places";
    const Vec3 view = world->MainCamera()->node().Rotation() * Vec3(0, 0, 1);
    for (std::size_t i = 0; i < waiting.size(); ++i) ExpectFaceInSight(*waiting[i]->node().Child(0), view, "customer " + std::to_string(i));
}

// Faces read at the widest tier on a small phone (360 x 640, its canvas at twice that): each eye
// at least 3 CSS px across and tall, the two apart, the smile under them a few px wide. And a
// customer whose basket is full shows it, with a wider smile, to the checkout.
TEST_F(MarketArtTest, FacesReadAtTheWidestTierAndAServedCustomerSmilesWider) {
    const content::Tuning tuning = content::MarketTuning();
    const int widest = testsupport::TierCount(tuning) - 1;
    for (const auto& [key, value] : testsupport::SaveAtTier(tuning, widest, 1, 100))
        store.SetInt(key, static_cast<int>(value.intValue));
    Launch();
    world->screenSize = {720.0f, 1280.0f};
    constexpr float kCssPerPixel = 0.5f;
    Wait(1.5);
    std::vector<CustomerMove*> customers;
    world->scene.FindComponents(customers);
    ASSERT_EQ(customers.size(), 1u);
    CustomerMove& customer = *customers.front();
    ASSERT_EQ(customer.phase, CustomerPhase::Waiting);
    // The box on screen, in CSS px, of the face's vertices of one colour on one side (or both).
    const auto extent = [&](const char* faceName, const Color& color, int side) {
        const Node* face = customer.model->Find(std::string("Body/Head/") + faceName);
        EXPECT_NE(face, nullptr) << faceName;
        engine::Rect box{Vec2(1e9f), Vec2(-1e9f)};
        if (!face) return box;
        const Mat4 m = face->WorldMatrix();
        for (const auto& v : face->GetComponent<engine::MeshRenderer>()->mesh->vertices) {
            if (!Near(v.color, color, 1e-3f) || (side < 0 && v.position.x >= 0.0f) || (side > 0 && v.position.x <= 0.0f)) continue;
            const Vec2 p = Vec2(world->MainCamera()->WorldToScreenPoint(At(m, v.position))) * kCssPerPixel;
            box.min = glm::min(box.min, p);
            box.max = glm::max(box.max, p);
        }
        return box;
    };
    const engine::Rect left = extent("Face", content::kEyeColor, -1);
    const engine::Rect right = extent("Face", content::kEyeColor, 1);
    for (const engine::Rect& eye : {left, right}) {
        EXPECT_GE(eye.Size().x, 3.0f) << "an eye's width";
        EXPECT_GE(eye.Size().y, 3.0f) << "an eye's height";
    }
    EXPECT_GE(std::max(right.min.x - left.max.x, left.min.x - right.max.x), 2.0f) << "the eyes apart";
    const engine::Rect smile = extent("Face", content::kMouthColor, 0);
    EXPECT_GE(smile.Size().x, 4.0f) << "the smile's width";
    EXPECT_LT(smile.max.y, std::min(left.min.y, right.min.y) + 1.0f) << "the smile under the eyes";

    // Served: the waiting face gives way to the paying one, whose smile is wider by half at least.
    for (int run = 0; run < 2; ++run) {
        SetSlots(1, std::vector<FoodTypes>(8, FoodTypes::Apple));
        TapPlatform(1);
        Tap("place:0");
        Wait(0.8);
    }
    ASSERT_EQ(customer.phase, CustomerPhase::Served);
    EXPECT_FALSE(customer.model->Find("Body/Head/Face")->ActiveSelf());
    EXPECT_TRUE(customer.model->Find("Body/Head/PayingFace")->ActiveSelf());
    const engine::Rect wide = extent("PayingFace", content::kMouthColor, 0);
    EXPECT_GE(wide.Size().x, smile.Size().x * 1.5f) << "a wider smile";
}

// The furniture leaves out what the camera cannot see where it stands in the market, as the scene
// places and stretches it: every triangle left is turned towards the camera.
TEST_F(MarketArtTest, TheStillFurnitureKeepsOnlyWhatTheCameraFaces) {
    LaunchAndFill();
    const content::Art& art = content::MarketArt();
    // Points from the market towards the camera, the opposite of the direction it looks in. A
    // single direction serves for all places because the check ignores perspective.
    const Vec3 toward = world->MainCamera()->node().Rotation() * Vec3(0, 0, -1);
    // Names gathered in a set, so many shelves sharing one mesh count once. Comparing it at the
    // end keeps the test from passing because it found nothing to check.
    std::set<std::string> checked;
    for (const engine::MeshRenderer* r : world->scene.Listed<engine::MeshRenderer>()) {
        // The rfind with position 0 asks whether the name starts with "level-".
        const bool still = r->mesh == art.shelf || r->mesh == art.desk || r->mesh->name.rfind("level-", 0) == 0;
        if (!still || !r->node().ActiveInHierarchy()) continue;
        checked.insert(r->mesh->name);
        const Mat4 m = r->node().WorldMatrix();
        // Normals need the inverse transpose. Under an uneven stretch the plain matrix would tilt
        // them off their surface and could pick the wrong side below.
        const glm::mat3 normals = glm::transpose(glm::inverse(glm::mat3(m)));
        int away = 0;
        const auto& mesh = *r->mesh;
        for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
            const auto& a = mesh.vertices[mesh.indices[i]];
            const auto& b = mesh.vertices[mesh.indices[i + 1]];
            const auto& c = mesh.vertices[mesh.indices[i + 2]];
            Vec3 outward = glm::cross(At(m, b.position) - At(m, a.position), At(m, c.position) - At(m, a.position));
            // The cross product gives the plane of the placed triangle but not which side is out:
            // that depends on the winding and on mirroring. The normals settle it, and the vector
            // is flipped when it disagrees.
            if (glm::dot(outward, normals * (a.normal + b.normal + c.normal)) < 0.0f) outward = -outward;
            // Zero counts as away, so edge-on triangles must be gone too.
            if (glm::dot(outward, toward) <= 0.0f) ++away;
        }
        EXPECT_EQ(away, 0) << mesh.name << ": of " << mesh.indices.size() / 3 << " triangles";
    }
    // Exactly these three: it also fails if a second level dressing is active along with level 1.
    EXPECT_EQ(checked, (std::set<std::string>{"shelf", "desk", "level-1"}));
}

// ---- The customer ------------------------------------------------------------------------------

class CustomerArt : public ::testing::Test {
protected:
    // Places the customer away from the origin and turned round, so that code which forgets the
    // root's transform gives wrong results in the tests that use world positions.
    Node& Make(const engine::TemplateRef& templ) {
        Node& root = world.Instantiate(*templ);
        root.localPosition = {0, 0, 6};
        root.SetEulerAngles({0, 180, 0});
        return root;
    }
    // Euler angles can come back as 350 for a leg that is 10 degrees the other way. Folding values
    // over 180 gives -10, and the walk test needs that sign to see the leg pass the middle.
    float LegAngle(Node& root, const char* leg) {
        const Vec3 e = root.Child(0)->FindChild(leg)->LocalEulerAngles();
        return e.x > 180.0f ? e.x - 360.0f : e.x;
    }
    // Built anew for each test, so nodes and physics from one test do not reach the next.
    engine::World world;
};

TEST_F(CustomerArt, HasTheLayoutTheCustomerLogicReads) {
    Node& root = Make(content::CustomerTemplate());
    Node* model = root.Child(0);
    ASSERT_NE(model, nullptr);
    EXPECT_NE(model->GetComponent<engine::Animator>(), nullptr);
    Node* basket = model->Child(0);
    ASSERT_NE(basket, nullptr);
    auto* skinned = basket->GetComponent<engine::SkinnedMeshRenderer>();
    ASSERT_NE(skinned, nullptr) << "the model's first child is the basket";
    ExpectWellFormed(*skinned->mesh, "basket");
    // The points are the basket's direct children, so nothing else may be parented there without
    // changing the count.
    ASSERT_EQ(basket->ChildCount(), static_cast<std::size_t>(content::kBasketPointCount));

    // The points lie inside the basket's plan, fill it from the bottom up, and each layer from
    // the back (by the body) to the front.
    const Bounds plan = BoundsOf(*skinned->mesh);
    // The order of the children is the filling order, so the checks compare each point with the
    // ones before it.
    for (std::size_t i = 0; i < basket->ChildCount(); ++i) {
        Node& point = *basket->Child(i);
        EXPECT_EQ(point.ChildCount(), 0u);
        EXPECT_TRUE(point.Components().empty()) << "an empty place";
        const Vec3 p = point.localPosition;
        EXPECT_GT(p.y, plan.min.y);
        // Keeps a fifth of the half width free on both sides so foods do not poke through the
        // wall. The basket is taken to be centred on its origin, as only the maximum is used.
        EXPECT_LT(std::fabs(p.x), plan.max.x * 0.8f);
        EXPECT_LT(std::fabs(p.z), plan.max.z * 0.8f);
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_GT(glm::length(basket->Child(j)->localPosition - p), 0.05f) << "points " << j << " and " << i << " crowd";
        if (i > 0) {
            const Vec3 q = basket->Child(i - 1)->localPosition;
            EXPECT_GE(p.y, q.y) << "point " << i << " below the one before it";
            // Points of one layer have exactly the same height, so comparing floats for equality
            // is meant here. A new layer may start at the back again.
            if (p.y == q.y) {
                EXPECT_GE(p.z, q.z) << "point " << i << " behind the one before it";
            }
        }
    }
    // Blend shape 0 widens: at 100 the rim is clearly wider, at the full-basket weight halfway.
    ASSERT_GE(skinned->mesh->blendShapes.size(), 1u);
    // Finds the largest x after adding the weighted deltas, which is half the rim's width. The
    // delta counts in full at weight 100 and not at all at 0.
    auto widthAt = [&](float weight) {
        float w = 0.0f;
        for (std::size_t v = 0; v < skinned->mesh->vertices.size(); ++v)
            w = std::max(w, skinned->mesh->vertices[v].position.x +
                                weight / 100.0f * skinned->mesh->blendShapes[0].positionDeltas[v].x);
        return w;
    };
    EXPECT_GT(widthAt(100.0f), 1.35f * widthAt(0.0f));
    // For instance, with 0.30 at rest and 0.42 at 100, the full-basket weight has to give 0.36.
    // Changing the shape or the weight by itself can break this.
    EXPECT_NEAR(widthAt(content::kBasketFullWeight) - widthAt(0.0f), 0.5f * (widthAt(100.0f) - widthAt(0.0f)), 1e-4f);
    // The renderer's own weight, separate from the lambda above, which only calculates and leaves
    // the basket unchanged.
    EXPECT_EQ(skinned->GetBlendShapeWeight(0), 0.0f) << "an empty basket at first";

    // The fill bar floats over the head.
    Node* bar = root.Child(1);
    ASSERT_NE(bar, nullptr);
    auto* canvas = bar->GetComponent<engine::Canvas>();
    ASSERT_NE(canvas, nullptr);
    EXPECT_TRUE(canvas->worldSpace);
    EXPECT_NE(bar->GetComponentInChildren<engine::ProgressBar>(), nullptr);
    // Both heights are in world space, so the bar's offset from the root and the figure's height
    // are compared on one scale.
    EXPECT_GT(bar->Position().y, WorldBounds(*model).max.y);
}

TEST_F(CustomerArt, ATapOnTheFigureHitsItsRoot) {
    Node& root = Make(content::CustomerTemplate());
    auto* collider = root.GetComponent<engine::BoxCollider>();
    ASSERT_NE(collider, nullptr);
    const engine::Quat view = MarketView();
    // A high point, one well forward and a low one, given in the root's own space. TransformPoint
    // carries them to where Make put and turned the figure.
    for (const Vec3 part : {Vec3(0, 1.55f, 0), Vec3(0, 0.9f, 0.37f), Vec3(0, 0.3f, 0)}) {
        engine::Ray ray;
        ray.direction = view * Vec3(0, 0, 1);
        // Starts 20 units back along the view, well outside the collider, so the ray enters it as
        // a tap from the camera would.
        ray.origin = root.TransformPoint(part) - ray.direction * 20.0f;
        const auto hit = world.physics.Raycast(ray);
        ASSERT_TRUE(hit) << part.y;
        // The hit has to be the root itself. A collider on a child would catch the tap on a
        // different node.
        EXPECT_EQ(hit->node, &root);
    }
    // The figure's meshes lie inside what the collider covers.
    const Bounds figure = WorldBounds(*root.Child(0));
    const Vec3 c = root.TransformPoint(collider->center);
    // The top of the figure may stick out of the box by at most 0.05.
    EXPECT_LT(figure.max.y, c.y + collider->size.y * 0.5f + 0.05f);
    EXPECT_LT(std::fabs(figure.Centre().x - c.x), 0.1f);
}

TEST_F(CustomerArt, WalksOnlyWhileTheWalkIsOnAtTheAnimatorsSpeed) {
    Node& root = Make(content::CustomerTemplate());
    auto* animator = root.Child(0)->GetComponent<engine::Animator>();
    ASSERT_NE(animator, nullptr);
    // One step is needed before the first check, so the customer's components have run and set the
    // flag.
    world.Step();
    EXPECT_TRUE(animator->GetBool("Walk")) << "a customer walks in from its first frame";
    // Stopping goes through CustomerMove, which has to clear the walk on the animator. The second
    // that follows lets the legs come to rest; they must then be exactly at 0.
    root.GetComponent<CustomerMove>()->Stop();
    world.Advance(1.0);
    EXPECT_EQ(LegAngle(root, "LeftLeg"), 0.0f) << "stopped, it stands still";
    EXPECT_EQ(LegAngle(root, "RightLeg"), 0.0f);

    // Counts how often the left leg swings past the middle in `seconds`, and its widest swing.
    auto watch = [&](double seconds, int& crossings, float& widest) {
        crossings = 0;
        widest = 0.0f;
        float before = LegAngle(root, "LeftLeg");
        // Counts 60 steps to a second, so two seconds are 120 steps.
        for (int f = 0; f < static_cast<int>(seconds * 60); ++f) {
            world.Step();
            const float now = LegAngle(root, "LeftLeg");
            EXPECT_NEAR(LegAngle(root, "RightLeg"), -now, 1e-3f) << "the legs swing opposite";
            // A crossing is a change of sign between two steps, and 0 counts as the positive side.
            // Leaving rest towards the negative side therefore counts as one.
            if ((before < 0) != (now < 0)) ++crossings;
            widest = std::max(widest, std::fabs(now));
            before = now;
        }
    };
    // Set on the animator directly: from here on the animation is tested without the movement
    // logic.
    animator->SetBool("Walk", true);
    int crossings = 0;
    float widest = 0.0f;
    watch(2.0, crossings, widest);
    EXPECT_GT(widest, 20.0f);
    EXPECT_GE(crossings, 4);
    animator->speed = 2.0f;
    int faster = 0;
    watch(2.0, faster, widest);
    // The allowance of 2 covers where in the swing the watch starts and ends, which can win or
    // lose a crossing. With 5 crossings before, 8 to 12 pass.
    EXPECT_NEAR(faster, 2 * crossings, 2) << "twice the speed, twice the steps";

    animator->SetBool("Walk", false);
    world.Advance(0.5);
    const float rest = LegAngle(root, "LeftLeg");
    // The speed is still 2 here. Coming to rest may leave a tiny remainder, but after that the
    // angle must not change at all, hence the exact comparison below.
    EXPECT_NEAR(rest, 0.0f, 1e-3f) << "back at rest";
    world.Advance(1.0);
    EXPECT_EQ(LegAngle(root, "LeftLeg"), rest) << "and still";
}

TEST_F(CustomerArt, CopiesTakeTheirSeedsLooksInTurn) {
    auto shirts = [&](std::uint32_t seed) {
        // A new template on each call. Equal lists from two calls with the same seed show that the
        // copies are counted for each template and not across all of them.
        const auto templ = content::CustomerTemplate(seed);
        std::vector<Color> out;
        for (int i = 0; i < 4; ++i) {
            Node& root = Make(templ);
            out.push_back(root.Child(0)->FindChild("Body")->GetComponent<engine::MeshRenderer>()->material.color);
            // The look recorded on the model and the colour drawn on the body have to agree, so
            // code that reads the look can rely on it.
            EXPECT_EQ(root.Child(0)->GetComponent<content::CustomerLook>()->look.shirt, out.back());
        }
        return out;
    };
    const auto first = shirts(7);
    EXPECT_EQ(shirts(7), first) << "the same seed, the same customers";
    for (std::size_t i = 1; i < first.size(); ++i) EXPECT_NE(first[i], first[i - 1]) << "copy " << i;
    // The whole lists are compared, so one different shirt is enough.
    EXPECT_NE(shirts(8), first);
    for (std::uint32_t copy = 0; copy < 3; ++copy) {
        // The look can be worked out from seed and copy number alone, without instantiating, and
        // copies count from 0.
        const content::FigureLook look = content::CustomerLookFor(7, copy);
        EXPECT_EQ(look.shirt, first[copy]);
    }
}

// No hair style, nor the cashier's cap, hides the face from the camera that looks down on it.
TEST_F(CustomerArt, EveryHairStyleAndTheCashiersCapLeaveTheFaceInSight) {
    const Vec3 view = MarketView() * Vec3(0, 0, 1);
    for (int style = 0; style < 4; ++style) {
        Node& root = Make(content::CustomerTemplate(5));
        auto* look = root.Child(0)->GetComponent<content::CustomerLook>();
        ASSERT_NE(look, nullptr);
        look->look.hairStyle = style;
        look->Apply();
        ExpectFaceInSight(*root.Child(0), view, "hair style " + std::to_string(style));
    }
    Node& cashier = world.Instantiate(*content::CashierTemplate());
    cashier.SetEulerAngles({0, 180, 0});
    ASSERT_NE(cashier.Child(0)->Find("Body/Head/Cap"), nullptr);
    ExpectFaceInSight(*cashier.Child(0), view, "the cashier, turned to the camera");
}

TEST_F(CustomerArt, TheCashierStandsOnTheFloorWithNothingToTap) {
    Node& cashier = world.Instantiate(*content::CashierTemplate());
    const Bounds b = WorldBounds(cashier);
    EXPECT_NEAR(b.min.y, 0.0f, 0.02f);
    EXPECT_GT(b.Size().y, 1.6f);
    EXPECT_EQ(CountColliders(cashier), 0);
    // Only the customers' basket is expected to be a skinned mesh, so finding none means the
    // cashier carries no basket.
    EXPECT_EQ(cashier.GetComponentInChildren<engine::SkinnedMeshRenderer>(), nullptr) << "no basket";
    for (const Placed& p : MeshesUnder(cashier)) ExpectWellFormed(*p.renderer->mesh, p.renderer->mesh->name);
}

// ---- The levels ----------------------------------------------------------------------------------

TEST(LevelLayouts, TenDressingsOffTheShelvesAndTheLaneWithNothingToTap) {
    engine::World world;
    // Has to come before the loads below: it makes the level paths known to this world's
    // resources.
    content::RegisterLevels(world);
    const auto& clear = content::LevelClearAreas();
    ASSERT_GE(clear.size(), 3u);
    // Holds addresses only to count distinct meshes. They are compared and never followed after a
    // level's nodes are destroyed.
    std::set<const engine::Mesh*> meshes;
    for (int level = 1; level <= 10; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        const std::string path = "levels/level-" + std::to_string(level);
        ASSERT_EQ(content::LevelLayoutPath(level), path);
        const auto templ = world.resources.Load(path);
        ASSERT_NE(templ, nullptr);
        Node& root = world.Instantiate(*templ);
        EXPECT_EQ(CountColliders(root), 0);
        const auto placed = MeshesUnder(root);
        ASSERT_FALSE(placed.empty());
        EXPECT_LE(placed.size(), 2u) << "merged into few meshes";
        std::size_t vertices = 0;
        for (const Placed& p : placed) {
            ExpectWellFormed(*p.renderer->mesh, path);
            meshes.insert(p.renderer->mesh.get());
            vertices += p.renderer->mesh->vertices.size();
            int intruders = 0;
            for (const auto& v : p.renderer->mesh->vertices) {
                // Judged in world space, because the dressing's nodes may move their meshes.
                const Vec3 w = At(p.world, v.position);
                if (w.y <= 0.01f) continue;  // flat on the floor: rugs may run under the lane
                // The areas are flat rectangles whose y is the world's z. The comparisons are
                // strict, so a vertex exactly on a border does not intrude. One inside two
                // overlapping areas counts twice, which changes nothing as the expected count is
                // 0.
                for (const auto& area : clear)
                    if (w.x > area.min.x && w.x < area.max.x && w.z > area.min.y && w.z < area.max.y) ++intruders;
            }
            EXPECT_EQ(intruders, 0) << "vertices standing on the shelves, the lane or the checkout";
        }
        EXPECT_LT(vertices, 60000u) << "cheap to draw";
        // Takes the level away before the next one is made, so the world holds one dressing at a
        // time.
        world.DestroyImmediate(&root);
    }
    // If two levels used the same single mesh, the set would stay below ten.
    EXPECT_EQ(meshes.size(), 10u) << "every level its own dressing";
    // An unknown path gives null, so this shows that the levels end at ten.
    EXPECT_EQ(world.resources.Load("levels/level-11"), nullptr);
}

TEST(LevelLayouts, TheClearAreasCoverEveryShelfAndWaitingPlace) {
    const content::Tuning t = content::MarketTuning();
    const auto& clear = content::LevelClearAreas();
    // Borders count as inside here, while the intruder check treats them as free. A shelf corner
    // lying exactly on the edge of its area is therefore covered.
    auto inside = [&](float x, float z) {
        for (const auto& a : clear)
            if (x >= a.min.x && x <= a.max.x && z >= a.min.y && z <= a.max.y) return true;
        return false;
    };
    // A platform's position is the middle of its near edge: the shelf reaches half its width to
    // each side and its full length along +z. At x = 2 with a width of 1 the corners are at 1.5
    // and 2.5.
    for (const auto& p : t.platforms)
        for (const float dz : {0.0f, t.shelfSize.y})
            for (const float dx : {-0.5f * t.shelfSize.x, 0.5f * t.shelfSize.x})
                EXPECT_TRUE(inside(p.position.x + dx, p.position.z + dz)) << "platform " << p.id;
    for (const auto* list : {&t.enterPoints, &t.exitPoints})
        for (const Vec3& p : *list) EXPECT_TRUE(inside(p.x, p.z)) << p.x << ", " << p.z;
    EXPECT_TRUE(inside(t.purchasingPoint.x, t.purchasingPoint.z));
    EXPECT_TRUE(inside(t.customerCase.x, t.customerCase.z));
    EXPECT_TRUE(inside(t.female.x, t.female.z));
}

// ---- Pictures ------------------------------------------------------------------------------------

struct PictureStats {
    float covered = 0;   // share of opaque pixels
    float soft = 0;      // share of pixels with partial cover (smooth edges)
    Color median{0.0f};  // of the opaque pixels, per channel
    float near = 0;      // share of the opaque pixels close to the colour asked for
    // Set where alpha is over 127, so soft edge pixels are split in the middle, unlike `covered`,
    // which takes full alpha only.
    std::vector<bool> mask;
};

// Without a wanted colour, `near` measures closeness to black, so it means something only to
// callers that pass a colour.
PictureStats StatsOf(const engine::Texture& t, const Color& wanted = Color(0.0f)) {
    PictureStats s;
    std::vector<float> r, g, b;
    const int n = t.width * t.height;
    for (int i = 0; i < n; ++i) {
        // Four bytes a pixel, with alpha last.
        const std::uint8_t a = t.Pixels()[i * 4 + 3];
        s.mask.push_back(a > 127);
        // Only fully opaque pixels give colour samples. Edge pixels would mix in whatever the
        // picture stores under partial cover.
        if (a == 255) {
            s.covered += 1;
            r.push_back(t.Pixels()[i * 4] / 255.0f);
            g.push_back(t.Pixels()[i * 4 + 1] / 255.0f);
            b.push_back(t.Pixels()[i * 4 + 2] / 255.0f);
            if (Near({r.back(), g.back(), b.back(), 1.0f}, wanted, 0.15f)) s.near += 1;
        } else if (a > 0) {
            s.soft += 1;
        }
    }
    // Has to come before `covered` is turned into a share. With 2048 near pixels of 4096 opaque
    // ones in 16384, near is 0.5; dividing by the share 0.25 instead would give 8192. The guard
    // avoids dividing by zero for an empty picture.
    if (s.covered > 0) s.near /= s.covered;
    s.covered /= n;
    s.soft /= n;
    auto median = [](std::vector<float>& v) {
        if (v.empty()) return 0.0f;
        // Puts only the middle element in place, which is cheaper than sorting. For an even count
        // it is the upper one: 0.1, 0.3, 0.5, 0.9 gives 0.5. It reorders the channel, which no
        // longer matters here.
        std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
        return v[v.size() / 2];
    };
    s.median = {median(r), median(g), median(b), 1.0f};
    return s;
}

TEST(Pictures, EachFoodPictureShowsItsKindInItsColour) {
    const content::Art& art = content::MarketArt();
    std::vector<PictureStats> stats;
    for (int k = 0; k < kFoodKindCount; ++k) {
        SCOPED_TRACE(Name(k));
        const auto& picture = art.foodPictures[k];
        ASSERT_NE(picture, nullptr);
        ASSERT_EQ(picture->width, 128);
        ASSERT_EQ(picture->height, 128);
        ASSERT_EQ(picture->Pixels().size(), 128u * 128u * 4u);
        stats.push_back(StatsOf(*picture, content::FoodColor(static_cast<FoodTypes>(k))));
        EXPECT_GT(stats.back().covered, 0.12f);
        EXPECT_LT(stats.back().covered, 0.8f);
        // In 128 by 128 pixels this asks for at least 66 partly covered ones. A picture cut out
        // hard would have none.
        EXPECT_GT(stats.back().soft, 0.004f) << "smooth edges";
        EXPECT_GT(stats.back().near, 0.4f) << "most of the picture in the kind's colour";
        // The corners stay clear, so the picture sits on any background.
        EXPECT_EQ(picture->Pixels()[3], 0);
        EXPECT_EQ(picture->Pixels()[(128 * 128 - 1) * 4 + 3], 0);
    }
    for (int a = 0; a < kFoodKindCount; ++a)
        for (int b = a + 1; b < kFoodKindCount; ++b)
            EXPECT_LT(Overlap(stats[a].mask, stats[b].mask), 0.85f) << Name(a) << " and " << Name(b);
}

// The apple's picture has the outline of its model: shoulders broader than its bottom with the
// hollow between them, the stem standing out of the hollow and the leaf beside it.
TEST(Pictures, TheApplePictureHasTheModelsShouldersHollowStemAndLeaf) {
    const engine::Texture& picture = *content::MarketArt().foodPictures[static_cast<int>(FoodTypes::Apple)];
    const int n = picture.width;
    auto pixel = [&](int x, int y) {
        const std::uint8_t* p = &picture.Pixels()[(static_cast<std::size_t>(y) * n + x) * 4];
        return std::array<int, 4>{p[0], p[1], p[2], p[3]};
    };
    auto red = [&](int x, int y) {
        const auto p = pixel(x, y);
        return p[3] == 255 && p[0] > 2 * p[1] && p[0] > 2 * p[2];
    };
    auto green = [&](int x, int y) {
        const auto p = pixel(x, y);
        return p[3] == 255 && p[1] > p[0] + 30 && p[1] > p[2] + 30;
    };
    auto brown = [&](int x, int y) {
        const auto p = pixel(x, y);
        return p[3] == 255 && p[0] > p[1] + 15 && p[1] > p[2] + 10 && p[0] < 2 * p[1];
    };
    // The red body: its rows, and in each column its top.
    int first = n, last = -1;
    std::vector<int> width(n, 0), top(n, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            if (red(x, y)) {
                first = std::min(first, y);
                last = std::max(last, y);
                ++width[y];
                top[x] = std::min(top[x], y);
            }
    ASSERT_GT(last - first, n / 3);
    auto widthAt = [&](float share) { return width[static_cast<std::size_t>(first + share * (last - first))]; };
    EXPECT_GT(widthAt(0.3f), widthAt(0.8f) + n / 16) << "shoulders broader than the bottom";
    // The hollow: the body's top in the middle lies below its top over either shoulder.
    int left = n, right = n, middle = 0;
    for (int x = 0; x < n; ++x) {
        if (x < n * 2 / 5) left = std::min(left, top[x]);
        if (x >= n * 3 / 5) right = std::min(right, top[x]);
    }
    for (int x = n * 9 / 20; x < n * 11 / 20; ++x) middle = std::max(middle, top[x]);
    EXPECT_GE(middle, std::max(left, right) + 3) << "the hollow between the shoulders";
    // Stem and leaf above the body.
    int stem = 0, leaf = 0;
    for (int y = 0; y < first; ++y)
        for (int x = 0; x < n; ++x) {
            stem += brown(x, y) ? 1 : 0;
            leaf += green(x, y) ? 1 : 0;
        }
    EXPECT_GT(stem, n * n / 400) << "the stem, above the body";
    EXPECT_GT(leaf, n * n / 60) << "the leaf, above the body";
}

TEST(Pictures, TheCoinIsGoldAndThePriceSignLeavesRoomForDarkDigits) {
    const content::Art& art = content::MarketArt();
    ASSERT_NE(art.coinPicture, nullptr);
    const PictureStats coin = StatsOf(*art.coinPicture);
    EXPECT_GT(coin.covered, 0.5f);
    // Medians of each channel, so highlights and dark rims hardly count. Gold here means much more
    // red than blue.
    EXPECT_GT(coin.median.r, coin.median.b + 0.4f) << "gold";
    ASSERT_NE(art.priceSign, nullptr);
    const auto& sign = *art.priceSign;
    // Checked before the samples below index into the pixels.
    ASSERT_EQ(sign.Pixels().size(), static_cast<std::size_t>(sign.width * sign.height * 4));
    // Where the price stands (the middle, a little below it) the sign is light and opaque.
    for (const Vec2 at : {Vec2(0.5f, 0.47f), Vec2(0.3f, 0.5f), Vec2(0.7f, 0.5f)}) {
        // Row and column are cut to whole numbers before they are combined; otherwise a fraction
        // of a row would shift the column. In a 100 by 100 sign, (0.3, 0.5) is row 50, column 30,
        // and its byte offset is (5000 + 30) * 4 = 20120.
        const std::size_t i = (static_cast<std::size_t>(at.y * sign.height) * sign.width + static_cast<std::size_t>(at.x * sign.width)) * 4;
        EXPECT_EQ(sign.Pixels()[i + 3], 255);
        EXPECT_GT(Lightness({sign.Pixels()[i] / 255.0f, sign.Pixels()[i + 1] / 255.0f, sign.Pixels()[i + 2] / 255.0f, 1}), 0.8f);
    }
}

// ---- The gallery ---------------------------------------------------------------------------------

TEST(Gallery, ShowsEveryModelAndKeepsThemMoving) {
    engine::World world;
    const int index = content::RegisterGallery(world);
    // Loads by the index that registering returned, so the test does not depend on how many scenes
    // there are.
    EXPECT_EQ(world.scenes.LoadSceneNow(index), true);
    EXPECT_EQ(world.scenes.ActiveName(), "gallery");
    ASSERT_NE(world.MainCamera(), nullptr);
    // Lets the components of the new scene run once before their state is read.
    world.Step();

    std::vector<FoodController*> foods;
    world.scene.FindComponents(foods);
    std::set<FoodTypes> kinds;
    for (const auto* f : foods) kinds.insert(f->myType);
    // The set drops repeats, so the gallery may show a kind twice but must not miss one.
    EXPECT_EQ(kinds.size(), static_cast<std::size_t>(kFoodKindCount));

    std::vector<engine::Animator*> animators;
    world.scene.FindComponents(animators);
    ASSERT_EQ(animators.size(), 1u);
    EXPECT_TRUE(animators[0]->GetBool("Walk"));

    Node* coin = world.scene.FindNode("Coin");
    ASSERT_NE(coin, nullptr);
    const engine::Quat before = coin->localRotation;
    world.Advance(0.5);
    // The dot product of two rotations is the cosine of half the angle between them, so below 0.99
    // means a turn of more than about 16 degrees. The absolute value is needed because a
    // quaternion and its negative are the same rotation.
    EXPECT_LT(std::fabs(glm::dot(before, coin->localRotation)), 0.99f) << "the coin turns";
    // Clouds come and go: count the puffs alive over three seconds.
    int most = 0, seen = 0;
    for (int f = 0; f < 180; ++f) {
        world.Step();
        std::vector<content::CloudPuff*> puffs;
        world.scene.FindComponents(puffs);
        most = std::max(most, static_cast<int>(puffs.size()));
        seen += puffs.empty() ? 0 : 1;
    }
    EXPECT_GE(most, 1);
    // At least one of the 180 frames has to be free of puffs, which shows that they are removed
    // and do not pile up.
    EXPECT_LT(seen, 180) << "each puff ends before the next";
    for (const char* name : {"Shelf", "LockedShelf", "Checkout"}) EXPECT_NE(world.scene.FindNode(name), nullptr) << name;
}

}  // namespace
