// The passes of a frame, in the order they draw: the opaque meshes (the pool's, then the batches
// it does not take), shadow blobs, see-through batches, sprites with 3D text and world canvases,
// the highlight rims, and the interface.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include "engine/World.h"
#include "render/Renderer.h"

namespace render {

using engine::Color;
using engine::Mat4;
using engine::Node;
using engine::Vec2;
using engine::Vec3;
using engine::Vec4;

namespace {

constexpr float kGlowAlpha = 0.4f;        // the soft outer ring of the highlight
constexpr float kGlowGrow = 2.0f;         // its width, in highlight widths
constexpr float kShadowLift = 0.004f;     // blobs float this far over their ground
constexpr float kShadowSoftness = 0.2f;   // where a round shadow starts to fade, of its radius
constexpr float kStandingTolerance = 0.02f;  // at least this far into its ground, an object stands on it

bool IsUnder(const Node* node, const Node* ancestor) {
    for (const Node* n = node; n; n = n->Parent())
        if (n == ancestor) return true;
    return false;
}

void StandardBlending() {
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

}  // namespace

void Renderer::DrawScene(const engine::World& world, const engine::Camera& camera) {
    const Mat4 view = camera.ViewMatrix();
    const Mat4 projection = camera.ProjectionMatrix();
    const Mat4 viewProjection = projection * view;
    // Gathering, then sending: the meshes, morphs and pictures the frame wants, the pool's copies
    // and its table, the instances of the other batches; then the passes draw.
    lists_.Gather(world, camera, gpu_, frame_, stats_);
    gpu_.Send();
    pool_.Prepare(lists_.pooled, frame_, counter_);
    UploadInstances();
    stats_.meshBatches = pool_.Draws() + static_cast<int>(lists_.opaque.size() + lists_.transparent.size());

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    if (!lists_.pooled.empty()) {
        UseMeshProgram(pooledProgram_, viewProjection);
        pool_.Draw(pooledProgram_, counter_);
    }
    DrawBatches(lists_.opaque, viewProjection);

    glDepthMask(GL_FALSE);
    StandardBlending();
    DrawShadows(viewProjection);
    DrawBatches(lists_.transparent, viewProjection, true);
    DrawFlats(viewProjection);
    DrawOutlines(view, projection);
    glDepthMask(GL_TRUE);
    glDisable(GL_DEPTH_TEST);
}

void Renderer::SendAhead(const engine::World& world) {
    const engine::Camera* camera = world.MainCamera();
    if (!camera) return;
    ++frame_;
    FrameStats unused;
    lists_.Gather(world, *camera, gpu_, frame_, unused);
    gpu_.Send();
    pool_.Prepare(lists_.pooled, frame_, counter_);
}

void Renderer::UploadInstances() {
    const std::vector<Instance>& all = lists_.instances;
    if (all.empty()) return;
    instances_.Update(GL_ARRAY_BUFFER, all.data(), all.size() * sizeof(Instance), counter_);
}

void Renderer::PointInstances(std::size_t first) {
    glBindBuffer(GL_ARRAY_BUFFER, instances_.Id());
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

void Renderer::UseMeshProgram(Program& program, const Mat4& viewProjection) {
    program.Use();
    glUniformMatrix4fv(program.Uniform("u_viewProjection"), 1, GL_FALSE, glm::value_ptr(viewProjection));
    const Vec3 toKey = glm::normalize(lighting.toKey);
    const Vec3 toFill = glm::normalize(lighting.toFill);
    glUniform3fv(program.Uniform("u_toKey"), 1, glm::value_ptr(toKey));
    glUniform3fv(program.Uniform("u_keyColor"), 1, glm::value_ptr(lighting.keyColor));
    glUniform1f(program.Uniform("u_keyWrap"), lighting.keyWrap);
    glUniform3fv(program.Uniform("u_toFill"), 1, glm::value_ptr(toFill));
    glUniform3fv(program.Uniform("u_fillColor"), 1, glm::value_ptr(lighting.fillColor));
    glUniform3fv(program.Uniform("u_skyAmbient"), 1, glm::value_ptr(lighting.skyAmbient));
    glUniform3fv(program.Uniform("u_groundAmbient"), 1, glm::value_ptr(lighting.groundAmbient));
}

void Renderer::DrawBatches(const std::vector<Batch*>& batches, const Mat4& viewProjection, bool seeThrough) {
    if (batches.empty()) return;
    UseMeshProgram(meshProgram_, viewProjection);
    glActiveTexture(GL_TEXTURE0 + shaders::kMeshTextureUnit);
    for (const Batch* each : batches) {
        const Batch& batch = *each;
        glBindVertexArray(batch.key.mesh->vao);
        PointInstances(batch.first);
        glUniform1f(meshProgram_.Uniform("u_textured"), batch.key.texture ? 1.0f : 0.0f);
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

namespace {

// A shadow baked with a model, laid on the ground where the model stands now.
bool LayGroundShadow(const engine::GroundShadow& shadow, const Mat4& model, Blob& blob) {
    const Vec3 centre(model * Vec4(shadow.centre, 1.0f));
    const Vec3 across(model * Vec4(shadow.across, 0.0f));
    const Vec3 along(model * Vec4(shadow.along, 0.0f));
    const Vec2 a(across.x, across.z);
    const float halfA = glm::length(a);
    const float halfB = glm::length(Vec2(along.x, along.z));
    const float ownA = glm::length(shadow.across);
    const float ownB = glm::length(shadow.along);
    if (halfA < 1e-6f || halfB < 1e-6f || ownA < 1e-6f || ownB < 1e-6f || shadow.opacity <= 0.0f) return false;
    // Its soft edge grows with the model, by the mean of its two ways over the ground.
    const float grow = std::sqrt(halfA / ownA * (halfB / ownB));
    blob = {Vec4(centre.x, centre.y + kShadowLift, centre.z, shadow.opacity), Vec4(a / halfA, halfA, halfB),
            Vec2(shadow.corner, shadow.fade) * grow, 1.0f};
    return true;
}

}  // namespace

void Renderer::DrawShadows(const Mat4& viewProjection) {
    const std::vector<Caster>& casters = lists_.casters;
    const std::vector<Solid>& solids = lists_.solids;
    if (casters.empty()) return;
    blobs_.clear();
    // The shadows baked with the models first: what stands still keeps its place in the buffer,
    // whatever comes and goes after it, and is not sent again.
    Blob blob;
    for (const Caster& caster : casters)
        for (const engine::GroundShadow& shadow : caster.renderer->mesh->groundShadows)
            if (LayGroundShadow(shadow, caster.renderer->node().WorldMatrix(), blob)) blobs_.push_back(blob);
    for (const Caster& caster : casters) {
        if (!caster.renderer->castsShadow) continue;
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
        blobs_.push_back(Blob::Round(Vec3(centre.x, ground + kShadowLift, centre.z), radius, kShadowSoftness, opacity));
    }
    stats_.shadows = static_cast<int>(blobs_.size());
    quads_.DrawBlobs(blobs_, shadowColor, viewProjection, counter_);
}

void Renderer::DrawFlats(const Mat4& viewProjection) {
    // Sprites, 3D text and world canvases, farthest first.
    if (lists_.flats.empty()) return;
    quads_.Begin(QuadBatch::kFlats, viewProjection, fontTexture_, counter_);
    for (const Flat& flat : lists_.flats) {
        switch (flat.kind) {
            case Flat::Kind::Sprite:
                painter_->PaintSprite(static_cast<const engine::SpriteRenderer&>(*flat.component), quads_);
                break;
            case Flat::Kind::Text:
                painter_->PaintTextMesh(static_cast<const engine::TextMesh&>(*flat.component), quads_);
                break;
            case Flat::Kind::Canvas:
                painter_->PaintWorldCanvas(static_cast<const engine::Canvas&>(*flat.component), quads_);
                break;
        }
    }
    SyncFontAtlas();
    quads_.End();
}

void Renderer::DrawOutlines(const Mat4& view, const Mat4& projection) {
    const std::vector<Batch*>& outlines = lists_.outlines;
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
        for (const Batch* each : outlines) {
            const Batch& batch = *each;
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
    std::vector<engine::Canvas*>& canvases = screenCanvases_;
    world.ui.CollectScreenCanvases(canvases);
    if (canvases.empty()) return;
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    StandardBlending();
    const Mat4 pixels = glm::ortho(0.0f, static_cast<float>(width), 0.0f, static_cast<float>(height), -1.0f, 1.0f);
    quads_.Begin(QuadBatch::kInterface, pixels, fontTexture_, counter_);
    for (const engine::Canvas* canvas : canvases) painter_->PaintScreenCanvas(*canvas, quads_);
    SyncFontAtlas();
    quads_.End();
}

}  // namespace render
