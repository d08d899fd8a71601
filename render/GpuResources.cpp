// Looking over meshes, making morphs, sending them and the pictures, and giving them back once
// nothing in the scene holds them.
#include "render/GpuResources.h"

#include <algorithm>
#include <cstddef>
#include <limits>

#include "render/Shaders.h"

namespace render {

using engine::Vec3;

namespace {
void Delete(GpuMesh& gpu) {
    glDeleteVertexArrays(1, &gpu.vao);
    glDeleteBuffers(1, &gpu.vbo);
    glDeleteBuffers(1, &gpu.ibo);
}
}  // namespace

GpuResources::~GpuResources() {
    for (auto& [key, gpu] : meshes_) Delete(gpu);
    for (auto& [key, gpu] : morphed_) Delete(gpu);
    for (auto& [key, texture] : textures_) glDeleteTextures(1, &texture.id);
}

void GpuResources::Morph(const engine::Mesh& mesh, GpuMesh& gpu, const std::vector<float>& weights) {
    // A morph of the base shape: every shape moves the vertices by its deltas times weight / 100.
    gpu.morph = mesh.vertices;
    for (std::size_t s = 0; s < mesh.blendShapes.size() && s < weights.size(); ++s) {
        const float w = weights[s] / 100.0f;
        const auto& deltas = mesh.blendShapes[s].positionDeltas;
        if (w == 0.0f || deltas.size() != gpu.morph.size()) continue;
        for (std::size_t v = 0; v < gpu.morph.size(); ++v) gpu.morph[v].position += deltas[v] * w;
    }
    gpu.weights = weights;
    Describe(mesh, gpu.morph, gpu);
    gpu.morphed = true;
}

void GpuResources::Queue(GpuMesh& gpu) {
    if (gpu.queued) return;
    gpu.queued = true;
    meshesToSend_.push_back(&gpu);
}

void GpuResources::SendMesh(GpuMesh& gpu) {
    gpu.queued = false;
    if (gpu.sent) return;
    const std::shared_ptr<const engine::Mesh> source = gpu.source.lock();
    if (!source) return;
    const engine::Mesh& mesh = *source;
    const bool fresh = gpu.vao == 0;
    if (fresh) {
        glGenVertexArrays(1, &gpu.vao);
        glGenBuffers(1, &gpu.vbo);
        glGenBuffers(1, &gpu.ibo);
    }
    glBindVertexArray(gpu.vao);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
    const std::vector<engine::Vertex>& vertices = gpu.morphed ? gpu.morph : mesh.vertices;
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(engine::Vertex)), vertices.data(),
                 gpu.morphed ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    if (counter_) counter_->Uploaded(vertices.size() * sizeof(engine::Vertex));
    // A morph of the same mesh keeps the indices it has.
    if (fresh || gpu.indicesSent != mesh.version + 1 || !gpu.morphed) {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint32_t)),
                     mesh.indices.data(), GL_STATIC_DRAW);
        if (counter_) counter_->Uploaded(mesh.indices.size() * sizeof(std::uint32_t));
        gpu.indicesSent = mesh.version + 1;
    }
    if (fresh) {
        const auto stride = static_cast<GLsizei>(sizeof(engine::Vertex));
        const auto attribute = [&](GLuint location, GLint size, std::size_t offset) {
            glEnableVertexAttribArray(location);
            glVertexAttribPointer(location, size, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offset));
        };
        attribute(shaders::kPosition, 3, offsetof(engine::Vertex, position));
        attribute(shaders::kNormal, 3, offsetof(engine::Vertex, normal));
        attribute(shaders::kColor, 4, offsetof(engine::Vertex, color));
        attribute(shaders::kUv, 2, offsetof(engine::Vertex, uv));
        for (GLuint location = shaders::kModel0; location <= shaders::kInstanceParams; ++location) {
            glEnableVertexAttribArray(location);
            glVertexAttribDivisor(location, 1);
        }
    }
    glBindVertexArray(0);
    gpu.sent = true;
}

void GpuResources::Describe(const engine::Mesh& mesh, GpuMesh& gpu) {
    Describe(mesh, mesh.vertices, gpu);
    gpu.morphed = false;
}

