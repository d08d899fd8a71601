#include "RenderFixture.h"

#include <cmath>

namespace rendertest {

using engine::Color;
using engine::Vec2;
using engine::Vec3;

desktop::Window* RenderTest::window = nullptr;
render::Renderer* RenderTest::renderer = nullptr;
std::shared_ptr<const render::Font> RenderTest::font;
std::string RenderTest::skipReason;

std::shared_ptr<engine::Mesh> MakeCube(float size) {
    auto mesh = std::make_shared<engine::Mesh>();
    mesh->name = "cube";
    const float h = size * 0.5f;
    // Each face: its normal and two axes across it.
    const Vec3 faces[6][3] = {{{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}},
                              {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},   {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
                              {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},   {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}}};
    for (const auto& face : faces) {
        const auto base = static_cast<std::uint32_t>(mesh->vertices.size());
        for (const Vec2 corner : {Vec2(-1, -1), Vec2(1, -1), Vec2(1, 1), Vec2(-1, 1)}) {
            engine::Vertex v;
            v.position = (face[0] + face[1] * corner.x + face[2] * corner.y) * h;
            v.normal = face[0];
            v.uv = (corner + 1.0f) * 0.5f;
            mesh->vertices.push_back(v);
        }
        for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) mesh->indices.push_back(base + i);
    }
    return mesh;
}

void RenderTest::SetUpTestSuite() {
    if (window) return;  // one window for the whole program
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        skipReason = "no DISPLAY: run under xvfb-run";
        return;
    }
    desktop::WindowOptions options;
    options.visible = false;
    options.frameCap = 0;
    std::string error;
    window = desktop::Window::Open(options, &error).release();
    if (!window) {
        skipReason = error;
        return;
    }
    font = render::Font::Shipped(&error);
    if (!font) ADD_FAILURE() << error;
    renderer = render::Renderer::Create(font, &error).release();
    if (!renderer) ADD_FAILURE() << "renderer: " << error;
}

namespace {
// The renderer goes before the program ends, while its context is still there. The window stays
// open to the end: closing it unloads the GL driver, whose own leftovers the leak checker of a
// sanitized run would then report without a name.
class CloseRendererAtExit : public ::testing::Environment {
public:
    void TearDown() override {
        delete RenderTest::renderer;
        RenderTest::renderer = nullptr;
    }
};
const auto* const kCloseRendererAtExit = ::testing::AddGlobalTestEnvironment(new CloseRendererAtExit);
}  // namespace

void RenderTest::SetUp() {
    if (!window) GTEST_SKIP() << skipReason;
    ASSERT_NE(renderer, nullptr);
    world = std::make_unique<engine::World>();
    world->screenSize = window->FramebufferSize();
    renderer->Attach(*world);
    renderer->lighting = render::Lighting();
    cube = MakeCube();
}

void RenderTest::TearDown() {
    if (world && renderer) renderer->Detach(*world);
    world.reset();
}

engine::Camera& RenderTest::AddCamera(const Color& background) {
    engine::Node& node = world->scene.CreateNode("camera");
    node.localPosition = {0, 0, -10};
    auto& camera = node.AddComponent<engine::Camera>();
    camera.backgroundColor = background;
    return camera;
}

engine::MeshRenderer& RenderTest::AddCube(const Vec3& position, const Color& color, engine::Node* parent) {
    engine::Node& node = world->scene.CreateNode("cube", parent);
    node.localPosition = position;
    auto& renderer = node.AddComponent<engine::MeshRenderer>();
    renderer.mesh = cube;
    renderer.material.color = color;
    return renderer;
}

Vec2 RenderTest::ScreenOf(const Vec3& worldPoint) const {
    const Vec3 p = world->MainCamera()->WorldToScreenPoint(worldPoint);
    return {p.x, p.y};
}

Color RenderTest::PixelAtScreen(Vec2 screenPoint) const {
    return renderer->ReadPixel(static_cast<int>(std::floor(screenPoint.x)), static_cast<int>(std::floor(screenPoint.y)));
}

Color RenderTest::PixelAt(const Vec3& worldPoint) const { return PixelAtScreen(ScreenOf(worldPoint)); }

Color RenderTest::LitFront(const Color& albedo) const {
    return Opaque(renderer->lighting.Shade(Vec3(albedo), Vec3(0, 0, -1)));
}

}  // namespace rendertest

// The GL driver keeps data in the dynamic thread-local storage of libraries it loads itself, which
// the leak checker of a sanitized run cannot walk safely here: it leaves that storage alone.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
// What the software GL driver itself keeps until the process ends is not the game's to free.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:swrast_dri.so\nleak:libgallium\nleak:libLLVM\nleak:libEGL_mesa.so\nleak:libGLX_mesa.so\n";
}
