#pragma once
// The people of the market, made in code: customers carrying a basket, and the cashier behind the
// checkout. A figure is a small tree of tinted parts (body, head, face, hair, arms, hands, legs,
// shoes), so that one set of meshes serves every customer and only the material colours tell them
// apart.
//
// A customer copy is laid out for the customer logic to find its parts by position:
//   Customer              root, with the box collider a tap hits
//     [0] Model           the Animator ("Walk") and the walk that follows its phase
//       [0] Basket        a SkinnedMeshRenderer; blend shape 0 widens it (50 when full)
//         [0..15] points  where the foods sit, bottom layer first, the back of each layer first
//       [1] Body  [2] LeftLeg  [3] RightLeg
//     [1] FillBar         a world canvas over the head, turned to the camera, with a ProgressBar

#include <cstdint>

#include "engine/Component.h"
#include "engine/Graphics.h"
#include "engine/Math.h"
#include "engine/Node.h"
#include "engine/Object.h"
#include "engine/Resources.h"

namespace content {

inline constexpr int kBasketPointCount = 16;
inline constexpr float kBasketFullWeight = 50.0f;  // blend shape 0 with all 16 points filled

// The colours of one figure.
struct FigureLook {
    engine::Color skin{1.0f};
    engine::Color hair{1.0f};
    engine::Color shirt{1.0f};
    engine::Color trousers{1.0f};
    int hairStyle = 0;  // 0 short, 1 bob, 2 bun, 3 ponytail
};

// The look of the copy number `copy` of a customer template made with `seed`: the same pair always
// gives the same look, and copies that follow each other never share a shirt.
FigureLook CustomerLookFor(std::uint32_t seed, std::uint32_t copy);

// Makes the figures' meshes ahead of the first figure (a start that spreads its work).
void PrepareFigures();

// A customer; every copy made from one template takes the next look of its seed.
engine::TemplateRef CustomerTemplate(std::uint32_t seed = 0);
// The cashier, standing on y = 0 and facing +z, swaying a little while she waits.
engine::TemplateRef CashierTemplate();
// A customer still to come, standing on y = 0 and facing +z: a pale see-through figure with its
// basket, which a customer place's lock shows on the spot where the bought customer will wait.
engine::TemplateRef AwaitedCustomerTemplate();
inline const engine::Color kAwaitedCustomerColor{1.0f, 0.98f, 0.92f, 0.55f};
// The face on the front of every figure's head (+z), a part of the head of its own ("Face"): the
// eyes and the smile, in these colours on every skin.
inline const engine::Color kEyeColor{0.03f, 0.025f, 0.025f, 1.0f};
inline const engine::Color kMouthColor{0.45f, 0.05f, 0.07f, 1.0f};

// The figure's colours, applied to its parts' materials (and again whenever Apply is called).
class CustomerLook : public engine::Component {
public:
    FigureLook look;
    void Apply();

protected:
    void Awake() override { Apply(); }
};

// Swings the legs and arms and bobs the body by the phase of the Animator on the same node, easing
// to rest when the walk stops. Follows the Animator's speed through its phase.
class WalkCycle : public engine::Component {
public:
    float legSwingDegrees = 30.0f;
    float armSwingDegrees = 7.0f;
    float bob = 0.035f;
    float easeSeconds = 0.15f;  // to reach the full swing, or rest

    float Amplitude() const { return amplitude_; }

protected:
    void Start() override;
    void Update() override;

private:
    float amplitude_ = 0.0f;
    bool atRest_ = false;  // the rest pose is written; nothing to do until the walk starts again
    float bodyRestY_ = 0.0f;
    float basketRestY_ = 0.0f;
    engine::Handle<engine::Animator> animator_;
    engine::Handle<engine::Node> body_, basket_, leftLeg_, rightLeg_, leftArm_, rightArm_;
};

// Keeps its node turned the way the main camera looks, so a flat widget reads face-on.
class FacingCamera : public engine::Component {
protected:
    void Start() override { Face(); }
    void Update() override { Face(); }

private:
    void Face();
};

// The cashier's idle: a slow sway and breath.
class IdleSway : public engine::Component {
public:
    float degrees = 2.5f;
    float cyclesPerSecond = 0.35f;

protected:
    void Update() override;
};

}  // namespace content
