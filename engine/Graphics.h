#pragma once
// What the renderer draws, as plain data on components: meshes with their own material instances,
// skinned meshes with blend-shape weights, sprites, 3D text, the food highlight and the animator.
// Nothing here knows about GL; render/ turns it into draw calls, and the headless runner never
// draws it at all.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

struct Vertex {
    Vec3 position{0.0f};
    Vec3 normal{0, 1, 0};
    Color color{1.0f};
    Vec2 uv{0.0f};
};

struct BlendShape {
    std::string name;
    std::vector<Vec3> positionDeltas;  // one per vertex, at weight 100
};

// A soft shadow on the ground where a model stands, baked with it: a rounded rectangle lying flat,
// darkest over its shape and fading out past its edge. In the model's space, like its vertices;
// `corner` and `fade` grow with the model's scale over the ground (by the mean of its two ways).
struct GroundShadow {
    Vec3 centre{0.0f};         // the middle of the shape, on the ground
    Vec3 across{0.5f, 0, 0};   // half the shape one way, and the other way
    Vec3 along{0, 0, 0.5f};
    float corner = 0.0f;       // the radius of its corners
    float fade = 0.2f;         // how far past the shape it fades out
    float opacity = 0.3f;
};

struct Mesh {
    std::string name;
    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> indices;  // triangles
    std::vector<BlendShape> blendShapes;
    std::vector<GroundShadow> groundShadows;
    std::uint32_t version = 0;  // bump when the data changes, so the renderer uploads it again
};
using MeshRef = std::shared_ptr<const Mesh>;

struct Texture {
    std::string name;
    int width = 0;
    int height = 0;
    // width * height * 4, top row first; read it through Pixels().
    mutable std::vector<std::uint8_t> rgba;

    // A picture painted in code may be painted only when something first needs its pixels (the
    // headless runner never draws): `painter` then fills rgba, once, in the first Pixels().
    mutable std::function<void(std::vector<std::uint8_t>& rgba)> painter;
    // Whether the pixels are there (asking for them costs nothing).
    bool Made() const { return !painter; }
    const std::vector<std::uint8_t>& Pixels() const {
        if (painter) {
            auto paint = std::move(painter);
            painter = nullptr;
            paint(rgba);
        }
        return rgba;
    }
};
using TextureRef = std::shared_ptr<const Texture>;

enum class Shading {
    Lit,    // directional light with ambient fill
    Unlit,  // flat colour (clouds, signs)
};

// A renderer's own material instance: a colour, an optional texture and named float properties.
struct Material {
    std::string name;
    Shading shading = Shading::Lit;
    Color color{1.0f};
    TextureRef texture;
    bool transparent = false;
    std::vector<std::pair<std::string, float>> floats;

    bool HasFloat(const std::string& property) const;
    float GetFloat(const std::string& property, float fallback = 0.0f) const;
    void SetFloat(const std::string& property, float value);
};

class MeshRenderer : public Component {
public:
    static constexpr Listing kListing = Listing::Mesh;  // skinned ones too
    MeshRenderer() : Component(kListing) {}

    MeshRef mesh;
    Material material;
    bool castsShadow = false;  // a soft blob on the ground below
    float shadowRadius = 0.5f;
};

class SkinnedMeshRenderer : public MeshRenderer {
public:
    float GetBlendShapeWeight(int index) const;
    void SetBlendShapeWeight(int index, float weight);
    const std::vector<float>& BlendShapeWeights() const { return weights_; }

private:
    std::vector<float> weights_;
};

// A flat picture in the world (a price sign, a cloud puff), facing along the node's -z towards
// the camera, `size` world units wide and high.
class SpriteRenderer : public Component {
public:
    static constexpr Listing kListing = Listing::Sprite;
    SpriteRenderer() : Component(kListing) {}

    TextureRef sprite;
    Color color{1.0f};
    Vec2 size{1.0f, 1.0f};
};

enum class TextAnchor { MiddleCenter, MiddleLeft, MiddleRight, LowerCenter, UpperCenter };

// How tall the game's font draws its capitals and its digits, for text `size` high (a TextMesh's
// characterSize, a Text's fontSize, from the top of the tallest letter to the bottom of the
// deepest). The renderer's font measures the same (a test holds the two together).
inline constexpr float kFontCapHeight = 0.6263f;

// Text in the world, `characterSize` world units high.
class TextMesh : public Component {
public:
    static constexpr Listing kListing = Listing::TextMesh;
    TextMesh() : Component(kListing) {}

    std::string text;
    Color color{0, 0, 0, 1};
    float characterSize = 0.5f;
    TextAnchor anchor = TextAnchor::MiddleCenter;
    bool bold = true;
};

// The food highlight: an outline glow around every mesh below the node.
class HighlightEffect : public Component {
public:
    static constexpr Listing kListing = Listing::Highlight;
    HighlightEffect() : Component(kListing) {}

    bool highlighted = false;
    Color color{1.0f, 0.95f, 0.35f, 1.0f};
    float width = 0.06f;
};

// Boolean parameters and a playback rate; the figure's own animation reads them. `phase` advances
// in animation cycles while any parameter that drives motion is on.
class Animator : public Component {
public:
    float speed = 1.0f;
    float cyclesPerSecond = 1.5f;

    void SetBool(const std::string& parameter, bool value) { bools_[parameter] = value; }
    bool GetBool(const std::string& parameter) const {
        auto it = bools_.find(parameter);
        return it != bools_.end() && it->second;
    }
    float Phase() const { return phase_; }
    // Which parameter makes the phase run (the walk).
    std::string drivingParameter = "Walk";

protected:
    void Update() override;

private:
    std::map<std::string, bool> bools_;
    float phase_ = 0.0f;
};

}  // namespace engine
