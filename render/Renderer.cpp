#include "render/Renderer.h"

#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <limits>

#include "engine/World.h"

namespace render {

using engine::Color;
using engine::Mat3;
using engine::Mat4;
using engine::MeshRenderer;
using engine::Node;
using engine::Vec2;
using engine::Vec3;
using engine::Vec4;

namespace {

constexpr float kGlowAlpha = 0.4f;        // the soft outer ring of the highlight
constexpr float kGlowGrow = 2.0f;         // its width, in highlight widths
constexpr float kShadowLift = 0.004f;     // blobs float this far over their ground
constexpr float kShadowSoftness = 0.2f;   // where a blob starts to fade, of its radius
constexpr float kStandingTolerance = 0.02f;  // at least this far into its ground, an object stands on it

struct BatchKeyHash {
    template <class Key>
    std::size_t operator()(const Key& key) const {
        std::size_t h = std::hash<const void*>()(key.mesh);
        h ^= std::hash<unsigned>()(key.texture) + 0x9e3779b9u + (h << 6) + (h >> 2);
        return h ^ (key.lit ? 0x51ed27u : 0u);
    }
};

Mat3 NormalMatrix(const Mat4& model) {
    const Mat3 m(model);
    if (std::fabs(glm::determinant(m)) < 1e-12f) return Mat3(1.0f);
    return glm::transpose(glm::inverse(m));
}

void WorldBounds(const Mat4& model, Vec3 lo, Vec3 hi, Vec3& outMin, Vec3& outMax) {
    outMin = Vec3(std::numeric_limits<float>::max());
    outMax = Vec3(-std::numeric_limits<float>::max());
    for (int corner = 0; corner < 8; ++corner) {
        const Vec3 local(corner & 1 ? hi.x : lo.x, corner & 2 ? hi.y : lo.y, corner & 4 ? hi.z : lo.z);
        const Vec3 p(model * Vec4(local, 1.0f));
        outMin = glm::min(outMin, p);
        outMax = glm::max(outMax, p);
    }
}

bool IsUnder(const Node* node, const Node* ancestor) {
    for (const Node* n = node; n; n = n->Parent())
        if (n == ancestor) return true;
    return false;
}

void CollectMeshes(const Node& node, const engine::HighlightEffect* effect,
                   std::unordered_map<const MeshRenderer*, const engine::HighlightEffect*>& out) {
    for (const auto& component : node.Components())
        if (const auto* renderer = dynamic_cast<const MeshRenderer*>(component.get())) out[renderer] = effect;
    for (std::size_t i = 0; i < node.ChildCount(); ++i) CollectMeshes(*node.Child(i), effect, out);
}

void StandardBlending() {
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

}  // namespace

std::unique_ptr<Renderer> Renderer::Create(std::shared_ptr<const Font> font, std::string* error) {
    std::unique_ptr<Renderer> renderer(new Renderer());
    if (!renderer->Init(std::move(font), error)) return nullptr;
    return renderer;
}

bool Renderer::Init(std::shared_ptr<const Font> font, std::string* error) {
    font_ = std::move(font);
    if (!meshProgram_.Build(shaders::kMeshVertex, shaders::kMeshFragment, error)) return false;
    if (!outlineProgram_.Build(shaders::kOutlineVertex, shaders::kOutlineFragment, error)) return false;
    if (!quads_.Init(error)) return false;
    meshProgram_.Use();
    glUniform1i(meshProgram_.Uniform("u_texture"), 0);
    glGenBuffers(1, &instanceVbo_);

    if (font_) {
        glGenTextures(1, &fontTexture_);
        glBindTexture(GL_TEXTURE_2D, fontTexture_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, font_->AtlasWidth(), font_->AtlasHeight(), 0, GL_RED, GL_UNSIGNED_BYTE,
                     font_->AtlasPixels().data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    painter_ = std::make_unique<WidgetPainter>(font_.get(),
                                               [this](const engine::TextureRef& texture) { return TextureFor(texture); });
    if (const GLenum status = glGetError(); status != GL_NO_ERROR) {
        if (error) *error = std::string("GL error ").append(std::to_string(status)).append(" while setting up the renderer");
        return false;
    }
    return true;
}

Renderer::~Renderer() {
    const auto release = [](GpuMesh& gpu) {
        glDeleteVertexArrays(1, &gpu.vao);
        glDeleteBuffers(1, &gpu.vbo);
        glDeleteBuffers(1, &gpu.ibo);
    };
    for (auto& [key, gpu] : meshes_) release(gpu);
    for (auto& [key, gpu] : morphed_) release(gpu);
    for (auto& [key, texture] : textures_) glDeleteTextures(1, &texture.id);
    if (instanceVbo_) glDeleteBuffers(1, &instanceVbo_);
    if (fontTexture_) glDeleteTextures(1, &fontTexture_);
}

void Renderer::Attach(engine::World& world) {
    world.renderHook = [this, &world] { Draw(world); };
}

void Renderer::Detach(engine::World& world) { world.renderHook = nullptr; }

// ---- Resources --------------------------------------------------------------------------------

Renderer::GpuMesh* Renderer::Upload(const engine::Mesh& mesh, GpuMesh& gpu, const std::vector<float>* weights) {
    const bool fresh = gpu.vao == 0;
    if (fresh) {
        glGenVertexArrays(1, &gpu.vao);
        glGenBuffers(1, &gpu.vbo);
        glGenBuffers(1, &gpu.ibo);
    }
    glBindVertexArray(gpu.vao);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);

    std::vector<engine::Vertex> morphed;
    const std::vector<engine::Vertex>* vertices = &mesh.vertices;
    if (weights) {
        // A morph of the base shape: every shape moves the vertices by its deltas times weight / 100.
        morphed = mesh.vertices;
        for (std::size_t s = 0; s < mesh.blendShapes.size() && s < weights->size(); ++s) {
            const float w = (*weights)[s] / 100.0f;
            const auto& deltas = mesh.blendShapes[s].positionDeltas;
            if (w == 0.0f || deltas.size() != morphed.size()) continue;
            for (std::size_t v = 0; v < morphed.size(); ++v) morphed[v].position += deltas[v] * w;
        }
        vertices = &morphed;
        gpu.weights = *weights;
    }
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices->size() * sizeof(engine::Vertex)), vertices->data(),
                 weights ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);

