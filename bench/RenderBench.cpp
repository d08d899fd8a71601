// Drawing the market, at the desktop window's 540 x 960, on whatever GL the display offers (under
// xvfb-run: Mesa's software rasteriser). One frame of the renderer with every shelf open and full,
// timed; and what three markets cost the GPU's driver a frame, counted where the calls reach GL:
//   first start  the fresh market of a first launch, its first customer waiting, the guide's hand;
//   full market  every shelf open and full at the widest camera;
//   busy market  the bought-out market, four customers taking runs, coins of four payments in
//                flight, a deal landing and the interface counting the money;
// each with its draw calls, the buffers and pictures sent to the GPU (how many, how many bytes)
// and the triangles drawn, in warm frames (after the frames that upload meshes and pictures for
// the first time). And the heap allocations of a whole warm frame of the full market, game and
// drawing. And, with GG_BASELINE_GAME naming another build of the desktop game (the one before a
// change), the wall time of a drawn frame of the desktop game at the widest tier with every shelf
// open, this build's against that one's: each program started in turns, round by round, on a
// fresh store of that market, timed over its frames between two replies of its script.
// Needs a display; without one the benchmark says so and skips.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "apps/automation/Automation.h"
#include "apps/automation/MarketGame.h"
#include "bench/Allocations.h"
#include "bench/BusyMarket.h"
#include "bench/GlCounts.h"
#include "bench/InTurns.h"
#include "bench/Summary.h"
#include "board/FoodManager2.h"
#include "board/PlatformController.h"
#include "engine/World.h"
#include "platform/desktop/Window.h"
#include "render/Renderer.h"
#include "state/StoreKeys.h"

