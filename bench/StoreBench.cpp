// A flush of the SQLite store while another program has the file locked, against a flush while
// the file is free: the busy one gives up after a few milliseconds, keeping its changes for the
// next flush, so that it never holds up a frame (16.7 ms at 60 frames a second). Rounds of the two
// alternate in one process; the figures are medians over the rounds.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/Summary.h"
#include "platform/desktop/SqliteStore.h"
#include "state/StoreKeys.h"
#include "support/SqliteHolder.h"

namespace {

struct Figures {
    double busyMs = 0.0;
    double freeMs = 0.0;
    double worstBusyMs = 0.0;
    double ratio = 0.0;
    int rounds = 0;
} figures;

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

void BM_FlushWhileTheFileIsBusy(benchmark::State& state) {
    char folder[] = "/tmp/greengrocer-bench-XXXXXX";
    if (!mkdtemp(folder)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::filesystem::path path = std::filesystem::path(folder) / "store.sqlite";
    engine::Log log;
    log.ClearSinks();
    {
        testsupport::SqliteHolder locker(path);  // before the store is open in this process
        platform::SqliteStore store(path, log);
        store.SetInt(keys::kMoney, 0);
        store.Flush();
        std::vector<double> busy;
        std::vector<double> free;
        std::vector<double> ratios;
        auto timedFlush = [&](int value) {
            store.SetInt(keys::kMoney, value);
            const auto start = std::chrono::steady_clock::now();
            store.Flush();
            return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        };
        int round = 0;
        for (auto _ : state) {
            const double freeMs = timedFlush(++round);
            if (!locker.Take()) {
                state.SkipWithError("the other process could not lock the store");
                break;
            }
            const double busyMs = timedFlush(++round);
            locker.LetGo();
            store.Flush();  // the kept changes reach the file
            free.push_back(freeMs);
            busy.push_back(busyMs);
            ratios.push_back(busyMs / std::max(freeMs, 1e-3));
        }
        figures.rounds = static_cast<int>(busy.size());
        figures.busyMs = Median(busy);
        figures.freeMs = Median(free);
        figures.ratio = Median(ratios);
        figures.worstBusyMs = busy.empty() ? 0.0 : *std::max_element(busy.begin(), busy.end());
        state.counters["busy_ms"] = figures.busyMs;
        state.counters["free_ms"] = figures.freeMs;
        state.counters["busy_over_free"] = figures.ratio;
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}
BENCHMARK(BM_FlushWhileTheFileIsBusy)->Iterations(41)->Unit(benchmark::kMillisecond);

const bool kSummary = bench::AddSummary([] {
    if (figures.rounds == 0) return;
    std::printf("\nA flush that finds the store busy: median %.2f ms (worst %.2f ms) against %.2f ms for a free "
                "file, a median ratio of %.1f over %d alternating rounds; a frame at 60 a second has 16.7 ms\n",
                figures.busyMs, figures.worstBusyMs, figures.freeMs, figures.ratio, figures.rounds);
});

}  // namespace
