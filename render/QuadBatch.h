#pragma once
// Flat pictures gathered into as few draws as possible: every interface rectangle, sprite, letter
// and shadow blob of a pass is a quad in one growing vertex array, and the array goes to the GPU
// only when a quad needs another picture bound (letters and plain shapes never do: the glyph atlas
// sits on its own texture unit for the whole pass).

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
    float softness = 0.0f;       // blobs: where the fade starts, 0..1 of the radius
    shaders::QuadKind kind = shaders::kSolid;
    GLuint texture = 0;  // textured quads
};

// A flat axis-aligned rectangle in the xy plane at z, the shape being the rectangle itself.
Quad RectQuad(engine::Vec2 min, engine::Vec2 max, const engine::Color& color, float z = 0.0f);

class QuadBatch {
public:
    QuadBatch() = default;
    ~QuadBatch();
    QuadBatch(const QuadBatch&) = delete;
    QuadBatch& operator=(const QuadBatch&) = delete;

    // Starts compiling the program; Finish waits for it and makes the buffers.
    void Start();
    bool Done() const { return program_.Done(); }
    bool Finish(std::string* error);
    // Starts a pass; the caller sets depth and blending.
    void Begin(const engine::Mat4& viewProjection, GLuint fontTexture, DrawCounter& counter);
    void Add(const Quad& quad);
    void Flush();
    int QuadsDrawn() const { return quadsDrawn_; }
    void ResetCount() { quadsDrawn_ = 0; }

private:
    struct Vertex {
        engine::Vec3 position;
        engine::Vec2 uv;
        engine::Color color;
        engine::Vec4 shape;
        engine::Vec4 params;
        engine::Color color2;
    };

    std::unique_ptr<Shader> vertex_;
    std::unique_ptr<Shader> fragment_;
    Program program_;
    GLuint vao_ = 0;
    GLuint vbo_ = 0;
    GLuint ibo_ = 0;
    std::size_t indexQuads_ = 0;  // quads the index buffer covers
    std::vector<Vertex> vertices_;
    GLuint boundTexture_ = 0;
    DrawCounter* counter_ = nullptr;
    int quadsDrawn_ = 0;
};

}  // namespace render
