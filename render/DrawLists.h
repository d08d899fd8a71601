#pragma once
// What one frame draws, gathered from the scene's lists of meshes, highlights, sprites, 3D text
// and canvases (never from a walk over every component): the opaque meshes for the mesh pool, in
// the scene's order, and those the pool does not take (a skinned mesh's own morph) grouped into
// batches by mesh and picture, in the order each batch first appears; the see-through meshes,
// farthest first, neighbours of one batch drawn together; the highlight rims by mesh; the shadow
// casters and the solids their shadows can fall on; and the flat things (sprites, 3D text, world
// canvases), farthest first. Every list and every batch is kept from frame to frame and only
// cleared, so a frame of a scene that has been drawn before allocates nothing.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/Graphics.h"
#include "engine/Math.h"
#include "render/GpuResources.h"

namespace engine {
class Camera;
class Canvas;
class Component;
class Node;
class World;
}  // namespace engine

namespace render {

// One mesh drawn once, as the instanced shaders read it.
struct Instance {
    engine::Mat4 model;
    engine::Vec3 normal0, normal1, normal2;
    engine::Color color;
    engine::Vec4 params;  // x: hue turn (outline: width), y: 1 when lit
};

struct BatchKey {
    const GpuMesh* mesh;
    GLuint texture;
    bool operator==(const BatchKey&) const = default;
};

// An opaque mesh drawn from the mesh pool.
struct PooledMesh {
    const engine::MeshRef* mesh;  // the renderer's, for the frame
    const GpuMesh* gpu;           // its own buffers, which the pool copies its copies from
    GLsizei indexCount;           // of its indices, those drawn (whole triangles, all valid)
    GLuint texture;
    Instance instance;
};

struct Batch {
    BatchKey key{};
    std::vector<Instance> instances;
    std::size_t first = 0;      // in the frame's instance buffer
    std::int64_t lastFrame = 0;  // the last frame it was drawn in
};

// A mesh drawn this frame, as a box in the world: what shadows can fall on.
struct Solid {
    engine::Vec3 min, max;
    const engine::Node* node;
};

struct Caster {
    const engine::MeshRenderer* renderer;
    Solid bounds;
};

struct Flat {
    enum class Kind : std::uint8_t { Sprite, Text, Canvas };
    float depth;
    Kind kind;
    const engine::Component* component;
};

struct FrameStats;

class DrawLists {
public:
    // The scene as `camera` sees it. Sends nothing: what has not been drawn before is only named
    // to `gpu`, whose Send sends it before anything is drawn.
    void Gather(const engine::World& world, const engine::Camera& camera, GpuResources& gpu, std::int64_t frame,
                FrameStats& stats);
    // Drops the batches of meshes not drawn since `frame`.
    void ForgetBefore(std::int64_t frame);

    // This frame's, in drawing order. The batches point into storage kept between frames.
    std::vector<PooledMesh> pooled;
    std::vector<Batch*> opaque;
    std::vector<Batch*> transparent;
    std::vector<Batch*> outlines;
    std::vector<Caster> casters;
    std::vector<Solid> solids;
    std::vector<Flat> flats;
    // Every instance of the batches above, each batch's run starting at its `first`.
    std::vector<Instance> instances;

private:
    struct BatchKeyHash {
        std::size_t operator()(const BatchKey& key) const;
    };
    struct SeeThrough {
        float depth;
        BatchKey key;
        Instance instance;
    };
    // A mesh under a lit highlight; `order` is the highlight's place among the frame's highlights.
    struct Highlighted {
        const engine::MeshRenderer* renderer;
        std::uint32_t order;
        const engine::HighlightEffect* effect;
    };

    // What a mesh's placement gives (its normal matrix and its box in the world), kept from the
    // frames before: most meshes stand still, and working these out again would be most of what
    // gathering them costs. Worked out again whenever the placement or the mesh's box differ by a bit.
    struct Placed {
        engine::Mat4 model;
        engine::Vec3 boundsMin, boundsMax;  // the mesh's
        engine::Mat3 normal;
        engine::Vec3 min, max;  // in the world
        std::int64_t lastFrame = 0;
    };
    const Placed& PlacedFor(const engine::MeshRenderer* renderer, const engine::Mat4& model, const GpuMesh& mesh,
                            std::int64_t frame);

    void GatherHighlights(const engine::World& world);
    void CollectMeshes(const engine::Node& node, const engine::HighlightEffect* effect, std::uint32_t order);
    const engine::HighlightEffect* HighlightOf(const engine::MeshRenderer* renderer) const;
    void GatherMeshes(const engine::World& world, const engine::Mat4& view, GpuResources& gpu, std::int64_t frame,
                      FrameStats& stats);
    void GatherFlats(const engine::World& world, const engine::Mat4& view);
    Batch& Take(std::unordered_map<BatchKey, Batch, BatchKeyHash>& kept, std::vector<Batch*>& list,
                const BatchKey& key, std::int64_t frame);
    void Lay();  // every batch's instances into `instances`

    std::unordered_map<const engine::MeshRenderer*, Placed> placed_;
    std::unordered_map<BatchKey, Batch, BatchKeyHash> opaqueKept_;
    std::unordered_map<BatchKey, Batch, BatchKeyHash> outlineKept_;
    std::vector<Batch> transparentKept_;  // the first transparent.size() are this frame's
    std::vector<SeeThrough> seeThrough_;
    std::vector<SeeThrough> seeThroughScratch_;
    std::vector<Flat> flatsScratch_;
    std::vector<Highlighted> highlighted_;
    std::vector<Highlighted> highlightedScratch_;
};

}  // namespace render
