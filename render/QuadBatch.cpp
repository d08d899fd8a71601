#include "render/QuadBatch.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>

namespace render {

using engine::Vec2;
using engine::Vec3;
using engine::Vec4;

Quad RectQuad(Vec2 min, Vec2 max, const engine::Color& color, float z) {
    Quad q;
    q.corners[0] = {min.x, min.y, z};
    q.corners[1] = {max.x, min.y, z};
    q.corners[2] = {max.x, max.y, z};
    q.corners[3] = {min.x, max.y, z};
    q.halfSize = (max - min) * 0.5f;
    q.localMin = -q.halfSize;
    q.localMax = q.halfSize;
    q.color = color;
    return q;
}

Blob Blob::Round(const Vec3& middle, float radius, float core, float opacity) {
    return {Vec4(middle, opacity), Vec4(1.0f, 0.0f, core, core), Vec2(core, 1.0f - core), radius};
}

QuadBatch::~QuadBatch() {
    for (Stream& stream : streams_)
        if (stream.vao) glDeleteVertexArrays(1, &stream.vao);
    if (blobVao_) glDeleteVertexArrays(1, &blobVao_);
    if (ibo_) glDeleteBuffers(1, &ibo_);
}

void QuadBatch::Start() {
    quadVertex_ = std::make_unique<Shader>(GL_VERTEX_SHADER,
                                           std::initializer_list<const char*>{shaders::kQuadOutputs, shaders::kQuadVertex});
    blobVertex_ = std::make_unique<Shader>(GL_VERTEX_SHADER, std::initializer_list<const char*>{shaders::kBlobVertex});
    fragment_ = std::make_unique<Shader>(GL_FRAGMENT_SHADER, std::initializer_list<const char*>{shaders::kQuadFragment});
    blobFragment_ = std::make_unique<Shader>(GL_FRAGMENT_SHADER, std::initializer_list<const char*>{shaders::kBlobFragment});
    program_.Start("quad", *quadVertex_, *fragment_);
    blobProgram_.Start("shadow", *blobVertex_, *blobFragment_);
}

bool QuadBatch::Done() const { return program_.Done() && blobProgram_.Done(); }

bool QuadBatch::Finish(std::string* error) {
    const bool ok = program_.Finish(error) && blobProgram_.Finish(error);
    quadVertex_.reset();
    blobVertex_.reset();
    fragment_.reset();
    blobFragment_.reset();
    if (!ok) return false;
    GLint pictureUnits[shaders::kQuadPictures];
    for (int i = 0; i < shaders::kQuadPictures; ++i) pictureUnits[i] = i;
    program_.Use();
    glUniform1iv(program_.Uniform("u_pictures"), shaders::kQuadPictures, pictureUnits);
    glUniform1i(program_.Uniform("u_font"), shaders::kFontUnit);
    const std::uint32_t square[6] = {0, 1, 2, 0, 2, 3};
    glGenBuffers(1, &ibo_);
    for (Stream& stream : streams_) {
        glGenVertexArrays(1, &stream.vao);
        glBindVertexArray(stream.vao);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
        glBindBuffer(GL_ARRAY_BUFFER, stream.vertices.Id());
        for (GLuint location = shaders::kQuadCorner0; location <= shaders::kQuadParams; ++location) {
            glEnableVertexAttribArray(location);
            glVertexAttribDivisor(location, 1);
        }
        PointQuads(0);
    }
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(square), square, GL_STATIC_DRAW);
    glGenVertexArrays(1, &blobVao_);
    glBindVertexArray(blobVao_);
    glBindBuffer(GL_ARRAY_BUFFER, blobBuffer_.Id());
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    for (const GLuint location : {shaders::kBlobPlace, shaders::kBlobExtent, shaders::kBlobEdge, shaders::kBlobScale}) {
        glEnableVertexAttribArray(location);
        glVertexAttribDivisor(location, 1);
    }
    glBindVertexArray(0);
    return true;
}

void QuadBatch::PointBlobs() {
    // Each part of every shadow in a run of its own, as PackBlobs lays them.
    const auto point = [](GLuint location, GLint size, std::size_t offset) {
        glVertexAttribPointer(location, size, GL_FLOAT, GL_FALSE, 0, reinterpret_cast<const void*>(offset));
    };
    point(shaders::kBlobPlace, 4, 0);
    point(shaders::kBlobExtent, 4, blobRoom_ * sizeof(Vec4));
    point(shaders::kBlobEdge, 2, blobRoom_ * 2 * sizeof(Vec4));
    point(shaders::kBlobScale, 1, blobRoom_ * (2 * sizeof(Vec4) + sizeof(Vec2)));
}

static_assert(sizeof(Blob) == 2 * sizeof(Vec4) + sizeof(Vec2) + sizeof(float), "a shadow packs into its runs without gaps");

void QuadBatch::PackBlobs(const std::vector<Blob>& blobs) {
    // Room for twice as many as the most so far, so that a shadow more or less moves no run.
    if (blobs.size() > blobRoom_) {
        blobRoom_ = std::max<std::size_t>(64, 2 * blobs.size());
        blobPacked_.assign(blobRoom_ * sizeof(Blob), 0);
        blobPointed_ = false;
    }
    auto* places = reinterpret_cast<Vec4*>(blobPacked_.data());
    auto* extents = places + blobRoom_;
    auto* edges = reinterpret_cast<Vec2*>(extents + blobRoom_);
    auto* scales = reinterpret_cast<float*>(edges + blobRoom_);
    for (std::size_t i = 0; i < blobs.size(); ++i) {
        places[i] = blobs[i].place;
        extents[i] = blobs[i].extent;
        edges[i] = blobs[i].edge;
        scales[i] = blobs[i].scale;
    }
}

