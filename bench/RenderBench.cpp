// Drawing the market: one frame of the renderer with every shelf open and full, at the desktop
// window's 540 x 960, on whatever GL the display offers (under xvfb-run: Mesa's software
// rasteriser), with the draw calls and triangles that frame takes, and the heap allocations of a
// whole warm frame of that market, game and drawing.
// Needs a display; without one the benchmark says so and skips.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "apps/automation/MarketGame.h"
#include "bench/Allocations.h"
#include "bench/Summary.h"
#include "board/FoodManager2.h"
#include "board/PlatformController.h"
#include "engine/World.h"
#include "platform/desktop/Window.h"
#include "render/Renderer.h"
#include "state/StoreKeys.h"

namespace {

struct Figures {
    int drawCalls = 0;
    int meshes = 0;
    long long triangles = 0;
    double allocationsPerFrame = -1.0;
    bool ran = false;
    struct Heavy {
        std::string mesh;
        int instances = 0;
        long long triangles = 0;  // of one instance
    };
    std::vector<Heavy> heaviest;  // the meshes drawn, the most triangles a frame first
} figures;

// What the frame's triangles are made of: each mesh drawn, how often and how heavy.
std::vector<Figures::Heavy> Heaviest(const engine::World& world) {
    std::map<const engine::Mesh*, Figures::Heavy> byMesh;
    for (const engine::MeshRenderer* renderer : world.scene.Listed<engine::MeshRenderer>()) {
        if (!renderer->IsActiveAndEnabled() || !renderer->mesh) continue;
        Figures::Heavy& heavy = byMesh[renderer->mesh.get()];
        heavy.mesh = renderer->mesh->name;
        heavy.triangles = static_cast<long long>(renderer->mesh->indices.size() / 3);
        ++heavy.instances;
    }
    std::vector<Figures::Heavy> out;
    for (const auto& [mesh, heavy] : byMesh) out.push_back(heavy);
    std::sort(out.begin(), out.end(), [](const Figures::Heavy& a, const Figures::Heavy& b) {
        return a.triangles * a.instances > b.triangles * b.instances;
    });
    return out;
}

// Every shelf bought, the camera at its widest tier, every slot holding a food.
std::unique_ptr<engine::World> FullMarket(engine::MemoryStore& store) {
    for (int id = 1; id <= 12; ++id) {
        store.SetInt(keys::IsLocked(id), 0);
        store.SetInt(keys::IsOpened(id), 1);
    }
    store.SetInt(keys::kCameraTier, 2);
    store.SetInt(keys::kMoney, 500);
    store.SetFloat(keys::kSucceedAmountFood, 0.0f);
    store.SetInt(keys::kCreateFoodIndex, 9);
    auto world = std::make_unique<engine::World>(engine::Backends{&store});
    automation::MarketGame market;
    market.Install(*world);
    world->Advance(0.3);
    // Deal until every slot is taken (the small deal only fills).
    for (const auto& platform : FoodManager2::Instance()->platforms)
        for (std::size_t i = 0; i < platform->SlotCount(); ++i) {
            Point* slot = platform->SlotAt(i);
            if (slot->hasFood) continue;
            engine::Node& food = world->Instantiate(*FoodManager2::Instance()->foodPrefabs[(i + platform->platformID) % 11], &slot->node());
            food.localPosition = engine::Vec3(0.0f);
            slot->Put(food);
        }
    world->Advance(0.5);
    return world;
}

void BM_DrawFullMarket(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no display: run under xvfb-run");
        return;
    }
    desktop::WindowOptions options;
    options.visible = false;
    options.frameCap = 0;
    std::string error;
    auto window = desktop::Window::Open(options, &error);
    if (!window) {
        state.SkipWithError(error.c_str());
        return;
    }
    auto font = render::Font::Shipped(&error);
    auto renderer = render::Renderer::Create(font, &error);
    if (!renderer) {
        state.SkipWithError(error.c_str());
        return;
    }
    engine::MemoryStore store;
    auto world = FullMarket(store);
    world->screenSize = window->FramebufferSize();
    renderer->Draw(*world);
    for (auto _ : state) {
        renderer->Draw(*world);
        glFinish();
    }
    // Whole frames, the renderer drawing at their drawing step; long enough to pass the renderer's
    // periodic clean-up of what nothing uses any more.
    constexpr int kCountedFrames = 240;
    renderer->Attach(*world);
    for (int i = 0; i < 10; ++i) world->Step();
    const long long allocations = bench::AllocationsDuring([&] {
        for (int i = 0; i < kCountedFrames; ++i) world->Step();
    });
    glFinish();
    renderer->Detach(*world);
    figures.allocationsPerFrame = static_cast<double>(allocations) / kCountedFrames;
    state.counters["allocations_per_frame"] = figures.allocationsPerFrame;
    figures.ran = true;
    figures.drawCalls = renderer->LastFrame().drawCalls;
    figures.meshes = renderer->LastFrame().meshInstances;
    figures.triangles = renderer->LastFrame().triangles;
    figures.heaviest = Heaviest(*world);
    state.counters["draw_calls"] = figures.drawCalls;
    state.counters["meshes"] = figures.meshes;
    state.counters["triangles"] = static_cast<double>(figures.triangles);
    state.counters["width"] = world->screenSize.x;
    state.counters["height"] = world->screenSize.y;
    renderer.reset();
}
BENCHMARK(BM_DrawFullMarket)->Unit(benchmark::kMillisecond)->MinTime(2.0);

const bool kSummary = bench::AddSummary([] {
    if (!figures.ran) return;
    std::printf("\nDrawing the full market: %d draw calls for %d meshes a frame, %lld triangles (goal: at most 120000)\n",
                figures.drawCalls, figures.meshes, figures.triangles);
    std::printf("  the heaviest meshes (instances x triangles):\n");
    for (std::size_t i = 0; i < figures.heaviest.size() && i < 16; ++i) {
        const Figures::Heavy& heavy = figures.heaviest[i];
        std::printf("    %-22s %3d x %5lld = %6lld\n", heavy.mesh.c_str(), heavy.instances, heavy.triangles,
                    heavy.instances * heavy.triangles);
    }
    std::printf("  heap allocations in a warm drawn frame: %.2f\n", figures.allocationsPerFrame);
});

}  // namespace