    gpu.boundsMin = Vec3(std::numeric_limits<float>::max());
    gpu.boundsMax = Vec3(-std::numeric_limits<float>::max());
    for (const auto& v : *vertices) {
        gpu.boundsMin = glm::min(gpu.boundsMin, v.position);
        gpu.boundsMax = glm::max(gpu.boundsMax, v.position);
    }

    if (fresh || gpu.version != mesh.version || !weights) {
        // An index past the vertices would read outside the buffer: such a mesh is not drawn.
        const bool valid = std::all_of(mesh.indices.begin(), mesh.indices.end(),
                                       [&](std::uint32_t i) { return i < mesh.vertices.size(); });
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint32_t)),
                     mesh.indices.data(), GL_STATIC_DRAW);
        gpu.indexCount = valid ? static_cast<GLsizei>(mesh.indices.size() / 3 * 3) : 0;
    }
    gpu.version = mesh.version;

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
    return &gpu;
}

const Renderer::GpuMesh* Renderer::MeshFor(const MeshRenderer& renderer) {
    const engine::MeshRef& mesh = renderer.mesh;
    if (!mesh || mesh->vertices.empty() || mesh->indices.size() < 3) return nullptr;

    if (const auto* skinned = dynamic_cast<const engine::SkinnedMeshRenderer*>(&renderer);
        skinned && !mesh->blendShapes.empty()) {
        const auto& weights = skinned->BlendShapeWeights();
        if (std::any_of(weights.begin(), weights.end(), [](float w) { return w != 0.0f; })) {
            const engine::ObjectId id = renderer.Id();
            GpuMesh& gpu = morphed_[(static_cast<std::uint64_t>(id.index) << 32) | id.generation];
            if (gpu.vao == 0 || gpu.source.lock() != mesh || gpu.version != mesh->version || gpu.weights != weights) {
                if (gpu.source.lock() != mesh) gpu.version = mesh->version + 1;  // indices again too
                Upload(*mesh, gpu, &weights);
                gpu.source = mesh;
            }
            gpu.lastUsed = frame_;
            return &gpu;
        }
    }

    GpuMesh& gpu = meshes_[mesh.get()];
    if (gpu.vao == 0 || gpu.source.lock() != mesh || gpu.version != mesh->version) {
        Upload(*mesh, gpu, nullptr);
        gpu.source = mesh;
    }
    gpu.lastUsed = frame_;
    return &gpu;
}

