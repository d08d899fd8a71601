#include "engine/Camera.h"

#include <algorithm>

#include "engine/World.h"

namespace engine {

Vec2 Camera::Screen() const {
    const Vec2 s = world().screenSize;
    return {s.x > 0 ? s.x : 1.0f, s.y > 0 ? s.y : 1.0f};
}

float Camera::SizeFor(float size) const {
    const Vec2 screen = Screen();
    const float aspect = screen.x / screen.y;
    return std::max(size, aspect > 0 ? minimumHalfWidth / aspect : 0.0f);
}

float Camera::EffectiveSize() const { return SizeFor(orthographicSize); }

void Camera::SetOrthographicSize(float size) {
    requested_ = size;
    orthographicSize = SizeFor(size);
}

void Camera::Update() {
    if (requested_ >= 0.0f) orthographicSize = SizeFor(requested_);
}

Ray Camera::ScreenPointToRay(Vec2 screenPoint) const {
    const Vec2 screen = Screen();
    const float halfHeight = EffectiveSize();
    const float halfWidth = halfHeight * screen.x / screen.y;
    const float u = screenPoint.x / screen.x * 2.0f - 1.0f;
    const float v = screenPoint.y / screen.y * 2.0f - 1.0f;
    const Quat r = node().Rotation();
    Ray ray;
    ray.direction = glm::normalize(r * Vec3(0, 0, 1));
    // From the near plane, so that everything the camera shows can be hit.
    ray.origin = node().Position() + r * Vec3(u * halfWidth, v * halfHeight, nearClip);
    return ray;
}

Vec3 Camera::WorldToScreenPoint(const Vec3& worldPoint) const {
    const Vec2 screen = Screen();
    const Vec3 local = glm::inverse(node().Rotation()) * (worldPoint - node().Position());
    const float halfHeight = EffectiveSize();
    const float halfWidth = halfHeight * screen.x / screen.y;
    return {(local.x / halfWidth + 1.0f) * 0.5f * screen.x, (local.y / halfHeight + 1.0f) * 0.5f * screen.y,
            local.z};
}

Mat4 Camera::ViewMatrix() const {
    const Mat4 world = glm::translate(Mat4(1.0f), node().Position()) * glm::mat4_cast(node().Rotation());
    return glm::inverse(world);
}

Mat4 Camera::ProjectionMatrix() const {
    const Vec2 screen = Screen();
    const float halfHeight = EffectiveSize();
    const float halfWidth = halfHeight * screen.x / screen.y;
    // View space looks along +z; map it to clip space with depth -1 (near) .. 1 (far).
    return glm::orthoLH_NO(-halfWidth, halfWidth, -halfHeight, halfHeight, nearClip, farClip);
}

}  // namespace engine
