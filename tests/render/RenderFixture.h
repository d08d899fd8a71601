#pragma once
// What the drawing tests share: one hidden desktop window (its GL context) and one renderer for
// the whole program, a fresh world per test whose screen is the window's framebuffer, and small
// builders for the scenes: a unit cube with a normal per face, a camera looking down +z, coloured
// cubes, and reading the pixel under a point of the world.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/World.h"
#include "platform/desktop/Window.h"
#include "render/Renderer.h"

namespace rendertest {

// Per channel, in 0..1.
inline bool Near(const engine::Color& a, const engine::Color& b, float tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

inline std::string Describe(const engine::Color& c) {
    return std::string("(").append(std::to_string(c.r)).append(", ").append(std::to_string(c.g)).append(", ").append(std::to_string(c.b)).append(")");
}

inline engine::Color Opaque(const engine::Vec3& rgb) { return {rgb, 1.0f}; }
inline float Distance(const engine::Color& a, const engine::Color& b) {
    return glm::length(engine::Vec3(a) - engine::Vec3(b));
}
// What two reads of one colour may differ by, after the drawing's rounding.
inline constexpr float kTolerance = 3.0f / 255.0f;

std::shared_ptr<engine::Mesh> MakeCube(float size = 1.0f);
// A PNG file's pixels, top row first, four bytes each; empty when it cannot be read.
std::vector<std::uint8_t> ReadPng(const std::string& path, int& width, int& height);

class RenderTest : public ::testing::Test {
public:
    // Opens the one window and renderer (other fixtures that draw call it too).
    static void SetUpTestSuite();

protected:
    void SetUp() override;
    void TearDown() override;

    // A camera at the origin's -z side looking along +z, 5 world units from the middle to the top
    // of the screen.
    engine::Camera& AddCamera(const engine::Color& background = {0.1f, 0.12f, 0.3f, 1.0f});
    engine::MeshRenderer& AddCube(const engine::Vec3& position, const engine::Color& color,
                                  engine::Node* parent = nullptr);
    // Runs one frame of the world (the renderer draws at its step 6).
    void Frame() { world->Step(); }
    engine::Vec2 ScreenOf(const engine::Vec3& worldPoint) const;
    engine::Color PixelAt(const engine::Vec3& worldPoint) const;
    engine::Color PixelAtScreen(engine::Vec2 screenPoint) const;
    // A front face, seen head-on and lit by the renderer's light.
    engine::Color LitFront(const engine::Color& albedo) const;

public:
    // One window and renderer for the whole program.
    static desktop::Window* window;
    static render::Renderer* renderer;
    static std::shared_ptr<const render::Font> font;
    static std::string skipReason;

protected:
    std::unique_ptr<engine::World> world;
    std::shared_ptr<engine::Mesh> cube;
};

}  // namespace rendertest
