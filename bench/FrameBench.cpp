// Frames of the headless market, as the runner plays them: the real scene with the null back ends
// and the fixed 1/60 s step. Idle: the board dealt and a customer waiting, nobody touching the
// screen. Busy: every second the deal button is pressed and a run is moved from one shelf to
// another, all through the pointer and the ray cast. Reported: the heap allocations of a warm idle
// frame and of a busy frame (averaged over busy seconds), and what a busy frame costs as a multiple
// of an idle one, measured round by round in turns on two markets in this one process.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "apps/automation/Controls.h"
#include "apps/automation/MarketGame.h"
#include "bench/Allocations.h"
#include "bench/Summary.h"
#include "board/FoodManager2.h"
#include "board/PlatformController.h"
#include "engine/Store.h"
#include "engine/World.h"
#include "state/StoreKeys.h"

namespace {

constexpr int kFramesPerSecond = 60;

class HeadlessMarket {
public:
    HeadlessMarket() {
        // A player past the first game: the guide, which hides the deal button, is over.
        store_.SetInt(keys::kMoney, 100);
        world_ = std::make_unique<engine::World>(engine::Backends{&store_});
        market_.Install(*world_);
        world_->Advance(5.0);  // the board dealt, the first customer come in and waiting
    }

    void Frame() { world_->Step(); }

    // One second of play: the deal at its start, a move a third of the way in. With `dealSeconds`,
    // the deal frame's own time goes there.
    void BusySecond(double* dealSeconds = nullptr) {
        const auto begin = std::chrono::steady_clock::now();
        Tap("button", automation::ControlOf(automation::ControlId::Deal).name);
        if (dealSeconds) *dealSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        for (int i = 1; i < 20; ++i) Frame();
        const auto [from, to] = PickMove();
        Tap("platform", std::to_string(from));
        Tap("platform", std::to_string(to));
        for (int i = 22; i < kFramesPerSecond; ++i) Frame();
    }

private:
    // Presses at the target's screen point for one frame and lets go in the next, as `tap` does.
    void Tap(const std::string& kind, const std::string& argument) {
        std::string error;
        const std::optional<engine::Vec2> point = market_.TargetPoint(*world_, kind, argument, error);
        if (!point) {
            Frame();
            return;
        }
        world_->input.QueuePointer(true, *point);
        Frame();
        world_->input.QueuePointer(false, *point);
    }

    // A move the board accepts if there is one: a run onto an empty shelf or onto its own kind.
    std::pair<int, int> PickMove() {
        std::vector<PlatformController*>& open = open_;  // kept, so that the benchmark itself allocates nothing
        open.clear();
        if (FoodManager2* board = FoodManager2::Instance())
            for (const auto& handle : board->platforms) {
                PlatformController* p = handle.Get();
                if (p && p->platformModel && p->platformModel->ActiveInHierarchy()) open.push_back(p);
            }
        if (open.size() < 2) return {1, 2};
        for (PlatformController* a : open)
            for (PlatformController* b : open)
                if (a != b && !a->IsEmpty() && b->GetAvailablePointCount() > 0 &&
                    (b->IsEmpty() || b->GetTopFoodType() == a->GetTopFoodType()))
                    return {a->platformID, b->platformID};
        return {open[0]->platformID, open[1]->platformID};
    }

