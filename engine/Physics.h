#pragma once
// Box colliders and the ray cast. A ray hits the nearest enabled collider of an active node that is
// not on the ignore-rays layer.

#include <optional>

#include "engine/Camera.h"
#include "engine/Component.h"

namespace engine {

class Scene;

class BoxCollider : public Component {
public:
    static constexpr Listing kListing = Listing::Collider;
    BoxCollider() : Component(kListing) {}

    Vec3 center{0.0f};
    Vec3 size{1.0f};
};

struct RaycastHit {
    BoxCollider* collider = nullptr;
    Node* node = nullptr;
    Vec3 point{0.0f};
    float distance = 0.0f;
};

class Physics {
public:
    explicit Physics(Scene& scene) : scene_(scene) {}
    std::optional<RaycastHit> Raycast(const Ray& ray, float maxDistance = 1e30f) const;

private:
    Scene& scene_;
};

}  // namespace engine