GLuint Renderer::TextureFor(const engine::TextureRef& texture) {
    if (!texture || texture->width <= 0 || texture->height <= 0 ||
        texture->rgba.size() < static_cast<std::size_t>(texture->width) * texture->height * 4)
        return 0;
    GpuTexture& gpu = textures_[texture.get()];
    if (gpu.id && gpu.source.lock() == texture) return gpu.id;
    if (!gpu.id) glGenTextures(1, &gpu.id);
    gpu.source = texture;
    // GL wants the bottom row first.
    const std::size_t row = static_cast<std::size_t>(texture->width) * 4;
    std::vector<std::uint8_t> flipped(row * texture->height);
    for (int y = 0; y < texture->height; ++y)
        std::copy_n(texture->rgba.begin() + static_cast<std::ptrdiff_t>(row * y), row,
                    flipped.begin() + static_cast<std::ptrdiff_t>(row * (texture->height - 1 - y)));
    glBindTexture(GL_TEXTURE_2D, gpu.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture->width, texture->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 flipped.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    return gpu.id;
}

void Renderer::ReleaseUnused() {
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (it->second.source.expired()) {
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteBuffers(1, &it->second.ibo);
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = morphed_.begin(); it != morphed_.end();) {
        if (it->second.lastUsed < frame_) {
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteBuffers(1, &it->second.ibo);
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
    stats_.quads = quads_.QuadsDrawn();
    if (frame_ % 120 == 0) ReleaseUnused();
}

void Renderer::DrawScene(const engine::World& world, const engine::Camera& camera) {
    const Mat4 view = camera.ViewMatrix();
    const Mat4 projection = camera.ProjectionMatrix();
    const Mat4 viewProjection = projection * view;

    std::unordered_map<const MeshRenderer*, const engine::HighlightEffect*> highlighted;
    std::vector<engine::HighlightEffect*> effects;
    world.scene.FindComponents(effects);
    for (const auto* effect : effects)
        if (effect->highlighted && effect->IsActiveAndEnabled()) CollectMeshes(effect->node(), effect, highlighted);

    std::vector<MeshRenderer*> renderers;
    world.scene.FindComponents(renderers);
    std::vector<Batch> opaque;
    std::unordered_map<BatchKey, std::size_t, BatchKeyHash> opaqueIndex;
    struct SeeThrough {
        float depth;
        BatchKey key;
        Instance instance;
    };
    std::vector<SeeThrough> seeThrough;
    std::vector<Batch> outlines;
    std::unordered_map<const GpuMesh*, std::size_t> outlineIndex;
    std::vector<Caster> casters;
    std::vector<Solid> solids;

    for (const MeshRenderer* renderer : renderers) {
        if (!renderer->IsActiveAndEnabled()) continue;
        const GpuMesh* mesh = MeshFor(*renderer);
        if (!mesh || mesh->indexCount == 0) continue;
        const engine::Material& material = renderer->material;
        Instance instance;
        instance.model = renderer->node().WorldMatrix();
        const Mat3 normal = NormalMatrix(instance.model);
        instance.normal0 = normal[0];
        instance.normal1 = normal[1];
        instance.normal2 = normal[2];
        instance.color = material.color;
        instance.params = Vec4(HueShiftOf(material), 0.0f, 0.0f, 0.0f);
        const GLuint texture = material.texture ? TextureFor(material.texture) : 0;
        const BatchKey key{mesh, texture, material.shading == engine::Shading::Lit};
        ++stats_.meshInstances;

        if (material.transparent || material.color.a < 0.999f) {
            const float depth = (view * Vec4(Vec3(instance.model[3]), 1.0f)).z;
            seeThrough.push_back({depth, key, instance});
        } else {
            auto [it, added] = opaqueIndex.try_emplace(key, opaque.size());
            if (added) opaque.push_back({key, {}, 0});
            opaque[it->second].instances.push_back(instance);
        }

        if (auto found = highlighted.find(renderer); found != highlighted.end()) {
            Instance rim = instance;
            rim.color = found->second->color;
            rim.params = Vec4(found->second->width, 0.0f, 0.0f, 0.0f);
            auto [it, added] = outlineIndex.try_emplace(mesh, outlines.size());
            if (added) outlines.push_back({{mesh, 0, false}, {}, 0});
            outlines[it->second].instances.push_back(rim);
            ++stats_.highlighted;
        }
        Solid solid{{}, {}, &renderer->node()};
        WorldBounds(instance.model, mesh->boundsMin, mesh->boundsMax, solid.min, solid.max);
        solids.push_back(solid);
        if (renderer->castsShadow) casters.push_back({renderer, solid});
    }

    // See-through meshes go farthest first; neighbours of one kind still share a draw.
    std::stable_sort(seeThrough.begin(), seeThrough.end(),
                     [](const SeeThrough& a, const SeeThrough& b) { return a.depth > b.depth; });
    std::vector<Batch> transparent;
    for (const SeeThrough& item : seeThrough) {
        if (transparent.empty() || !(transparent.back().key == item.key)) transparent.push_back({item.key, {}, 0});
        transparent.back().instances.push_back(item.instance);
    }
    stats_.meshBatches = static_cast<int>(opaque.size() + transparent.size());
    UploadInstances(opaque, transparent, outlines);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    DrawBatches(opaque, viewProjection);

    glDepthMask(GL_FALSE);
    StandardBlending();
    DrawShadows(casters, solids, viewProjection);
    DrawBatches(transparent, viewProjection, true);

    // Sprites, 3D text and world canvases, farthest first.
    struct Flat {
        float depth;
        const engine::Component* component;
    };
    std::vector<Flat> flats;
    const auto depthOf = [&](const Node& node) { return (view * Vec4(node.Position(), 1.0f)).z; };
    std::vector<engine::SpriteRenderer*> sprites;
    world.scene.FindComponents(sprites);
    for (const auto* sprite : sprites)
        if (sprite->IsActiveAndEnabled()) flats.push_back({depthOf(sprite->node()), sprite});
    std::vector<engine::TextMesh*> texts;
    world.scene.FindComponents(texts);
    for (const auto* text : texts)
        if (text->IsActiveAndEnabled()) flats.push_back({depthOf(text->node()), text});
    std::vector<engine::Canvas*> canvases;
    world.scene.FindComponents(canvases);
    for (const auto* canvas : canvases) {
        const Node* parent = canvas->node().Parent();
        const bool root = !parent || !parent->GetComponent<engine::RectTransform>();
        if (canvas->worldSpace && root && canvas->IsActiveAndEnabled()) flats.push_back({depthOf(canvas->node()), canvas});
    }
    std::stable_sort(flats.begin(), flats.end(), [](const Flat& a, const Flat& b) { return a.depth > b.depth; });
    if (!flats.empty()) {
        quads_.Begin(viewProjection, fontTexture_, counter_);
        for (const Flat& flat : flats) {
            if (const auto* sprite = dynamic_cast<const engine::SpriteRenderer*>(flat.component))
                painter_->PaintSprite(*sprite, quads_);
            else if (const auto* text = dynamic_cast<const engine::TextMesh*>(flat.component))
                painter_->PaintTextMesh(*text, quads_);
            else if (const auto* canvas = dynamic_cast<const engine::Canvas*>(flat.component))
                painter_->PaintWorldCanvas(*canvas, quads_);
        }
        quads_.Flush();
    }

    DrawOutlines(outlines, view, projection);
    glDepthMask(GL_TRUE);
    glDisable(GL_DEPTH_TEST);
}

void Renderer::UploadInstances(std::vector<Batch>& opaque, std::vector<Batch>& transparent,
                               std::vector<Batch>& outlines) {
    std::vector<Instance> all;
    for (auto* list : {&opaque, &transparent, &outlines}) {
        for (Batch& batch : *list) {
            batch.first = all.size();
            all.insert(all.end(), batch.instances.begin(), batch.instances.end());
        }
    }
    if (all.empty()) return;
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(all.size() * sizeof(Instance)), all.data(), GL_STREAM_DRAW);
}

void Renderer::PointInstances(std::size_t first) const {
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    const auto stride = static_cast<GLsizei>(sizeof(Instance));
    const std::size_t base = first * sizeof(Instance);
    const auto point = [&](GLuint location, GLint size, std::size_t offset) {
        glVertexAttribPointer(location, size, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(base + offset));
    };
    for (GLuint column = 0; column < 4; ++column)
        point(shaders::kModel0 + column, 4, offsetof(Instance, model) + column * sizeof(Vec4));
    point(shaders::kNormalMatrix0, 3, offsetof(Instance, normal0));
    point(shaders::kNormalMatrix0 + 1, 3, offsetof(Instance, normal1));
    point(shaders::kNormalMatrix0 + 2, 3, offsetof(Instance, normal2));
    point(shaders::kInstanceColor, 4, offsetof(Instance, color));
    point(shaders::kInstanceParams, 4, offsetof(Instance, params));
}

void Renderer::DrawBatches(std::vector<Batch>& batches, const Mat4& viewProjection, bool seeThrough) {
    if (batches.empty()) return;
    meshProgram_.Use();
    glUniformMatrix4fv(meshProgram_.Uniform("u_viewProjection"), 1, GL_FALSE, glm::value_ptr(viewProjection));
    const Vec3 toLight = glm::normalize(lighting.toLight);
    glUniform3fv(meshProgram_.Uniform("u_toLight"), 1, glm::value_ptr(toLight));
    glUniform3fv(meshProgram_.Uniform("u_lightColor"), 1, glm::value_ptr(lighting.lightColor));
    glUniform3fv(meshProgram_.Uniform("u_skyAmbient"), 1, glm::value_ptr(lighting.skyAmbient));
    glUniform3fv(meshProgram_.Uniform("u_groundAmbient"), 1, glm::value_ptr(lighting.groundAmbient));
    glUniform1f(meshProgram_.Uniform("u_wrap"), lighting.wrap);
    glActiveTexture(GL_TEXTURE0);
    for (const Batch& batch : batches) {
        glBindVertexArray(batch.key.mesh->vao);
        PointInstances(batch.first);
        glUniform1f(meshProgram_.Uniform("u_textured"), batch.key.texture ? 1.0f : 0.0f);
        glUniform1f(meshProgram_.Uniform("u_lit"), batch.key.lit ? 1.0f : 0.0f);
        glBindTexture(GL_TEXTURE_2D, batch.key.texture);
        const auto draw = [&] {
            counter_.Elements(GL_TRIANGLES, batch.key.mesh->indexCount, GL_UNSIGNED_INT, nullptr,
                              static_cast<GLsizei>(batch.instances.size()));
        };
        if (!seeThrough) {
            draw();
            continue;
        }
        // Only the nearest surface of a see-through object shows: its depth first, then its colour
        // where it is nearest, so its back does not show through its front.
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glDepthMask(GL_TRUE);
        draw();
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDepthMask(GL_FALSE);
        draw();
    }
    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void Renderer::DrawShadows(const std::vector<Caster>& casters, const std::vector<Solid>& solids,
                           const Mat4& viewProjection) {
    if (casters.empty()) return;
    quads_.Begin(viewProjection, fontTexture_, counter_);
    for (const Caster& caster : casters) {
        const Vec3 centre = (caster.bounds.min + caster.bounds.max) * 0.5f;
        const float bottom = caster.bounds.min.y;
        // An object sunk a little into what it stands on still stands on it.
        const float sunk = std::max(kStandingTolerance, 0.25f * (caster.bounds.max.y - bottom));
        const Node& node = caster.renderer->node();
        // The highest top under the object's middle that it stands on or floats over.
        float ground = -std::numeric_limits<float>::max();
        for (const Solid& solid : solids) {
            if (centre.x < solid.min.x || centre.x > solid.max.x || centre.z < solid.min.z || centre.z > solid.max.z)
                continue;
            if (solid.max.y > bottom + sunk || IsUnder(solid.node, &node)) continue;
            ground = std::max(ground, solid.max.y);
        }
        if (ground == -std::numeric_limits<float>::max()) {
            if (groundY > bottom + sunk) continue;
            ground = groundY;
        }
        const Vec3 scale = node.LossyScale();
        const float radius = caster.renderer->shadowRadius * std::max(std::fabs(scale.x), std::fabs(scale.z));
        if (radius <= 0.0f) continue;
        // Fainter the higher the object floats.
        const float height = std::max(0.0f, bottom - ground);
        const float opacity = shadowOpacity / (1.0f + 0.6f * height / radius);
        const float y = ground + kShadowLift;
        Quad q;
        q.corners[0] = {centre.x - radius, y, centre.z - radius};
        q.corners[1] = {centre.x + radius, y, centre.z - radius};
        q.corners[2] = {centre.x + radius, y, centre.z + radius};
        q.corners[3] = {centre.x - radius, y, centre.z + radius};
        q.halfSize = Vec2(radius);
        q.localMin = Vec2(-radius);
        q.localMax = Vec2(radius);
        q.color = Color(0.0f, 0.0f, 0.0f, opacity);
        q.kind = shaders::kBlob;
        q.softness = kShadowSoftness;
        quads_.Add(q);
        ++stats_.shadows;
    }
    quads_.Flush();
}

void Renderer::DrawOutlines(std::vector<Batch>& outlines, const Mat4& view, const Mat4& projection) {
    if (outlines.empty()) return;
    outlineProgram_.Use();
    glUniformMatrix4fv(outlineProgram_.Uniform("u_view"), 1, GL_FALSE, glm::value_ptr(view));
    glUniformMatrix4fv(outlineProgram_.Uniform("u_projection"), 1, GL_FALSE, glm::value_ptr(projection));
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_STENCIL_TEST);
    glStencilMask(0xFF);
    const auto drawAll = [&](float grow, float alpha) {
        glUniform1f(outlineProgram_.Uniform("u_grow"), grow);
        glUniform1f(outlineProgram_.Uniform("u_alpha"), alpha);
        for (const Batch& batch : outlines) {
            const Vec3 centre = (batch.key.mesh->boundsMin + batch.key.mesh->boundsMax) * 0.5f;
            glUniform3fv(outlineProgram_.Uniform("u_center"), 1, glm::value_ptr(centre));
            glBindVertexArray(batch.key.mesh->vao);
            PointInstances(batch.first);
            counter_.Elements(GL_TRIANGLES, batch.key.mesh->indexCount, GL_UNSIGNED_INT, nullptr,
                              static_cast<GLsizei>(batch.instances.size()));
        }
    };
    // The whole silhouette, hidden parts included, marks where the rim must not go; then the rim
    // and its soft outer ring each colour a pixel at most once.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glStencilFunc(GL_ALWAYS, 1, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    drawAll(0.0f, 1.0f);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilFunc(GL_NOTEQUAL, 1, 0xFF);
    StandardBlending();
    drawAll(1.0f, 1.0f);
    drawAll(kGlowGrow, kGlowAlpha);
    glDisable(GL_STENCIL_TEST);
    glBindVertexArray(0);
}

void Renderer::DrawInterface(const engine::World& world, int width, int height) {
    std::vector<engine::Canvas*> canvases;
    world.ui.CollectScreenCanvases(canvases);
    if (canvases.empty()) return;
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    StandardBlending();
    const Mat4 pixels = glm::ortho(0.0f, static_cast<float>(width), 0.0f, static_cast<float>(height), -1.0f, 1.0f);
    quads_.Begin(pixels, fontTexture_, counter_);
    for (const engine::Canvas* canvas : canvases) painter_->PaintScreenCanvas(*canvas, quads_);
    quads_.Flush();
}

// ---- Reading back -----------------------------------------------------------------------------

Color Renderer::ReadPixel(int x, int y) const {
    std::uint8_t rgba[4] = {0, 0, 0, 0};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return Color(rgba[0], rgba[1], rgba[2], rgba[3]) / 255.0f;
}

bool Renderer::Screenshot(const std::string& path) const {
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
    return stbi_write_png(path.c_str(), width_, height_, 4, flipped.data(), static_cast<int>(row)) != 0;
}

}  // namespace render
