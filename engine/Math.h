#pragma once
// Vectors, quaternions and matrices come from glm. The world is y-up with +z forward and +x right
// (left-handed), and Euler angles are in degrees, applied z first, then x, then y.

#include <algorithm>
#include <limits>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat3 = glm::mat3;
using Mat4 = glm::mat4;
using Color = glm::vec4;  // r, g, b, a in 0..1

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDegToRad = kPi / 180.0f;
inline constexpr float kRadToDeg = 180.0f / kPi;

// Rotation from Euler angles in degrees: z, then x, then y.
Quat FromEuler(const Vec3& degrees);
// Euler angles in degrees (each in 0..360) of a rotation, inverse of FromEuler.
Vec3 ToEuler(const Quat& rotation);
// The rotation whose forward (+z) axis points along `forward`, with `up` as the up direction.
Quat LookRotation(const Vec3& forward, const Vec3& up = Vec3(0, 1, 0));

inline float Lerp(float a, float b, float t) { return a + (b - a) * t; }
inline Vec3 Lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * t; }
inline Vec4 Lerp(const Vec4& a, const Vec4& b, float t) { return a + (b - a) * t; }
float MoveTowards(float current, float target, float maxDelta);

// a + b, held at the ends of int's range rather than wrapping round (a stored count or index may
// already stand at the end).
inline int SaturatingAdd(int a, int b) {
    const long long sum = static_cast<long long>(a) + b;
    return static_cast<int>(std::clamp<long long>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace engine