    engine::MemoryStore store_;
    automation::MarketGame market_;
    std::unique_ptr<engine::World> world_;
    std::vector<PlatformController*> open_ = std::vector<PlatformController*>(64);
};

struct Figures {
    double idleAllocations = -1.0;
    double busyAllocations = -1.0;
    double idleFrameMicros = 0.0;
    double busyFrameMicros = 0.0;
    double dealFrameMicros = 0.0;
    double busyOverIdle = 0.0;
    double dealOverIdle = 0.0;
    int rounds = 0;
} figures;

double Median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

void BM_HeadlessIdleFrameAllocations(benchmark::State& state) {
    HeadlessMarket market;
    for (int i = 0; i < 2 * kFramesPerSecond; ++i) market.Frame();  // warm
    long long frames = 0;
    long long allocations = 0;
    for (auto _ : state) {
        allocations += bench::AllocationsDuring([&] { market.Frame(); });
        ++frames;
    }
    figures.idleAllocations = static_cast<double>(allocations) / static_cast<double>(frames);
    state.counters["allocations_per_frame"] = figures.idleAllocations;
}
BENCHMARK(BM_HeadlessIdleFrameAllocations)->Unit(benchmark::kMicrosecond);

void BM_HeadlessBusyFrameAllocations(benchmark::State& state) {
    HeadlessMarket market;
    for (int i = 0; i < 3; ++i) market.BusySecond();  // warm
    long long frames = 0;
    long long allocations = 0;
    for (auto _ : state) {
        allocations += bench::AllocationsDuring([&] { market.BusySecond(); });
        frames += kFramesPerSecond;
    }
    figures.busyAllocations = static_cast<double>(allocations) / static_cast<double>(frames);
    state.counters["allocations_per_frame"] = figures.busyAllocations;
}
BENCHMARK(BM_HeadlessBusyFrameAllocations)->Unit(benchmark::kMillisecond)->Iterations(5);

// Round by round, in turns: a second of the idle market, a busy second of the other; the order
// swaps every round so that neither side always runs on a cache the other has just left.
void BM_HeadlessBusyOverIdle(benchmark::State& state) {
    constexpr int kRounds = 21;
    HeadlessMarket idle;
    HeadlessMarket busy;
    for (int i = 0; i < kFramesPerSecond; ++i) idle.Frame();
    for (int i = 0; i < 3; ++i) busy.BusySecond();
    std::vector<double> busyRatios;
    std::vector<double> dealRatios;
    std::vector<double> idleFrames;
    std::vector<double> busyFrames;
    std::vector<double> dealFrames;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            double idleSecond = 0.0;
            double busySecond = 0.0;
            double dealFrame = 0.0;
            const auto runIdle = [&] {
                const auto begin = std::chrono::steady_clock::now();
                for (int i = 0; i < kFramesPerSecond; ++i) idle.Frame();
                idleSecond = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
            };
            const auto runBusy = [&] {
                const auto begin = std::chrono::steady_clock::now();
                busy.BusySecond(&dealFrame);
                busySecond = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
            };
            if (round % 2 == 0) {
                runIdle();
                runBusy();
            } else {
                runBusy();
                runIdle();
            }
            const double idleFrame = idleSecond / kFramesPerSecond;
            const double busyFrame = busySecond / kFramesPerSecond;
            idleFrames.push_back(idleFrame * 1e6);
            busyFrames.push_back(busyFrame * 1e6);
            dealFrames.push_back(dealFrame * 1e6);
            busyRatios.push_back(busyFrame / idleFrame);
            dealRatios.push_back(dealFrame / idleFrame);
        }
    }
    figures.rounds = static_cast<int>(busyRatios.size());
    figures.idleFrameMicros = Median(idleFrames);
    figures.busyFrameMicros = Median(busyFrames);
    figures.dealFrameMicros = Median(dealFrames);
    figures.busyOverIdle = Median(busyRatios);
    figures.dealOverIdle = Median(dealRatios);
    state.counters["idle_frame_us"] = figures.idleFrameMicros;
    state.counters["busy_frame_us"] = figures.busyFrameMicros;
    state.counters["deal_frame_us"] = figures.dealFrameMicros;
    state.counters["busy_over_idle"] = figures.busyOverIdle;
    state.counters["deal_over_idle"] = figures.dealOverIdle;
}
BENCHMARK(BM_HeadlessBusyOverIdle)->Unit(benchmark::kMillisecond)->Iterations(1);

const bool kSummary = bench::AddSummary([] {
    if (figures.idleAllocations < 0.0 && figures.busyAllocations < 0.0 && figures.rounds == 0) return;
    std::printf("\nHeadless market frames (a deal and a move every second when busy)\n");
    if (figures.idleAllocations >= 0.0)
        std::printf("  heap allocations in a warm idle frame: %.2f\n", figures.idleAllocations);
    if (figures.busyAllocations >= 0.0)
        std::printf("  heap allocations in a busy frame:      %.2f (what the game makes for the dealt foods and their\n"
                    "                                         clouds: nodes, components, routines)\n",
                    figures.busyAllocations);
    if (figures.rounds > 0) {
        std::printf("  idle frame %.1f us, busy frame %.1f us, deal frame %.1f us (medians of %d rounds)\n",
                    figures.idleFrameMicros, figures.busyFrameMicros, figures.dealFrameMicros, figures.rounds);
        std::printf("  busy / idle %.2f, deal frame / idle %.2f (median ratios, round by round)\n",
                    figures.busyOverIdle, figures.dealOverIdle);
    }
});

}  // namespace
