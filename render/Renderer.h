#pragma once
// The OpenGL ES 3 renderer: draws a world through its main camera, then its interface on top. A
// frame is a few passes:
//   opaque     meshes, all of them in one draw from the mesh pool (one for each picture they wear),
//              every instance with its own matrix, colour, hue turn and shading; a skinned mesh's
//              own morph is drawn instanced beside them;
//   shadows    one soft dark blob on the ground under every mesh that casts one, and the contact
//              shadows baked with the furniture where it meets the floor;
//   see-through meshes, then sprites, 3D text and world canvases, farthest first;
//   highlight  a bright rim around every mesh under a lit highlight, over everything in the scene;
//   interface  every screen canvas, in sorting order.
// Meshes and pictures go to the GPU the first time they are drawn and again when a mesh's version
// changes; a skinned mesh with blend-shape weights is morphed on the CPU each frame it changes.
// What a frame sends besides is only what changed since the frame before: the pool's instances of
// the meshes that moved, the quads and blobs that changed, the see-through and rim instances.
// What a frame draws is gathered from the scene's lists into draw lists kept between frames
// (DrawLists), so a frame of a scene drawn before allocates nothing. The code is spread by idea:
// the frame and its passes here (Renderer.cpp, RendererPasses.cpp), gathering in DrawLists, the
// GPU's copies in GpuResources and MeshPool, text in Widgets and TextLayouts.
// The renderer needs the GL context current whenever it is created, used or destroyed. Its shaders
// are all compiled and linked before any is waited for.

#include <memory>
#include <string>
#include <vector>

#include "engine/Graphics.h"
#include "engine/Math.h"
#include "render/DrawLists.h"
#include "render/Font.h"
#include "render/Gl.h"
#include "render/GpuResources.h"
#include "render/MeshPool.h"
#include "render/QuadBatch.h"
#include "render/Shading.h"
#include "render/Widgets.h"

namespace engine {
class World;
class Camera;
class Canvas;
class Node;
}  // namespace engine

namespace render {

struct FrameStats {
    int drawCalls = 0;
    int uploads = 0;          // buffers and pictures sent to the GPU, whole or in part
    long long uploadBytes = 0;
    int meshInstances = 0;  // meshes drawn in the scene passes
    long long triangles = 0;  // of those meshes, each instance counted (rims not included)
    int meshBatches = 0;    // draws of meshes in the opaque and see-through passes
    int quads = 0;          // sprites, letters, interface rectangles, shadow blobs
    int shadows = 0;
    int highlighted = 0;    // meshes drawn with the highlight rim
};

class Renderer {
public:
    // Null, with the reason in `error`, when the shaders do not build. Without a font, text is not
    // drawn.
    static std::unique_ptr<Renderer> Create(std::shared_ptr<const Font> font, std::string* error = nullptr);
    // Create in two steps, for a caller that would rather not wait on the compiler: Start sets
    // every shader compiling; ShadersReady says, without waiting where the context can tell,
    // whether they are done; Finish waits for them (false, with the reason, when they do not
    // build). Nothing may be drawn before Finish.
    static std::unique_ptr<Renderer> Start(std::shared_ptr<const Font> font);
    bool ShadersReady() const;
    bool Finish(std::string* error = nullptr);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Draws the world at step 6 of each of its frames, until Detach (or until the world goes; a
    // renderer that goes first must be detached first).
    void Attach(engine::World& world);
    void Detach(engine::World& world);
    // Draws one frame of the world into the current framebuffer, world.screenSize pixels large.
    void Draw(const engine::World& world);
    // Sends the GPU what drawing the world as it is would need (its meshes and pictures, the
    // pool's copies), without drawing: a start can take that work out of its first frame.
    void SendAhead(const engine::World& world);

    const FrameStats& LastFrame() const { return stats_; }
    // A pixel of what was drawn last, origin bottom-left, channels in 0..1.
    engine::Color ReadPixel(int x, int y) const;
    // The last frame as a PNG, top row first, in a file or in memory; false when it cannot be
    // written.
    bool Screenshot(const std::string& path) const;
    bool Screenshot(std::vector<std::uint8_t>& png) const;

    Lighting lighting;
    float groundY = 0.0f;         // where shadows fall when no drawn mesh lies under the object
    float shadowOpacity = 0.35f;  // of a blob right under its object
    // Shadows on the ground take the cool of the sky's light that still reaches them.
    engine::Color shadowColor{0.08f, 0.09f, 0.17f, 1.0f};

private:
    Renderer() = default;
    void StartShaders();

    void DrawScene(const engine::World& world, const engine::Camera& camera);
    void UploadInstances();
    void UseMeshProgram(Program& program, const engine::Mat4& viewProjection);
    void PointInstances(std::size_t first);
    void DrawBatches(const std::vector<Batch*>& batches, const engine::Mat4& viewProjection, bool seeThrough = false);
    void DrawShadows(const engine::Mat4& viewProjection);
    void DrawFlats(const engine::Mat4& viewProjection);
    void DrawOutlines(const engine::Mat4& view, const engine::Mat4& projection);
    void DrawInterface(const engine::World& world, int width, int height);

    std::shared_ptr<const Font> font_;
    std::unique_ptr<WidgetPainter> painter_;
    struct Compiling;  // the shaders, until Finish
    std::unique_ptr<Compiling> compiling_;
    Program meshProgram_;
    Program pooledProgram_;
    Program outlineProgram_;
    QuadBatch quads_;
    DrawCounter counter_;
    KeptBuffer instances_;
    GLuint fontTexture_ = 0;
    std::uint64_t fontVersion_ = 0;  // of the font's atlas, as last sent
    // Sends the rows of the letters laid out since the last time, before the texts are drawn.
    void SyncFontAtlas();
    GpuResources gpu_;
    MeshPool pool_;
    DrawLists lists_;
    std::vector<Blob> blobs_;
    std::vector<engine::Canvas*> screenCanvases_;  // the interface pass', kept between frames
    std::int64_t frame_ = 0;
    int width_ = 0;
    int height_ = 0;
    FrameStats stats_;
};

}  // namespace render
