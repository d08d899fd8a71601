#include "render/QuadBatch.h"

#include <cstddef>
#include <cstdint>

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

QuadBatch::~QuadBatch() {
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (ibo_) glDeleteBuffers(1, &ibo_);
}

void QuadBatch::Start() {
    vertex_ = std::make_unique<Shader>(GL_VERTEX_SHADER, std::initializer_list<const char*>{shaders::kQuadVertex});
    fragment_ = std::make_unique<Shader>(GL_FRAGMENT_SHADER, std::initializer_list<const char*>{shaders::kQuadFragment});
    program_.Start("quad", *vertex_, *fragment_);
}

bool QuadBatch::Finish(std::string* error) {
    const bool ok = program_.Finish(error);
    vertex_.reset();
    fragment_.reset();
    if (!ok) return false;
    program_.Use();
    glUniform1i(program_.Uniform("u_texture"), 0);
    glUniform1i(program_.Uniform("u_font"), 1);
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    const auto stride = static_cast<GLsizei>(sizeof(Vertex));
    const auto attribute = [&](GLuint location, GLint size, std::size_t offset) {
        glEnableVertexAttribArray(location);
        glVertexAttribPointer(location, size, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offset));
    };
    attribute(shaders::kQuadPosition, 3, offsetof(Vertex, position));
    attribute(shaders::kQuadUv, 2, offsetof(Vertex, uv));
    attribute(shaders::kQuadColor, 4, offsetof(Vertex, color));
    attribute(shaders::kQuadShape, 4, offsetof(Vertex, shape));
    attribute(shaders::kQuadParams, 4, offsetof(Vertex, params));
    attribute(shaders::kQuadColor2, 4, offsetof(Vertex, color2));
    glBindVertexArray(0);
    return true;
}

void QuadBatch::Begin(const engine::Mat4& viewProjection, GLuint fontTexture, DrawCounter& counter) {
    counter_ = &counter;
    vertices_.clear();
    program_.Use();
    glUniformMatrix4fv(program_.Uniform("u_viewProjection"), 1, GL_FALSE, glm::value_ptr(viewProjection));
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, fontTexture);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
    boundTexture_ = 0;
}

void QuadBatch::Add(const Quad& quad) {
    if (quad.kind == shaders::kTextured && quad.texture != boundTexture_) {
        Flush();
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, quad.texture);
        boundTexture_ = quad.texture;
    }
    const Vec2 uv[4] = {quad.uvMin, {quad.uvMax.x, quad.uvMin.y}, quad.uvMax, {quad.uvMin.x, quad.uvMax.y}};
    const Vec2 local[4] = {quad.localMin, {quad.localMax.x, quad.localMin.y}, quad.localMax, {quad.localMin.x, quad.localMax.y}};
    const Vec4 params(quad.radius, static_cast<float>(quad.kind), quad.outline, quad.softness);
    for (int i = 0; i < 4; ++i)
        vertices_.push_back({quad.corners[i], uv[i], quad.color, Vec4(local[i], quad.halfSize), params, quad.color2});
}

void QuadBatch::Flush() {
    if (vertices_.empty()) return;
    const std::size_t quads = vertices_.size() / 4;
    glBindVertexArray(vao_);
    if (quads > indexQuads_) {
        std::size_t capacity = indexQuads_ ? indexQuads_ : 256;
        while (capacity < quads) capacity *= 2;
        std::vector<std::uint32_t> indices;
        indices.reserve(capacity * 6);
        for (std::uint32_t q = 0; q < capacity; ++q)
            for (std::uint32_t corner : {0u, 1u, 2u, 0u, 2u, 3u}) indices.push_back(q * 4 + corner);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                     indices.data(), GL_STATIC_DRAW);
        indexQuads_ = capacity;
    }
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)), vertices_.data(),
                 GL_STREAM_DRAW);
    counter_->Elements(GL_TRIANGLES, static_cast<GLsizei>(quads * 6), GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);
    quadsDrawn_ += static_cast<int>(quads);
    vertices_.clear();
}

}  // namespace render
