/*
 * Finds the nearest box collider that a ray hits. Each box is tested in its node's local space,
 * where it is axis-aligned, and the hit point is taken back to world space so that distances
 * compare across nodes of different scale.
 */
#include "engine/Physics.h"

#include <cmath>

#include "engine/Scene.h"

namespace engine {

namespace {
// Slab test of a ray against an axis-aligned box; returns the entry parameter.
std::optional<float> IntersectBox(const Vec3& origin, const Vec3& direction, const Vec3& lo, const Vec3& hi) {
    float tMin = -1e30f;
    float tMax = 1e30f;
    for (int axis = 0; axis < 3; ++axis) {
        if (std::fabs(direction[axis]) < 1e-12f) {
            // A ray parallel to this pair of faces can hit only if it starts between them;
            // dividing by its direction would be meaningless.
            if (origin[axis] < lo[axis] || origin[axis] > hi[axis]) return std::nullopt;
            continue;
        }
        float t1 = (lo[axis] - origin[axis]) / direction[axis];
        float t2 = (hi[axis] - origin[axis]) / direction[axis];
        if (t1 > t2) std::swap(t1, t2);
        tMin = std::max(tMin, t1);
        tMax = std::min(tMax, t2);
        // The ray must be inside all three slabs at once: spans 2 to 5 and 6 to 8 give tMin 6 over
        // tMax 5, a miss.
        if (tMin > tMax) return std::nullopt;
    }
    if (tMax < 0) return std::nullopt;
    return tMin >= 0 ? tMin : 0.0f;  // a ray that starts inside hits at its origin
}
}  // namespace

std::optional<RaycastHit> Physics::Raycast(const Ray& ray, float maxDistance) const {
    std::optional<RaycastHit> best;
    for (BoxCollider* collider : scene_.Listed<BoxCollider>()) {
        Node& node = collider->node();
        if (!collider->enabled || node.ignoreRays || !node.ActiveInHierarchy()) continue;
        const Mat4 toLocal = glm::inverse(node.WorldMatrix());
        const Vec3 origin = Vec3(toLocal * Vec4(ray.origin, 1.0f));
        // The w of 0 keeps the node's translation out of the direction.
        const Vec3 direction = Vec3(toLocal * Vec4(ray.direction, 0.0f));
        const Vec3 half = collider->size * 0.5f;
        const auto t = IntersectBox(origin, direction, collider->center - half, collider->center + half);
        if (!t) continue;
        const Vec3 hitLocal = origin + direction * *t;
        const Vec3 hitWorld = node.TransformPoint(hitLocal);
        // Measured in world space, so the limit holds whatever the length of the ray's direction.
        const float distance = glm::length(hitWorld - ray.origin);
        if (distance > maxDistance) continue;
        if (!best || distance < best->distance) best = RaycastHit{collider, &node, hitWorld, distance};
    }
    return best;
}

}  // namespace engine
