#pragma once
// Flat pictures gathered into as few draws as their order allows: every interface rectangle,
// sprite and letter of a pass is one instance of a square (its corners, picture coordinates, shape
// and colours), drawn in the order it came, and a draw ends only where a quad needs a picture that
// the draw's kQuadPictures picture units do not hold (letters and plain shapes never do: the glyph
// atlas has a unit of its own). Each pass keeps its quads on the GPU from frame to frame and sends
// only those that changed, so a still interface sends nothing. The shadows on the ground are drawn
// the same way with a square and a program of their own: a shadow is eleven numbers, kept part by
// part.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "render/Gl.h"
#include "render/Shaders.h"

namespace render {

struct Quad {
    // Corners counter-clockwise from the lower-left, in the pass' space (pixels or world units).
    engine::Vec3 corners[4];
    engine::Vec2 uvMin{0.0f};
    engine::Vec2 uvMax{1.0f};
    // The shape the quad cuts out: its corners relative to the shape's centre, and the shape's half
    // size, in one unit (the quad may show only part of the shape, as a filled bar does).
    engine::Vec2 localMin{0.0f};
    engine::Vec2 localMax{0.0f};
    engine::Vec2 halfSize{0.0f};
    engine::Color color{1.0f};
    engine::Color color2{0.0f};  // text outline
    float radius = 0.0f;         // rounded corners, in the shape's unit
    float outline = 0.0f;        // text outline, as a distance in the glyph atlas
    shaders::QuadKind kind = shaders::kSolid;
    GLuint texture = 0;  // textured quads
};

// A soft shadow lying flat on its ground: a rounded rectangle, darkest over its shape and fading
// out past its edge.
struct Blob {
    engine::Vec4 place;   // xyz: its middle, on the ground; w: its opacity
    engine::Vec4 extent;  // xy: the way of its first half size over the ground (x, z), unit long; zw: its half sizes
    engine::Vec2 edge;    // x: its corners' radius; y: how far it fades out past its shape
    float scale = 1.0f;   // what the sizes are in: world units times this

    // A round one of `radius`, at its darkest over the middle `core` of it.
    static Blob Round(const engine::Vec3& middle, float radius, float core, float opacity);
};

// A flat axis-aligned rectangle in the xy plane at z, the shape being the rectangle itself.
Quad RectQuad(engine::Vec2 min, engine::Vec2 max, const engine::Color& color, float z = 0.0f);

class QuadBatch {
public:
    // The passes, each with its own vertices kept on the GPU.
    enum Pass { kFlats = 0, kInterface = 1, kPasses = 2 };

    QuadBatch() = default;
    ~QuadBatch();
    QuadBatch(const QuadBatch&) = delete;
    QuadBatch& operator=(const QuadBatch&) = delete;

    // Starts compiling the programs; Finish waits for them and makes the buffers.
    void Start();
    bool Done() const;
    bool Finish(std::string* error);

    // Starts a pass; the caller sets depth and blending.
    void Begin(Pass pass, const engine::Mat4& viewProjection, GLuint fontTexture, DrawCounter& counter);
    void Add(const Quad& quad);
    // Sends what changed of the pass' quads and draws them.
    void End();
    // Every shadow, in order, in one draw, in `color`; the caller sets depth and blending.
    void DrawBlobs(const std::vector<Blob>& blobs, const engine::Color& color, const engine::Mat4& viewProjection,
                   DrawCounter& counter);

    int QuadsDrawn() const { return quadsDrawn_; }
    void ResetCount() { quadsDrawn_ = 0; }

private:
    // A quad as the vertex shader reads it.
    struct Instance {
        engine::Vec3 corners[4];
        engine::Vec4 uv;     // min, max
        engine::Vec4 local;  // min, max
        engine::Vec2 halfSize;
        engine::Color color;
        engine::Color color2;
        engine::Vec4 params;  // radius, kind, outline distance, picture
    };
    // Quads drawn together, with the pictures they need.
    struct Draw {
        std::size_t firstQuad = 0;
        std::size_t quads = 0;
        GLuint pictures[shaders::kQuadPictures] = {};
        int pictureCount = 0;
    };
    struct Stream {
        GLuint vao = 0;
        KeptBuffer vertices;
    };

    void UsePrograms(Program& program, const engine::Mat4& viewProjection, GLuint fontTexture);
    static void PointQuads(std::size_t first);

    std::unique_ptr<Shader> quadVertex_;
    std::unique_ptr<Shader> blobVertex_;
    std::unique_ptr<Shader> fragment_;
    std::unique_ptr<Shader> blobFragment_;
    Program program_;
    Program blobProgram_;
    Stream streams_[kPasses];
    // The shadows as the GPU keeps them: every shadow's place in one run, then every extent, every
    // edge and every scale, so that a shadow that moves changes only its place and one that grows
    // only its scale (a round one's shape is the same at every size), and a frame sends only that.
    void PackBlobs(const std::vector<Blob>& blobs);
    void PointBlobs();
    GLuint blobVao_ = 0;
    KeptBuffer blobBuffer_;
    std::vector<std::uint8_t> blobPacked_;
    std::size_t blobRoom_ = 0;  // shadows each run has room for
    bool blobPointed_ = false;
    GLuint ibo_ = 0;  // one square: 0 1 2 0 2 3
    std::vector<Instance> quads_;
    std::vector<Draw> draws_;
    Pass pass_ = kFlats;
    DrawCounter* counter_ = nullptr;
    int quadsDrawn_ = 0;
};

}  // namespace render
