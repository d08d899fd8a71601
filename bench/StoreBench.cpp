// A flush of the SQLite store while another program has the file locked, against a flush while
// the file is free: the busy one gives up after a few milliseconds, keeping its changes for the
// next flush, so that it never holds up a frame (16.7 ms at 60 frames a second). Rounds of the two
// alternate in one process; the figures are medians over the rounds.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/wait.h>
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

// Another process that takes and drops an exclusive lock on the store when told to.
class Locker {
public:
    explicit Locker(const std::filesystem::path& path) {
        if (pipe(toChild_) != 0 || pipe(fromChild_) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(toChild_[1]);
            close(fromChild_[0]);
            sqlite3* db = nullptr;
            sqlite3_open(path.c_str(), &db);
            char command = 0;
            while (read(toChild_[0], &command, 1) == 1 && command != 'q') {
                const char* sql = command == 'l' ? "BEGIN EXCLUSIVE" : "ROLLBACK";
                const char ok = sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK ? 'y' : 'n';
                (void)!write(fromChild_[1], &ok, 1);
            }
            sqlite3_close(db);
            _exit(0);
        }
        close(toChild_[0]);
        close(fromChild_[1]);
    }
    ~Locker() {
        Tell('q');
        close(toChild_[1]);
        close(fromChild_[0]);
        if (pid_ > 0) waitpid(pid_, nullptr, 0);
    }
    bool Lock() { return Tell('l'); }
    bool Unlock() { return Tell('u'); }

private:
    bool Tell(char command) {
        if (write(toChild_[1], &command, 1) != 1 || command == 'q') return command == 'q';
        char ok = 'n';
        return read(fromChild_[0], &ok, 1) == 1 && ok == 'y';
    }
    int toChild_[2] = {-1, -1};
    int fromChild_[2] = {-1, -1};
    pid_t pid_ = -1;
};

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
        platform::SqliteStore store(path, log);
        store.SetInt(keys::kMoney, 0);
        store.Flush();
        Locker locker(path);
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
            if (!locker.Lock()) {
                state.SkipWithError("the other process could not lock the store");
                break;
            }
            const double busyMs = timedFlush(++round);
            locker.Unlock();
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
