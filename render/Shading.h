#pragma once
// How the market is lit and tinted, stated once on the CPU side so the shaders and the tests agree:
// a soft directional light (wrapped, so faces turned a little away still catch some of it) over a
// sky-to-ground ambient fill, and the hue dial that the food materials carry. A material's
// "_Hue_Ofset" reads 0.84 at rest; any other value turns the hue of its colour by the difference,
// in turns of the colour wheel.

#include <string>

#include "engine/Graphics.h"
#include "engine/Math.h"

namespace render {

inline constexpr const char* kHueProperty = "_Hue_Ofset";
inline constexpr float kHueAtRest = 0.84f;

struct Lighting {
    engine::Vec3 toLight = glm::normalize(engine::Vec3(-0.35f, 0.8f, -0.5f));  // towards the light
    engine::Vec3 lightColor{0.62f, 0.6f, 0.56f};
    engine::Vec3 skyAmbient{0.46f, 0.48f, 0.52f};
    engine::Vec3 groundAmbient{0.3f, 0.29f, 0.28f};
    float wrap = 0.35f;  // how far past the terminator the light reaches, 0..1

    // The lit colour of a surface of colour `albedo` whose normal is `normal`.
    engine::Vec3 Shade(const engine::Vec3& albedo, const engine::Vec3& normal) const;
};

// The hue turn of a material: its "_Hue_Ofset" minus the value at rest, 0 without the property.
float HueShiftOf(const engine::Material& material);
// `color` with its hue turned by `turns` (saturation and value kept).
engine::Vec3 ShiftHue(const engine::Vec3& color, float turns);

}  // namespace render
