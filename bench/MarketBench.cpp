// The market's own cost, without drawing. A busy frame: all twelve shelves bought and full at the
// widest camera, four customers taking runs, coins of four payments in flight and a deal landing,
// against an idle frame of the same market at rest, round by round in one world, alternating; the
// figure is the busy frame as a share of the 16.7 ms a frame has at 60 frames a second. And the
// play bot's ten-minute game, as a multiple of real time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "apps/automation/Automation.h"
#include "apps/automation/Bot.h"
#include "apps/automation/MarketGame.h"
#include "bench/BusyMarket.h"
#include "bench/Summary.h"
#include "engine/World.h"

namespace {

using bench::BusyMarket;
using Clock = std::chrono::steady_clock;

constexpr double kFrameBudgetMs = 1000.0 / 60.0;
constexpr int kTimedFrames = 12;  // 0.2 s: the stretch in which all of the busy load is in flight

struct Figures {
    std::vector<double> busyMs;  // a frame, per round
    std::vector<double> idleMs;
    std::vector<double> ratios;  // busy / idle, per round
    std::vector<int> busyTweens;
    std::vector<int> idleTweens;
    std::vector<int> coinsFlying;
    std::vector<double> botMultiples;  // game time / wall time, per ten-minute game
    std::string problem;
} gFigures;

template <typename T>
double Median(std::vector<T> values) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? static_cast<double>(values[n / 2]) : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

double TimeFrames(engine::World& world) {
    const auto start = Clock::now();
    for (int i = 0; i < kTimedFrames; ++i) world.Step();
    return Seconds(Clock::now() - start) * 1000.0 / kTimedFrames;
}

// Each round: four customers holding nine foods get their last run and go to pay; when the next
// four stand waiting and the coins are in the air, the shelves are filled again, each newcomer
// gets a run and the deal is pressed; 12 frames of that are timed. Then, once all is at rest
// again with full shelves, 12 frames of the idle market are timed.
void BM_BusyMarketFrameAgainstIdle(benchmark::State& state) {
    BusyMarket game;
    auto fail = [&](const char* why) {
        gFigures.problem = why;
        state.SkipWithError(why);
    };
    if (const char* why = game.Prepare()) return fail(why);

    for (auto _ : state) {
        if (const char* why = game.MakeBusy()) return fail(why);
        const int coins = game.CoinsFlying();
        const int busyTweens = game.World().tweens.ActiveTweens();
        const double busy = TimeFrames(game.World());

        if (!game.RunUntil([&] { return game.FourWaiting(9) && game.CoinsFlying() == 0; }, 5.0))
            return fail("the market never came to rest");
        game.Run("wait 1");
        game.FillShelves();
        game.Run("frames 1");
        const int idleTweens = game.World().tweens.ActiveTweens();
        const double idle = TimeFrames(game.World());

        state.SetIterationTime(busy / 1000.0);
        gFigures.busyMs.push_back(busy);
        gFigures.idleMs.push_back(idle);
        gFigures.ratios.push_back(busy / idle);
        gFigures.busyTweens.push_back(busyTweens);
        gFigures.idleTweens.push_back(idleTweens);
        gFigures.coinsFlying.push_back(coins);
    }
    state.counters["idle_us"] = Median(gFigures.idleMs) * 1000.0;
    state.counters["busy_over_idle"] = Median(gFigures.ratios);
    state.counters["share_of_frame_%"] = Median(gFigures.busyMs) / kFrameBudgetMs * 100.0;
}
BENCHMARK(BM_BusyMarketFrameAgainstIdle)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(40);

// The bot's ten-minute game from a fresh start, on a memory store: the game, the protocol and the
// bot, without the disk.
void BM_BotTenMinuteGame(benchmark::State& state) {
    for (auto _ : state) {
        automation::MarketGame market;
        automation::SessionOptions options;
        options.echoLog = false;
        automation::Session session(options, market);
        const auto start = Clock::now();
        session.Launch();
        automation::Automation runner(session);
        automation::Bot bot(runner);
        benchmark::DoNotOptimize(bot.Play(10));
        const double wall = Seconds(Clock::now() - start);
        state.SetIterationTime(wall);
        gFigures.botMultiples.push_back(600.0 / wall);
    }
    state.counters["x_real_time"] = Median(gFigures.botMultiples);
}
BENCHMARK(BM_BotTenMinuteGame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

const bool gSummary = bench::AddSummary([] {
    if (!gFigures.problem.empty()) std::printf("\nBusy market: not measured (%s)\n", gFigures.problem.c_str());
    if (!gFigures.busyMs.empty()) {
        const double busy = Median(gFigures.busyMs);
        std::printf("\nBusy market frame, no drawing: 12 full shelves, 4 customers taking runs, %.0f coins in flight, "
                    "a deal (%.0f tweens; idle %.0f), median of %zu rounds\n",
                    Median(gFigures.coinsFlying), Median(gFigures.busyTweens), Median(gFigures.idleTweens),
                    gFigures.busyMs.size());
        std::printf("  busy  %8.1f us a frame, %.2f %% of the 16.7 ms frame (goal: at most 1 %%)\n", busy * 1000.0,
                    busy / kFrameBudgetMs * 100.0);
        std::printf("  idle  %8.1f us a frame, %.2f %% of the frame\n", Median(gFigures.idleMs) * 1000.0,
                    Median(gFigures.idleMs) / kFrameBudgetMs * 100.0);
        std::printf("  ratio %8.2f (busy / idle, median of the rounds' ratios)\n", Median(gFigures.ratios));
    }
    if (!gFigures.botMultiples.empty())
        std::printf("Bot's ten-minute game: %.0f x real time (goal: at least 1000 x), median of %zu games\n",
                    Median(gFigures.botMultiples), gFigures.botMultiples.size());
});

}  // namespace
