// The renderer's set-up and its frame: clearing, the scene, the interface on top, the periodic
// clean-up of what nothing draws any more, and reading the picture back. The passes themselves are
// in RendererPasses.cpp.
#include "render/Renderer.h"

#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>

#include "engine/World.h"

namespace render {

using engine::Color;
using engine::Mat4;

namespace {
constexpr std::int64_t kCleanUpFrames = 120;  // how often what nothing draws any more is given back
}  // namespace

struct Renderer::Compiling {
    Shader meshVertex{GL_VERTEX_SHADER, {shaders::kInstanceAttributes, shaders::kMeshVertex}};
    Shader pooledVertex{GL_VERTEX_SHADER, {shaders::kPooledMeshVertex}};
    Shader meshFragment{GL_FRAGMENT_SHADER, {shaders::kMeshFragment}};
    Shader outlineVertex{GL_VERTEX_SHADER, {shaders::kInstanceAttributes, shaders::kOutlineVertex}};
    Shader outlineFragment{GL_FRAGMENT_SHADER, {shaders::kOutlineFragment}};
};

std::unique_ptr<Renderer> Renderer::Create(std::shared_ptr<const Font> font, std::string* error) {
    std::unique_ptr<Renderer> renderer = Start(std::move(font));
    if (!renderer->Finish(error)) return nullptr;
    return renderer;
}

std::unique_ptr<Renderer> Renderer::Start(std::shared_ptr<const Font> font) {
    std::unique_ptr<Renderer> renderer(new Renderer());
    renderer->font_ = std::move(font);
    renderer->StartShaders();
    return renderer;
}

void Renderer::StartShaders() {
    // Every shader compiles and every program links before anything asks how they went.
    compiling_ = std::make_unique<Compiling>();
    meshProgram_.Start("mesh", compiling_->meshVertex, compiling_->meshFragment);
    pooledProgram_.Start("pooled mesh", compiling_->pooledVertex, compiling_->meshFragment);
    outlineProgram_.Start("outline", compiling_->outlineVertex, compiling_->outlineFragment);
    quads_.Start();
}

bool Renderer::ShadersReady() const {
    return !compiling_ || (meshProgram_.Done() && pooledProgram_.Done() && outlineProgram_.Done() && quads_.Done());
}

bool Renderer::Finish(std::string* error) {
    if (!compiling_) return true;
    // Each asks for its program's status in turn; by the first answer the others are mostly done.
    bool ok = meshProgram_.Finish(error);
    ok = ok && pooledProgram_.Finish(error);
    ok = ok && outlineProgram_.Finish(error);
    ok = ok && quads_.Finish(error);
    compiling_.reset();
    if (!ok) return false;
    for (Program* program : {&meshProgram_, &pooledProgram_}) {
        program->Use();
        glUniform1i(program->Uniform("u_texture"), shaders::kMeshTextureUnit);
    }
    glUniform1i(pooledProgram_.Uniform("u_instances"), shaders::kPoolTableUnit);
    gpu_.CountInto(&counter_);

    if (font_) {
        glGenTextures(1, &fontTexture_);
        glBindTexture(GL_TEXTURE_2D, fontTexture_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, font_->AtlasWidth(), font_->AtlasHeight(), 0, GL_RED, GL_UNSIGNED_BYTE,
                     font_->AtlasPixels().data());
        fontVersion_ = font_->AtlasVersion();
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    painter_ = std::make_unique<WidgetPainter>(
        font_.get(), [this](const engine::TextureRef& texture) { return gpu_.TextureFor(texture); });
    if (const GLenum status = glGetError(); status != GL_NO_ERROR) {
        if (error) *error = std::string("GL error ").append(std::to_string(status)).append(" while setting up the renderer");
        return false;
    }
    return true;
}

void Renderer::SyncFontAtlas() {
    if (!font_ || !fontTexture_ || font_->AtlasVersion() == fontVersion_) return;
    // The letters the frame's texts have just laid out for the first time: only their rows go up.
    const auto [first, end] = font_->AtlasRowsChangedSince(fontVersion_);
    fontVersion_ = font_->AtlasVersion();
    if (first >= end) return;
    glActiveTexture(GL_TEXTURE0 + shaders::kFontUnit);
    glBindTexture(GL_TEXTURE_2D, fontTexture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const std::size_t offset = static_cast<std::size_t>(first) * static_cast<std::size_t>(font_->AtlasWidth());
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, first, font_->AtlasWidth(), end - first, GL_RED, GL_UNSIGNED_BYTE,
                    font_->AtlasPixels().data() + offset);
    counter_.Uploaded(static_cast<std::size_t>(end - first) * static_cast<std::size_t>(font_->AtlasWidth()));
    glActiveTexture(GL_TEXTURE0);
}

Renderer::~Renderer() {
    if (fontTexture_) glDeleteTextures(1, &fontTexture_);
}

void Renderer::Attach(engine::World& world) {
    world.renderHook = [this, &world] { Draw(world); };
}

void Renderer::Detach(engine::World& world) { world.renderHook = nullptr; }

// ---- The frame --------------------------------------------------------------------------------

void Renderer::Draw(const engine::World& world) {
    ++frame_;
    counter_.Reset();
    quads_.ResetCount();
    stats_ = {};
    width_ = std::max(1, static_cast<int>(std::lround(world.screenSize.x)));
    height_ = std::max(1, static_cast<int>(std::lround(world.screenSize.y)));

    const engine::Camera* camera = world.MainCamera();
    const Color background = camera ? camera->backgroundColor : Color(0, 0, 0, 1);
    glViewport(0, 0, width_, height_);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_CULL_FACE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    glClearColor(background.r, background.g, background.b, 1.0f);
    glClearDepthf(1.0f);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

    if (camera) DrawScene(world, *camera);
    DrawInterface(world, width_, height_);

    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    stats_.drawCalls = counter_.Calls();
    stats_.uploads = counter_.Uploads();
    stats_.uploadBytes = counter_.UploadBytes();
    stats_.quads = quads_.QuadsDrawn();
    if (frame_ % kCleanUpFrames == 0) {
        gpu_.ReleaseUnused(frame_);
        lists_.ForgetBefore(frame_ - kCleanUpFrames);
        pool_.ReleaseUnused(frame_ - kCleanUpFrames);
        painter_->ForgetUnusedLayouts();
    }
}

// ---- Reading back -----------------------------------------------------------------------------

Color Renderer::ReadPixel(int x, int y) const {
    std::uint8_t rgba[4] = {0, 0, 0, 0};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return Color(rgba[0], rgba[1], rgba[2], rgba[3]) / 255.0f;
}

bool Renderer::Screenshot(const std::string& path) const {
    std::vector<std::uint8_t> png;
    if (!Screenshot(png)) return false;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size();
    return std::fclose(file) == 0 && written;
}

bool Renderer::Screenshot(std::vector<std::uint8_t>& png) const {
    png.clear();
    if (width_ <= 0 || height_ <= 0) return false;
    const std::size_t row = static_cast<std::size_t>(width_) * 4;
    std::vector<std::uint8_t> pixels(row * height_);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    std::vector<std::uint8_t> flipped(pixels.size());
    for (int y = 0; y < height_; ++y)
        std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>(row * y), row,
                    flipped.begin() + static_cast<std::ptrdiff_t>(row * (height_ - 1 - y)));
    // Opaque, whatever the blending left in the alpha channel.
    for (std::size_t i = 3; i < flipped.size(); i += 4) flipped[i] = 255;
    const auto append = [](void* context, void* data, int size) {
        auto& out = *static_cast<std::vector<std::uint8_t>*>(context);
        out.insert(out.end(), static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
    };
    return stbi_write_png_to_func(append, &png, width_, height_, 4, flipped.data(), static_cast<int>(row)) != 0 &&
           !png.empty();
}

}  // namespace render