void GpuResources::Describe(const engine::Mesh& mesh, const std::vector<engine::Vertex>& vertices, GpuMesh& gpu) {
    gpu.boundsMin = Vec3(std::numeric_limits<float>::max());
    gpu.boundsMax = Vec3(-std::numeric_limits<float>::max());
    for (const auto& v : vertices) {
        gpu.boundsMin = glm::min(gpu.boundsMin, v.position);
        gpu.boundsMax = glm::max(gpu.boundsMax, v.position);
    }
    const bool valid = std::all_of(mesh.indices.begin(), mesh.indices.end(),
                                   [&](std::uint32_t i) { return i < mesh.vertices.size(); });
    gpu.indexCount = valid ? static_cast<GLsizei>(mesh.indices.size() / 3 * 3) : 0;
    gpu.version = mesh.version;
    gpu.sent = false;
}

void GpuResources::WantBuffers(GpuMesh& gpu) {
    if (!gpu.sent) Queue(gpu);
}

GpuMesh* GpuResources::MeshFor(const engine::MeshRenderer& renderer, std::int64_t frame) {
    const engine::MeshRef& mesh = renderer.mesh;
    if (!mesh || mesh->vertices.empty() || mesh->indices.size() < 3) return nullptr;

    if (const auto* skinned = dynamic_cast<const engine::SkinnedMeshRenderer*>(&renderer);
        skinned && !mesh->blendShapes.empty()) {
        const auto& weights = skinned->BlendShapeWeights();
        if (std::any_of(weights.begin(), weights.end(), [](float w) { return w != 0.0f; })) {
            const engine::ObjectId id = renderer.Id();
            GpuMesh& gpu = morphed_[(static_cast<std::uint64_t>(id.index) << 32) | id.generation];
            if (gpu.vao == 0 || gpu.source.lock() != mesh || gpu.version != mesh->version || gpu.weights != weights) {
                if (gpu.source.lock() != mesh) gpu.indicesSent = 0;  // indices again too
                Morph(*mesh, gpu, weights);
                gpu.source = mesh;
                Queue(gpu);
            }
            gpu.lastUsed = frame;
            return &gpu;
        }
    }

    GpuMesh& gpu = meshes_[mesh.get()];
    if (gpu.source.lock() != mesh || gpu.version != mesh->version) {
        Describe(*mesh, gpu);
        gpu.source = mesh;
    }
    gpu.lastUsed = frame;
    return &gpu;
}

GLuint GpuResources::TextureName(const engine::TextureRef& texture) {
    if (!texture || texture->width <= 0 || texture->height <= 0 ||
        texture->Pixels().size() < static_cast<std::size_t>(texture->width) * texture->height * 4)
        return 0;
    GpuTexture& gpu = textures_[texture.get()];
    if (gpu.id && gpu.source.lock() == texture) return gpu.id;
    if (!gpu.id) glGenTextures(1, &gpu.id);
    gpu.source = texture;
    gpu.sent = false;
    texturesToSend_.push_back(texture);
    return gpu.id;
}

GLuint GpuResources::TextureFor(const engine::TextureRef& texture) {
    const GLuint id = TextureName(texture);
    if (id) Send();
    return id;
}

void GpuResources::Send() {
    for (GpuMesh* gpu : meshesToSend_) SendMesh(*gpu);
    meshesToSend_.clear();
    for (const engine::TextureRef& texture : texturesToSend_) {
        GpuTexture& gpu = textures_[texture.get()];
        if (gpu.sent || gpu.source.lock() != texture) continue;
        SendTexture(*texture, gpu.id);
        gpu.sent = true;
    }
    texturesToSend_.clear();
}

void GpuResources::SendTexture(const engine::Texture& texture, GLuint id) {
    // GL wants the bottom row first.
    const std::size_t row = static_cast<std::size_t>(texture.width) * 4;
    std::vector<std::uint8_t>& flipped = flipScratch_;
    flipped.resize(row * texture.height);
    for (int y = 0; y < texture.height; ++y)
        std::copy_n(texture.Pixels().begin() + static_cast<std::ptrdiff_t>(row * y), row,
                    flipped.begin() + static_cast<std::ptrdiff_t>(row * (texture.height - 1 - y)));
    // A picture is sent while a batch of quads may wait on the picture bound before it: that
    // binding is put back afterwards.
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glBindTexture(GL_TEXTURE_2D, id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture.width, texture.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 flipped.data());
    if (counter_) counter_->Uploaded(flipped.size());
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
}

void GpuResources::ReleaseUnused(std::int64_t frame) {
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (it->second.source.expired()) {
            Delete(it->second);
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = morphed_.begin(); it != morphed_.end();) {
        if (it->second.lastUsed < frame) {
            Delete(it->second);
            it = morphed_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.source.expired()) {
            glDeleteTextures(1, &it->second.id);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace render
