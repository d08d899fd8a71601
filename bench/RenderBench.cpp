// Drawing the market: one frame of the renderer with every shelf open and full, at the desktop
// window's 540 x 960, on whatever GL the display offers (under xvfb-run: Mesa's software
// rasteriser), with the draw calls and triangles that frame takes, and the heap allocations of a
// whole warm frame of that market, game and drawing.
// Needs a display; without one the benchmark says so and skips.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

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
} figures;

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
    std::printf("  heap allocations in a warm drawn frame: %.2f\n", figures.allocationsPerFrame);
});

}  // namespace
