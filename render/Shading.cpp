#include "render/Shading.h"

#include <algorithm>
#include <cmath>

namespace render {

using engine::Vec3;

Vec3 Lighting::Light(const Vec3& normal) const {
    // The same steps as the mesh shader.
    const Vec3 n = glm::normalize(normal);
    const float key = std::max(0.0f, (glm::dot(n, glm::normalize(toKey)) + keyWrap) / (1.0f + keyWrap));
    const float fill = std::max(0.0f, glm::dot(n, glm::normalize(toFill)));
    const Vec3 ambient = glm::mix(groundAmbient, skyAmbient, n.y * 0.5f + 0.5f);
    return ambient + keyColor * key + fillColor * fill;
}

Vec3 Lighting::Shade(const Vec3& albedo, const Vec3& normal) const {
    return glm::min(albedo * Light(normal), Vec3(1.0f));
}

float HueShiftOf(const engine::Material& material) {
    return material.HasFloat(kHueProperty) ? material.GetFloat(kHueProperty) - kHueAtRest : 0.0f;
}

Vec3 ShiftHue(const Vec3& color, float turns) {
    // Through hue, saturation and value, the same steps as the shader.
    const float maxC = std::max({color.r, color.g, color.b});
    const float minC = std::min({color.r, color.g, color.b});
    const float chroma = maxC - minC;
    if (chroma <= 1e-6f) return color;
    float hue;
    if (maxC == color.r)
        hue = std::fmod((color.g - color.b) / chroma, 6.0f);
    else if (maxC == color.g)
        hue = (color.b - color.r) / chroma + 2.0f;
    else
        hue = (color.r - color.g) / chroma + 4.0f;
    hue = hue / 6.0f + turns;
    hue -= std::floor(hue);
    const float h6 = hue * 6.0f;
    const Vec3 k = glm::clamp(Vec3(std::fabs(h6 - 3.0f) - 1.0f, 2.0f - std::fabs(h6 - 2.0f), 2.0f - std::fabs(h6 - 4.0f)),
                              Vec3(0.0f), Vec3(1.0f));
    return minC + k * chroma;
}

}  // namespace render
