// Gathering a frame: the scene's lists walked into the kept draw lists, in the order the passes
// draw them.
#include "render/DrawLists.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "engine/World.h"
#include "render/MeshPool.h"
#include "render/Renderer.h"
#include "render/Shading.h"

namespace render {

using engine::Mat3;
using engine::Mat4;
using engine::MeshRenderer;
using engine::Node;
using engine::Vec3;
using engine::Vec4;

namespace {

Mat3 NormalMatrix(const Mat4& model) {
    const Mat3 m(model);
    if (std::fabs(glm::determinant(m)) < 1e-12f) return Mat3(1.0f);
    return glm::transpose(glm::inverse(m));
}

void WorldBounds(const Mat4& model, Vec3 lo, Vec3 hi, Vec3& outMin, Vec3& outMax) {
    outMin = Vec3(std::numeric_limits<float>::max());
    outMax = Vec3(-std::numeric_limits<float>::max());
    for (int corner = 0; corner < 8; ++corner) {
        const Vec3 local(corner & 1 ? hi.x : lo.x, corner & 2 ? hi.y : lo.y, corner & 4 ? hi.z : lo.z);
        const Vec3 p(model * Vec4(local, 1.0f));
        outMin = glm::min(outMin, p);
        outMax = glm::max(outMax, p);
    }
}

// A stable sort that needs no room of its own once `scratch` has grown to the list's size: merges
// of runs twice as long each round, the earlier of two equal items always first.
template <class T, class Less>
void StableSort(std::vector<T>& items, std::vector<T>& scratch, Less less) {
    const std::size_t n = items.size();
    if (n < 2) return;
    scratch.resize(n);
    std::vector<T>* from = &items;
    std::vector<T>* to = &scratch;
    for (std::size_t width = 1; width < n; width *= 2) {
        for (std::size_t lo = 0; lo < n; lo += 2 * width) {
            const auto begin = from->begin();
            const std::size_t mid = std::min(lo + width, n);
            const std::size_t hi = std::min(lo + 2 * width, n);
            std::merge(begin + static_cast<std::ptrdiff_t>(lo), begin + static_cast<std::ptrdiff_t>(mid),
                       begin + static_cast<std::ptrdiff_t>(mid), begin + static_cast<std::ptrdiff_t>(hi),
                       to->begin() + static_cast<std::ptrdiff_t>(lo), less);
        }
        std::swap(from, to);
    }
    if (from != &items) items.swap(scratch);
}

}  // namespace

std::size_t DrawLists::BatchKeyHash::operator()(const BatchKey& key) const {
    std::size_t h = std::hash<const void*>()(key.mesh);
    return h ^ (std::hash<unsigned>()(key.texture) + 0x9e3779b9u + (h << 6) + (h >> 2));
}

void DrawLists::Gather(const engine::World& world, const engine::Camera& camera, GpuResources& gpu,
                       std::int64_t frame, FrameStats& stats) {
    const Mat4 view = camera.ViewMatrix();
    GatherHighlights(world);
    GatherMeshes(world, view, gpu, frame, stats);
    Lay();
    GatherFlats(world, view);
}

void DrawLists::ForgetBefore(std::int64_t frame) {
    for (auto* kept : {&opaqueKept_, &outlineKept_})
        std::erase_if(*kept, [frame](const auto& entry) { return entry.second.lastFrame < frame; });
    std::erase_if(placed_, [frame](const auto& entry) { return entry.second.lastFrame < frame; });
}

const DrawLists::Placed& DrawLists::PlacedFor(const MeshRenderer* renderer, const Mat4& model, const GpuMesh& mesh,
                                              std::int64_t frame) {
    Placed& placed = placed_[renderer];
    // Bit for bit: what is worked out again is the same to the last bit as what was kept.
    const bool same = placed.lastFrame != 0 && std::memcmp(&placed.model, &model, sizeof model) == 0 &&
                      std::memcmp(&placed.boundsMin, &mesh.boundsMin, sizeof mesh.boundsMin) == 0 &&
                      std::memcmp(&placed.boundsMax, &mesh.boundsMax, sizeof mesh.boundsMax) == 0;
    if (!same) {
        placed.model = model;
        placed.boundsMin = mesh.boundsMin;
        placed.boundsMax = mesh.boundsMax;
        placed.normal = NormalMatrix(model);
        WorldBounds(model, mesh.boundsMin, mesh.boundsMax, placed.min, placed.max);
    }
    placed.lastFrame = frame;
    return placed;
}

// ---- Highlights -------------------------------------------------------------------------------

void DrawLists::GatherHighlights(const engine::World& world) {
    highlighted_.clear();
    std::uint32_t order = 0;
    for (const engine::HighlightEffect* effect : world.scene.Listed<engine::HighlightEffect>())
        if (effect->highlighted && effect->IsActiveAndEnabled()) CollectMeshes(effect->node(), effect, order++);
    // By mesh; a mesh under two lit highlights takes the later one's rim.
    StableSort(highlighted_, highlightedScratch_, [](const Highlighted& a, const Highlighted& b) {
        return std::less<const MeshRenderer*>()(a.renderer, b.renderer);
    });
}

void DrawLists::CollectMeshes(const Node& node, const engine::HighlightEffect* effect, std::uint32_t order) {
    for (const auto& component : node.Components())
        if (const auto* renderer = dynamic_cast<const MeshRenderer*>(component.get()))
            highlighted_.push_back({renderer, order, effect});
    for (std::size_t i = 0; i < node.ChildCount(); ++i) CollectMeshes(*node.Child(i), effect, order);
}

const engine::HighlightEffect* DrawLists::HighlightOf(const MeshRenderer* renderer) const {
    // Past the last entry of this mesh: the one before it, if it is this mesh's, is the latest.
    const auto after = std::upper_bound(highlighted_.begin(), highlighted_.end(), renderer,
                                        [](const MeshRenderer* r, const Highlighted& h) {
                                            return std::less<const MeshRenderer*>()(r, h.renderer);
                                        });
    if (after == highlighted_.begin() || (after - 1)->renderer != renderer) return nullptr;
    return (after - 1)->effect;
}

// ---- Meshes -----------------------------------------------------------------------------------

Batch& DrawLists::Take(std::unordered_map<BatchKey, Batch, BatchKeyHash>& kept, std::vector<Batch*>& list,
                       const BatchKey& key, std::int64_t frame) {
    Batch& batch = kept[key];
    if (batch.lastFrame != frame) {
        batch.key = key;
        batch.instances.clear();
        batch.lastFrame = frame;
        list.push_back(&batch);
    }
    return batch;
}

void DrawLists::GatherMeshes(const engine::World& world, const Mat4& view, GpuResources& gpu, std::int64_t frame,
                             FrameStats& stats) {
    pooled.clear();
    opaque.clear();
    outlines.clear();
    transparent.clear();
    casters.clear();
    solids.clear();
    seeThrough_.clear();

    for (const MeshRenderer* renderer : world.scene.Listed<MeshRenderer>()) {
        if (!renderer->IsActiveAndEnabled()) continue;
        GpuMesh* mesh = gpu.MeshFor(*renderer, frame);
        if (!mesh || mesh->indexCount == 0) continue;
        const engine::Material& material = renderer->material;
        Instance instance;
        instance.model = renderer->node().WorldMatrix();
        const Placed& placed = PlacedFor(renderer, instance.model, *mesh, frame);
        instance.normal0 = placed.normal[0];
        instance.normal1 = placed.normal[1];
        instance.normal2 = placed.normal[2];
        instance.color = material.color;
        instance.params = Vec4(HueShiftOf(material), material.shading == engine::Shading::Lit ? 1.0f : 0.0f, 0.0f, 0.0f);
        const GLuint texture = material.texture ? gpu.TextureName(material.texture) : 0;
        const BatchKey key{mesh, texture};
        ++stats.meshInstances;
        stats.triangles += mesh->indexCount / 3;

        // Opaque meshes come from the pool, which copies them from their own buffers; the rest
        // are drawn instanced from their own buffers.
        const bool seeThrough = material.transparent || material.color.a < 0.999f;
        const bool fromPool = !seeThrough && !mesh->morphed && MeshPool::Takes(instance.model);
        gpu.WantBuffers(*mesh);
        if (seeThrough) {
            const float depth = (view * Vec4(Vec3(instance.model[3]), 1.0f)).z;
            seeThrough_.push_back({depth, key, instance});
        } else if (fromPool) {
            pooled.push_back({&renderer->mesh, mesh, mesh->indexCount, texture, instance});
        } else {
            Take(opaqueKept_, opaque, key, frame).instances.push_back(instance);
        }

        if (const engine::HighlightEffect* effect = HighlightOf(renderer)) {
            gpu.WantBuffers(*mesh);
            Instance rim = instance;
            rim.color = effect->color;
            rim.params = Vec4(effect->width, 0.0f, 0.0f, 0.0f);
            Take(outlineKept_, outlines, BatchKey{mesh, 0}, frame).instances.push_back(rim);
            ++stats.highlighted;
        }
        const Solid solid{placed.min, placed.max, &renderer->node()};
        solids.push_back(solid);
        if (renderer->castsShadow || !renderer->mesh->groundShadows.empty()) casters.push_back({renderer, solid});
    }

    // See-through meshes go farthest first; neighbours of one kind still share a draw.
    StableSort(seeThrough_, seeThroughScratch_,
               [](const SeeThrough& a, const SeeThrough& b) { return a.depth > b.depth; });
    std::size_t used = 0;
    for (const SeeThrough& item : seeThrough_) {
        if (used == 0 || !(transparentKept_[used - 1].key == item.key)) {
            if (used == transparentKept_.size()) transparentKept_.emplace_back();
            Batch& batch = transparentKept_[used++];
            batch.key = item.key;
            batch.instances.clear();
            batch.lastFrame = frame;
        }
        transparentKept_[used - 1].instances.push_back(item.instance);
    }
    for (std::size_t i = 0; i < used; ++i) transparent.push_back(&transparentKept_[i]);
}

void DrawLists::Lay() {
    instances.clear();
    for (auto* list : {&opaque, &transparent, &outlines}) {
        for (Batch* batch : *list) {
            batch->first = instances.size();
            instances.insert(instances.end(), batch->instances.begin(), batch->instances.end());
        }
    }
}

// ---- Sprites, 3D text and world canvases ------------------------------------------------------

void DrawLists::GatherFlats(const engine::World& world, const Mat4& view) {
    flats.clear();
    const auto depthOf = [&](const Node& node) { return (view * Vec4(node.Position(), 1.0f)).z; };
    for (const engine::SpriteRenderer* sprite : world.scene.Listed<engine::SpriteRenderer>())
        if (sprite->IsActiveAndEnabled()) flats.push_back({depthOf(sprite->node()), Flat::Kind::Sprite, sprite});
    for (const engine::TextMesh* text : world.scene.Listed<engine::TextMesh>())
        if (text->IsActiveAndEnabled()) flats.push_back({depthOf(text->node()), Flat::Kind::Text, text});
    for (const engine::Canvas* canvas : world.scene.Listed<engine::Canvas>()) {
        const Node* parent = canvas->node().Parent();
        const bool root = !parent || !parent->GetComponent<engine::RectTransform>();
        if (canvas->worldSpace && root && canvas->IsActiveAndEnabled())
            flats.push_back({depthOf(canvas->node()), Flat::Kind::Canvas, canvas});
    }
    StableSort(flats, flatsScratch_, [](const Flat& a, const Flat& b) { return a.depth > b.depth; });
}

}  // namespace render
