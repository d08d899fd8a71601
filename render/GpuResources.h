#pragma once
// The meshes and pictures of the scene as the GPU holds them. A mesh is looked over (its bounds,
// whether its indices are sound) the first time it is drawn and again when its version changes;
// its own buffers go up only when an instanced draw wants them (the mesh pool keeps copies of its
// own of the rest). A skinned mesh whose blend-shape weights are not all zero gets a morphed copy
// of its own, made on the CPU and uploaded again whenever the weights change. Gathering a frame
// only says what it wants (MeshFor, WantBuffers, TextureName); Send then sends it all, before
// anything is drawn. What the scene no longer holds is given back every so often. Needs the GL
// context.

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
    std::vector<float> weights;  // morphed copies: the weights of the morph
    std::vector<engine::Vertex> morph;  // morphed copies: the vertices, until they are sent
    bool morphed = false;        // a skinned renderer's own morphed copy
    bool sent = false;           // the buffers hold this version
    bool queued = false;         // to be sent at the next Send
    std::uint32_t indicesSent = 0;  // the version whose indices the buffers hold (fresh: none)
    std::int64_t lastUsed = 0;
};

class GpuResources {
public:
    GpuResources() = default;
    ~GpuResources();
    GpuResources(const GpuResources&) = delete;
    GpuResources& operator=(const GpuResources&) = delete;

    // The mesh this renderer draws, looked over (a morph made, to be sent) if need be; null when
    // it has nothing to draw. Marks it used in `frame`.
    GpuMesh* MeshFor(const engine::MeshRenderer& renderer, std::int64_t frame);
    // The mesh's own buffers are to hold it at the next Send, for an instanced draw.
    void WantBuffers(GpuMesh& mesh);
    // The picture's texture, its pixels to go up at the next Send if they have not; 0 for a
    // picture without pixels.
    GLuint TextureName(const engine::TextureRef& texture);
    // Sends what the frame's gathering wanted: morphs, meshes' buffers, pictures.
    void Send();
    // The picture's texture, its pixels sent now if they have not been (for a pass that paints as
    // it draws); 0 for a picture without pixels.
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
        bool sent = false;
    };

    void SendMesh(GpuMesh& gpu);
    void SendTexture(const engine::Texture& texture, GLuint id);
    void Queue(GpuMesh& gpu);
    static void Describe(const engine::Mesh& mesh, GpuMesh& gpu);
    // The bounds of `vertices` (the mesh's own, or a morph of them) and what is drawn of its indices.
    static void Describe(const engine::Mesh& mesh, const std::vector<engine::Vertex>& vertices, GpuMesh& gpu);
    static void Morph(const engine::Mesh& mesh, GpuMesh& gpu, const std::vector<float>& weights);

    std::unordered_map<const engine::Mesh*, GpuMesh> meshes_;
    std::unordered_map<std::uint64_t, GpuMesh> morphed_;  // by skinned renderer id
    std::unordered_map<const engine::Texture*, GpuTexture> textures_;
    std::vector<GpuMesh*> meshesToSend_;
    std::vector<engine::TextureRef> texturesToSend_;
    std::vector<std::uint8_t> flipScratch_;  // kept, so that a picture sent allocates no more
    DrawCounter* counter_ = nullptr;
};

}  // namespace render
