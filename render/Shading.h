#pragma once
// How the market is lit and tinted, stated once on the CPU side so the shaders and the tests agree.
// The light of a sunny market square: a warm key light from high on the left, in front of the
// stalls, wrapped so that its edge on a round thing is soft; a cool fill from the right, as the sky
// and the stones would bounce it, that keeps the key light's shade blue rather than dead; and a
// sky-to-ground ambient under both. A material's "_Hue_Ofset" reads 0.84 at rest; any other value
// turns the hue of its colour by the difference, in turns of the colour wheel.

#include <string>

#include "engine/Graphics.h"
#include "engine/Math.h"

namespace render {

inline constexpr const char* kHueProperty = "_Hue_Ofset";
inline constexpr float kHueAtRest = 0.84f;

struct Lighting {
    engine::Vec3 toKey = glm::normalize(engine::Vec3(-0.7f, 0.7f, -0.2f));  // towards the key light
    engine::Vec3 keyColor{0.8f, 0.71f, 0.55f};
    float keyWrap = 0.3f;  // how far past the terminator the key light reaches, 0..1
    engine::Vec3 toFill = glm::normalize(engine::Vec3(0.7f, 0.3f, -0.6f));
    engine::Vec3 fillColor{0.2f, 0.25f, 0.38f};
    engine::Vec3 skyAmbient{0.34f, 0.36f, 0.41f};
    engine::Vec3 groundAmbient{0.2f, 0.2f, 0.21f};

    // The lit colour of a surface of colour `albedo` whose normal is `normal`.
    engine::Vec3 Shade(const engine::Vec3& albedo, const engine::Vec3& normal) const;
    // What falls on that surface, before its colour takes it.
    engine::Vec3 Light(const engine::Vec3& normal) const;
};

// The hue turn of a material: its "_Hue_Ofset" minus the value at rest, 0 without the property.
float HueShiftOf(const engine::Material& material);
// `color` with its hue turned by `turns` (saturation and value kept).
engine::Vec3 ShiftHue(const engine::Vec3& color, float turns);

}  // namespace render