namespace {

constexpr int kWarmUpFrames = 3;    // drawn before counting: the first uploads of meshes and pictures
constexpr int kCountedFrames = 12;  // 0.2 s: the stretch in which all of the busy load is in flight

// A market's frames as the GPU sees them, per frame of the counted stretch.
struct SceneFigures {
    std::string name;
    bool ran = false;
    std::string problem;
    int meshes = 0;
    long long meshTriangles = 0;  // the scene's meshes, each instance counted, in the stretch's last frame
    double draws = 0.0;          // a frame, on average
    long long mostDraws = 0;     // in the stretch's busiest frame
    double triangles = 0.0;      // every triangle handed to GL: meshes, rims, quads
    double uploads = 0.0;
    double uploadBytes = 0.0;
    long long mostUploadBytes = 0;
    long long firstFrameBytes = 0;  // the scene's first drawn frame, which sends its meshes and pictures
};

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
    std::vector<SceneFigures> scenes;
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
std::unique_ptr<engine::World> FullMarket(engine::MemoryStore& store, engine::Vec2 screen) {
    for (int id = 1; id <= 12; ++id) {
        store.SetInt(keys::IsLocked(id), 0);
        store.SetInt(keys::IsOpened(id), 1);
    }
    store.SetInt(keys::kCameraTier, 2);
    store.SetInt(keys::kMoney, 500);
    store.SetFloat(keys::kSucceedAmountFood, 0.0f);
    store.SetInt(keys::kCreateFoodIndex, 9);
    auto world = std::make_unique<engine::World>(engine::Backends{&store});
    world->screenSize = screen;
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

// The hidden window and a renderer, or why there are none.
struct Drawing {
    std::unique_ptr<desktop::Window> window;
    std::shared_ptr<const render::Font> font;
    std::unique_ptr<render::Renderer> renderer;
    std::string error;

    Drawing() {
        if (!std::getenv("DISPLAY")) {
            error = "no display: run under xvfb-run";
            return;
        }
        desktop::WindowOptions options;
        options.visible = false;
        options.frameCap = 0;
        window = desktop::Window::Open(options, &error);
        if (!window) return;
        font = render::Font::Shipped(&error);
        renderer = render::Renderer::Create(font, &error);
    }
    bool Ready() const { return renderer != nullptr; }
    // A renderer of its own for each market, so that none draws with what another left behind.
    render::Renderer& Fresh() {
        renderer.reset();
        renderer = render::Renderer::Create(font, &error);
        return *renderer;
    }
};

// Draws the world's frames as the game does (the renderer at each frame's drawing step) and counts
// the stretch after the warm-up.
SceneFigures CountFrames(const std::string& name, engine::World& world, render::Renderer& renderer) {
    SceneFigures scene;
    scene.name = name;
    renderer.Attach(world);
    const bench::GlCounts cold = bench::GlCounted();
    world.Step();
    scene.firstFrameBytes = (bench::GlCounted() - cold).uploadBytes;
    for (int i = 1; i < kWarmUpFrames; ++i) world.Step();
    bench::GlCounts total;
    for (int i = 0; i < kCountedFrames; ++i) {
        const bench::GlCounts before = bench::GlCounted();
        world.Step();
        glFinish();
        const bench::GlCounts frame = bench::GlCounted() - before;
        total.draws += frame.draws;
        total.triangles += frame.triangles;
        total.uploads += frame.uploads;
        total.uploadBytes += frame.uploadBytes;
        scene.mostDraws = std::max(scene.mostDraws, frame.draws);
        scene.mostUploadBytes = std::max(scene.mostUploadBytes, frame.uploadBytes);
    }
    renderer.Detach(world);
    const auto perFrame = [](long long sum) { return static_cast<double>(sum) / kCountedFrames; };
    scene.draws = perFrame(total.draws);
    scene.triangles = perFrame(total.triangles);
    scene.uploads = perFrame(total.uploads);
    scene.uploadBytes = perFrame(total.uploadBytes);
    scene.meshes = renderer.LastFrame().meshInstances;
    scene.meshTriangles = renderer.LastFrame().triangles;
    scene.ran = true;
    return scene;
}

void BM_DrawFullMarket(benchmark::State& state) {
    Drawing drawing;
    if (!drawing.Ready()) {
        state.SkipWithError(drawing.error.c_str());
        return;
    }
    render::Renderer& renderer = *drawing.renderer;
    engine::MemoryStore store;
    auto world = FullMarket(store, drawing.window->FramebufferSize());
    renderer.Draw(*world);
    for (auto _ : state) {
        renderer.Draw(*world);
        glFinish();
    }
    // Whole frames, the renderer drawing at their drawing step; long enough to pass the renderer's
    // periodic clean-up of what nothing uses any more.
    constexpr int kAllocationFrames = 240;
    renderer.Attach(*world);
    for (int i = 0; i < 10; ++i) world->Step();
    const long long allocations = bench::AllocationsDuring([&] {
        for (int i = 0; i < kAllocationFrames; ++i) world->Step();
    });
    glFinish();
    renderer.Detach(*world);
    figures.allocationsPerFrame = static_cast<double>(allocations) / kAllocationFrames;
    state.counters["allocations_per_frame"] = figures.allocationsPerFrame;
    figures.ran = true;
    figures.drawCalls = renderer.LastFrame().drawCalls;
    figures.meshes = renderer.LastFrame().meshInstances;
    figures.triangles = renderer.LastFrame().triangles;
    figures.heaviest = Heaviest(*world);
    state.counters["draw_calls"] = figures.drawCalls;
    state.counters["meshes"] = figures.meshes;
    state.counters["triangles"] = static_cast<double>(figures.triangles);
    state.counters["width"] = world->screenSize.x;
    state.counters["height"] = world->screenSize.y;
}
BENCHMARK(BM_DrawFullMarket)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The three markets' warm frames, counted once each.
void BM_DrawnMarketsCounted(benchmark::State& state) {
    Drawing drawing;
    if (!drawing.Ready()) {
        state.SkipWithError(drawing.error.c_str());
        return;
    }
    const engine::Vec2 screen = drawing.window->FramebufferSize();
    for (auto _ : state) {
        figures.scenes.clear();
        {
            // A first launch on a fresh store, as the first-start picture shows it.
            automation::MarketGame market;
            automation::SessionOptions options;
            options.echoLog = false;
            options.screen = screen;
            automation::Session session(options, market);
            session.Launch();
            automation::Automation runner(session);
            runner.Execute("wait 1.4");
            figures.scenes.push_back(CountFrames("first start", session.world(), drawing.Fresh()));
        }
        {
            engine::MemoryStore store;
            auto world = FullMarket(store, screen);
            figures.scenes.push_back(CountFrames("full market", *world, drawing.Fresh()));
        }
        {
            bench::BusyMarket game(screen);
            const char* why = game.Prepare();
            if (!why) why = game.MakeBusy();
            if (why) {
                SceneFigures failed;
                failed.name = "busy market";
                failed.problem = why;
                figures.scenes.push_back(failed);
            } else {
                figures.scenes.push_back(CountFrames("busy market", game.World(), drawing.Fresh()));
            }
        }
    }
    for (const SceneFigures& scene : figures.scenes) {
        if (!scene.ran) continue;
        const std::string prefix = scene.name.substr(0, scene.name.find(' ')) + "_";
        state.counters[prefix + "draws"] = scene.draws;
        state.counters[prefix + "upload_bytes"] = scene.uploadBytes;
    }
}
BENCHMARK(BM_DrawnMarketsCounted)->Unit(benchmark::kMillisecond)->Iterations(1);

// ---- The desktop game's drawn frame, this build against another ----------------------------------

constexpr int kTimedFrames = 180;
constexpr int kWallRounds = 9;

struct WallFigures {
    bool ran = false;
    std::string other;
    std::vector<double> oursMs, otherMs;  // a drawn frame, each run
    bench::Ratio ratio;                   // ours over the other's, round by round
} wall;

// The widest tier with every shelf bought, a frame of it drawn at a time. Between the two states
// only the timed frames run.
std::string WidestTierScript() {
    std::string script;
    for (int id = 1; id <= 12; ++id)
        script += "pref int isLocked" + std::to_string(id) + " 0\npref int isOpened" + std::to_string(id) + " 1\n";
    script += "pref int cameraTier 2\npref int money 500\nrelaunch\nwait 1\nstate\nframes " + std::to_string(kTimedFrames) +
              "\nstate\nquit\n";
    return script;
}

std::string Quoted(const std::string& text) {
    std::string out = "'";
    for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Plays the script on `program` at the desktop window's size on a fresh store; the milliseconds a
// frame between its two states, or a negative number with `problem` said.
double MillisecondsAFrame(const std::string& program, std::string& problem) {
    namespace fs = std::filesystem;
    std::error_code ignored;
    static int runs = 0;
    const fs::path folder =
        fs::temp_directory_path(ignored) / ("gg-wall-" + std::to_string(::getpid()) + "-" + std::to_string(++runs));
    fs::create_directories(folder, ignored);
    const fs::path script = folder / "widest.txt";
    std::ofstream(script) << WidestTierScript();
    const std::string command = Quoted(program) + " --screen 540x960 --store " + Quoted((folder / "store.sqlite").string()) +
                                " --script " + Quoted(script.string()) + " 2>/dev/null";
    FILE* output = popen(command.c_str(), "r");
    double result = -1.0;
    if (!output) {
        problem = "cannot start " + program;
    } else {
        std::vector<std::chrono::steady_clock::time_point> states;
        char line[1 << 16];
        // A state's reply is a long line: only its first piece is looked at.
        bool lineStart = true;
        while (std::fgets(line, sizeof line, output)) {
            const std::string piece(line);
            if (lineStart && piece.rfind("{\"frame\"", 0) == 0) states.push_back(std::chrono::steady_clock::now());
            if (lineStart && piece.rfind("{\"error\"", 0) == 0) problem = program + ": " + piece;
            lineStart = !piece.empty() && piece.back() == '\n';
        }
        const int status = pclose(output);
        if (states.size() == 2 && problem.empty())
            result = std::chrono::duration<double, std::milli>(states[1] - states[0]).count() / kTimedFrames;
        else if (problem.empty())
            problem = program + " gave " + std::to_string(states.size()) + " states (status " + std::to_string(status) + ")";
    }
    fs::remove_all(folder, ignored);
    return result;
}

void BM_DesktopFrameAgainstAnotherBuild(benchmark::State& state) {
    const char* other = std::getenv("GG_BASELINE_GAME");
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no display: run under xvfb-run");
        return;
    }
    if (!other || !*other) {
        state.SkipWithError("GG_BASELINE_GAME names no build of the game to compare with");
        return;
    }
    if (!*GG_GAME_BINARY) {
        state.SkipWithError("this build has no desktop game");
        return;
    }
    for (auto _ : state) {
        wall = {};
        wall.other = other;
        std::vector<double> ratios;
        for (int round = 0; round < kWallRounds; ++round) {
            std::string problem;
            double ours = 0.0, theirs = 0.0;
            // The order swaps every round, so that neither side always follows the other.
            if (round % 2 == 0) {
                ours = MillisecondsAFrame(GG_GAME_BINARY, problem);
                theirs = MillisecondsAFrame(other, problem);
            } else {
                theirs = MillisecondsAFrame(other, problem);
                ours = MillisecondsAFrame(GG_GAME_BINARY, problem);
            }
            if (ours <= 0.0 || theirs <= 0.0) {
                state.SkipWithError(problem.c_str());
                return;
            }
            wall.oursMs.push_back(ours);
            wall.otherMs.push_back(theirs);
            ratios.push_back(ours / theirs);
        }
        wall.ratio = bench::Summarise(ratios);
        wall.ran = true;
    }
    state.counters["ours_ms"] = bench::Quantile(wall.oursMs, 0.5);
    state.counters["other_ms"] = bench::Quantile(wall.otherMs, 0.5);
    state.counters["ratio"] = wall.ratio.median;
}
BENCHMARK(BM_DesktopFrameAgainstAnotherBuild)->Unit(benchmark::kSecond)->Iterations(1);

const bool kSummary = bench::AddSummary([] {
    if (wall.ran) {
        std::printf("\nThe desktop game's drawn frame at the widest tier, every shelf open, 540 x 960, over %d frames a run:\n"
                    "  this build %.2f ms, %s %.2f ms (medians of %d runs each)\n"
                    "  this build / the other, round by round in turns: median %.3f (quartiles %.3f to %.3f, %.3f to %.3f "
                    "in all; goal: at most 1.15)\n",
                    kTimedFrames, bench::Quantile(wall.oursMs, 0.5), wall.other.c_str(), bench::Quantile(wall.otherMs, 0.5),
                    kWallRounds, wall.ratio.median, wall.ratio.lowQuartile, wall.ratio.highQuartile, wall.ratio.least,
                    wall.ratio.most);
        if (bench::Quantile(wall.otherMs, 0.5) < 1000.0 / 60.0 + 1.0)
            std::printf("  (the game draws at most 60 frames a second: below 16.7 ms a frame the two look alike)\n");
    }

    if (!figures.ran && figures.scenes.empty()) return;
    if (figures.ran) {
        std::printf("\nDrawing the full market: %d draw calls for %d meshes a frame, %lld triangles (goal: at most 120000)\n",
                    figures.drawCalls, figures.meshes, figures.triangles);
        std::printf("  the heaviest meshes (instances x triangles):\n");
        for (std::size_t i = 0; i < figures.heaviest.size() && i < 16; ++i) {
            const Figures::Heavy& heavy = figures.heaviest[i];
            std::printf("    %-22s %3d x %5lld = %6lld\n", heavy.mesh.c_str(), heavy.instances, heavy.triangles,
                        heavy.instances * heavy.triangles);
        }
        std::printf("  heap allocations in a warm drawn frame: %.2f\n", figures.allocationsPerFrame);
    }
    if (figures.scenes.empty()) return;
    std::printf("\nWarm frames as GL sees them, per frame over %d frames (goals: at most 40 draw calls, at most 16 KB "
                "uploaded):\n",
                kCountedFrames);
    std::printf("  %-12s %7s %5s %9s %8s %11s %10s %7s %11s %14s\n", "", "draws", "most", "uploads", "KB", "most KB",
                "triangles", "meshes", "of meshes", "first frame KB");
    for (const SceneFigures& scene : figures.scenes) {
        if (!scene.ran) {
            std::printf("  %-12s not measured (%s)\n", scene.name.c_str(), scene.problem.c_str());
            continue;
        }
        std::printf("  %-12s %7.1f %5lld %9.1f %8.1f %11.1f %10.0f %7d %11lld %14.0f\n", scene.name.c_str(), scene.draws,
                    scene.mostDraws, scene.uploads, scene.uploadBytes / 1024.0, scene.mostUploadBytes / 1024.0,
                    scene.triangles, scene.meshes, scene.meshTriangles, scene.firstFrameBytes / 1024.0);
    }
});

}  // namespace
