#pragma once
// The meshes and pictures of the scene as the GPU holds them. A mesh is looked over (its bounds,
// whether its indices are sound) the first time it is drawn and again when its version changes;
// its own buffers go up only when an instanced draw wants them (the mesh pool keeps copies of its
// own of the rest). A skinned mesh whose blend-shape weights are not all zero gets a morphed copy
// of its own, made on the CPU and uploaded again whenever the weights change. What the scene no longer holds is given back every so often. Needs the GL context.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/Graphics.h"
#include "engine/Math.h"
#include "render/Gl.h"

namespace render {

struct GpuMesh {
    GLuint vao = 0;
    GLuint vbo = 0;
    GLuint ibo = 0;
    GLsizei indexCount = 0;
    std::uint32_t version = 0;
    std::weak_ptr<const engine::Mesh> source;
    engine::Vec3 boundsMin{0.0f};
    engine::Vec3 boundsMax{0.0f};
    std::vector<float> weights;  // morphed copies: the weights last uploaded
    bool morphed = false;        // a skinned renderer's own morphed copy
    bool sent = false;           // the buffers hold this version
    std::int64_t lastUsed = 0;
};

class GpuResources {
public:
    GpuResources() = default;
    ~GpuResources();
    GpuResources(const GpuResources&) = delete;
    GpuResources& operator=(const GpuResources&) = delete;

    // The mesh this renderer draws, looked over (a morph uploaded) if need be; null when it has
    // nothing to draw. Marks it used in `frame`.
    GpuMesh* MeshFor(const engine::MeshRenderer& renderer, std::int64_t frame);
    // Makes the mesh's own buffers hold it, for an instanced draw.
    void NeedBuffers(GpuMesh& mesh);
    // 0 for a picture without pixels.
    GLuint TextureFor(const engine::TextureRef& texture);
    // Gives back the meshes and pictures nothing holds any more, and the morphed copies not drawn
    // in `frame`.
    void ReleaseUnused(std::int64_t frame);
    // Where the uploads are counted.
    void CountInto(DrawCounter* counter) { counter_ = counter; }

private:
    struct GpuTexture {
        GLuint id = 0;
        std::weak_ptr<const engine::Texture> source;
    };

    GpuMesh* Upload(const engine::Mesh& mesh, GpuMesh& gpu, const std::vector<float>* weights);
    static void Describe(const engine::Mesh& mesh, GpuMesh& gpu);

    std::unordered_map<const engine::Mesh*, GpuMesh> meshes_;
    std::unordered_map<std::uint64_t, GpuMesh> morphed_;  // by skinned renderer id
    std::unordered_map<const engine::Texture*, GpuTexture> textures_;
    std::vector<engine::Vertex> morphScratch_;  // kept, so that a new morph allocates nothing
    DrawCounter* counter_ = nullptr;
};

}  // namespace render
