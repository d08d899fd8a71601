#include "engine/World.h"

#include <cmath>
#include <limits>

#include "engine/Backends.h"
#include "engine/Camera.h"
#include "engine/Store.h"

namespace engine {

struct World::Fallbacks {
    MemoryStore store;
    SilentAudio audio;
    NoHaptics haptics;
    NoAnalytics analytics;
};

// A back end passed in is held by reference, not owned, so it must outlive the world.
World::World(Backends backends, std::uint32_t seed)
    : fallbacks_(std::make_unique<Fallbacks>()),
      random(seed),
      store(backends.store ? *backends.store : fallbacks_->store),
      audio(backends.audio ? *backends.audio : fallbacks_->audio),
      haptics(backends.haptics ? *backends.haptics : fallbacks_->haptics),
      analytics(backends.analytics ? *backends.analytics : fallbacks_->analytics),
      scene(*this),
      physics(scene),
      routines(clock),
      tweens(random),
      ui(*this),
      scenes(*this) {}

World::~World() {
    tweens.KillAll();
}

void World::Step(double step) {
    // Comes first because the tweens and component updates below read this frame's DeltaTime.
    clock.Advance(step);
    input.Sample();
    ui.DispatchPointer();
    scene.RunStarts();
    scene.RunUpdates();
    routines.Resume();
    tweens.Update(clock.DeltaTime());
    if (renderHook) renderHook();
    scene.RemoveDestroyed();
    scenes.ProcessPendingLoad();
    scene.EndFrame();
}

void World::Advance(double seconds) {
    // The 1e-6 absorbs rounding error: 3.0000001 steps run 3 frames, not 4. A span of 2.5 steps
    // also runs 3, and zero or less runs none.
    const auto frames = static_cast<long long>(std::ceil(seconds / Clock::kFixedStep - 1e-6));
    for (long long i = 0; i < frames; ++i) Step(Clock::kFixedStep);
}

Node& World::Instantiate(const Template& templ, Node* parent) {
    Scene::BuildScope scope(scene);
    Node& root = templ.build(scene);
    if (parent) root.SetParent(parent, false);
    return root;
}

Node& World::Instantiate(const Template& templ, const Vec3& position, const Quat& rotation, Node* parent) {
    Scene::BuildScope scope(scene);
    Node& root = templ.build(scene);
    if (parent) root.SetParent(parent, false);
    // Set after parenting: these are world values, and SetParent with false would keep them as
    // local ones.
    root.SetPosition(position);
    root.SetRotation(rotation);
    return root;
}

Camera* World::MainCamera() const {
    for (Camera* c : scene.Listed<Camera>())
        if (c->isMain && c->IsActiveAndEnabled()) return c;
    return nullptr;
}

std::optional<Vec2> World::ColliderScreenPoint(Node& node) const {
    Camera* camera = MainCamera();
    auto* collider = node.GetComponent<BoxCollider>();
    if (!camera || !collider || !node.ActiveInHierarchy()) return std::nullopt;
    return Vec2(camera->WorldToScreenPoint(node.TransformPoint(collider->center)));
}

std::optional<Rect> World::ColliderScreenRect(Node& node) const {
    Camera* camera = MainCamera();
    auto* collider = node.GetComponent<BoxCollider>();
    if (!camera || !collider || !node.ActiveInHierarchy()) return std::nullopt;
    Rect rect{Vec2(std::numeric_limits<float>::max()), Vec2(std::numeric_limits<float>::lowest())};
    for (int corner = 0; corner < 8; ++corner) {
        const Vec3 sign((corner & 1) ? 0.5f : -0.5f, (corner & 2) ? 0.5f : -0.5f, (corner & 4) ? 0.5f : -0.5f);
        const Vec2 p(camera->WorldToScreenPoint(node.TransformPoint(collider->center + sign * collider->size)));
        rect.min = glm::min(rect.min, p);
        rect.max = glm::max(rect.max, p);
    }
    return rect;
}

World& Component::world() const { return node_->world(); }

}  // namespace engine
