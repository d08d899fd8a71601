/*
 * Looks up a material's named floats by linear search, grows a mesh's blend-shape weights on
 * write, and advances an animator's phase from the world clock.
 */
#include "engine/Graphics.h"

#include <cmath>

#include "engine/World.h"

namespace engine {

bool Material::HasFloat(const std::string& property) const {
    for (const auto& [name, value] : floats)
        if (name == property) return true;
    return false;
}

float Material::GetFloat(const std::string& property, float fallback) const {
    for (const auto& [name, value] : floats)
        if (name == property) return value;
    return fallback;
}

void Material::SetFloat(const std::string& property, float value) {
    for (auto& [name, v] : floats)
        if (name == property) {
            v = value;
            return;
        }
    floats.emplace_back(property, value);
}

float SkinnedMeshRenderer::GetBlendShapeWeight(int index) const {
    return index >= 0 && index < static_cast<int>(weights_.size()) ? weights_[index] : 0.0f;
}

void SkinnedMeshRenderer::SetBlendShapeWeight(int index, float weight) {
    if (index < 0) return;
    // Growing fills the gap with zeros: setting index 3 on an empty list gives four weights, the
    // first three 0.
    if (index >= static_cast<int>(weights_.size())) weights_.resize(index + 1, 0.0f);
    weights_[index] = weight;
}

void Animator::Update() {
    if (!GetBool(drivingParameter)) return;
    phase_ += world().clock.DeltaTime() * cyclesPerSecond * speed;
    // Dropping whole thousands of cycles keeps the float precise without moving the point within
    // the cycle.
    phase_ = std::fmod(phase_, 1000.0f);
}

}  // namespace engine