void QuadBatch::PointQuads(std::size_t first) {
    const auto stride = static_cast<GLsizei>(sizeof(Instance));
    const std::size_t base = first * sizeof(Instance);
    const auto point = [&](GLuint location, GLint size, std::size_t offset) {
        glVertexAttribPointer(location, size, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(base + offset));
    };
    for (GLuint corner = 0; corner < 4; ++corner)
        point(shaders::kQuadCorner0 + corner, 3, offsetof(Instance, corners) + corner * sizeof(Vec3));
    point(shaders::kQuadUv, 4, offsetof(Instance, uv));
    point(shaders::kQuadLocal, 4, offsetof(Instance, local));
    point(shaders::kQuadHalfSize, 2, offsetof(Instance, halfSize));
    point(shaders::kQuadColor, 4, offsetof(Instance, color));
    point(shaders::kQuadColor2, 4, offsetof(Instance, color2));
    point(shaders::kQuadParams, 4, offsetof(Instance, params));
}

void QuadBatch::UsePrograms(Program& program, const engine::Mat4& viewProjection, GLuint fontTexture) {
    program.Use();
    glUniformMatrix4fv(program.Uniform("u_viewProjection"), 1, GL_FALSE, glm::value_ptr(viewProjection));
    glActiveTexture(GL_TEXTURE0 + shaders::kFontUnit);
    glBindTexture(GL_TEXTURE_2D, fontTexture);
    glActiveTexture(GL_TEXTURE0);
}

void QuadBatch::Begin(Pass pass, const engine::Mat4& viewProjection, GLuint fontTexture, DrawCounter& counter) {
    pass_ = pass;
    counter_ = &counter;
    quads_.clear();
    draws_.clear();
    draws_.emplace_back();
    UsePrograms(program_, viewProjection, fontTexture);
}

void QuadBatch::Add(const Quad& quad) {
    float picture = 0.0f;
    if (quad.kind == shaders::kTextured) {
        Draw* draw = &draws_.back();
        const auto end = draw->pictures + draw->pictureCount;
        auto found = std::find(draw->pictures, end, quad.texture);
        if (found == end) {
            if (draw->pictureCount == shaders::kQuadPictures) {
                // Every unit is taken: the quads so far are one draw, this one starts the next.
                draws_.emplace_back();
                draw = &draws_.back();
                draw->firstQuad = quads_.size();
            }
            draw->pictures[draw->pictureCount] = quad.texture;
            found = draw->pictures + draw->pictureCount++;
        }
        picture = static_cast<float>(found - draw->pictures);
    }
    Instance& q = quads_.emplace_back();
    std::copy(std::begin(quad.corners), std::end(quad.corners), q.corners);
    q.uv = Vec4(quad.uvMin, quad.uvMax);
    q.local = Vec4(quad.localMin, quad.localMax);
    q.halfSize = quad.halfSize;
    q.color = quad.color;
    q.color2 = quad.color2;
    q.params = Vec4(quad.radius, static_cast<float>(quad.kind), quad.outline, picture);
    ++draws_.back().quads;
}

void QuadBatch::End() {
    if (quads_.empty()) return;
    Stream& stream = streams_[pass_];
    glBindVertexArray(stream.vao);
    stream.vertices.Update(GL_ARRAY_BUFFER, quads_.data(), quads_.size() * sizeof(Instance), *counter_);
    for (const Draw& draw : draws_) {
        if (draw.quads == 0) continue;
        for (int i = 0; i < draw.pictureCount; ++i) {
            glActiveTexture(GL_TEXTURE0 + i);
            glBindTexture(GL_TEXTURE_2D, draw.pictures[i]);
        }
        glActiveTexture(GL_TEXTURE0);
        PointQuads(draw.firstQuad);
        counter_->Elements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(draw.quads));
    }
    glBindVertexArray(0);
    quadsDrawn_ += static_cast<int>(quads_.size());
    quads_.clear();
    draws_.clear();
}

void QuadBatch::DrawBlobs(const std::vector<Blob>& blobs, const engine::Color& color, const engine::Mat4& viewProjection,
                          DrawCounter& counter) {
    if (blobs.empty()) return;
    counter_ = &counter;
    blobProgram_.Use();
    glUniformMatrix4fv(blobProgram_.Uniform("u_viewProjection"), 1, GL_FALSE, glm::value_ptr(viewProjection));
    glUniform3f(blobProgram_.Uniform("u_shadowColor"), color.r, color.g, color.b);
    glBindVertexArray(blobVao_);
    PackBlobs(blobs);
    blobBuffer_.Update(GL_ARRAY_BUFFER, blobPacked_.data(), blobPacked_.size(), counter);
    if (!blobPointed_) {
        PointBlobs();
        blobPointed_ = true;
    }
    counter.Elements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(blobs.size()));
    glBindVertexArray(0);
    quadsDrawn_ += static_cast<int>(blobs.size());
}

}  // namespace render
