// The play bot's ten game minutes from a fresh store file, as the headless runner plays them, with
// the store committing to its write-ahead log (its own thread waiting for the disk) against the
// rollback journal every flush once waited for the disk with. Rounds of the two alternate in one
// process, each on a store file of its own in a new folder in TMPDIR or /tmp (which must be on a
// disk for the figures to mean anything: in memory a sync costs nothing), after one short game of
// each that pays for what the process makes once. Reported for each: the frames' median, 99th
// percentile and worst time, the longest flush, the bot's game time over wall time (start-up and
// quit included), the disk syncs made on the game's own thread and on others, counted by this
// program standing in for the C library's fsync and fdatasync, and the largest the write-ahead log
// grew on disk (its size after every flush).

#include <benchmark/benchmark.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "apps/automation/Automation.h"
#include "apps/automation/Bot.h"
#include "apps/automation/MarketGame.h"
#include "apps/automation/Session.h"
#include "bench/InTurns.h"
#include "bench/Summary.h"
#include "engine/World.h"
#include "platform/desktop/SqliteStore.h"
#include "support/TempDir.h"

namespace {

// The thread whose syncs are counted, and the counts: its own and every other thread's.
std::atomic<long> countedThread{0};
std::atomic<long> syncsOnCounted{0};
std::atomic<long> syncsElsewhere{0};

int CountedSync(long number, int fd) {
    (syscall(SYS_gettid) == countedThread.load() ? syncsOnCounted : syncsElsewhere).fetch_add(1);
    return static_cast<int>(syscall(number, fd));
}

}  // namespace

// Every sync SQLite makes goes through these, in place of the C library's.
extern "C" int fsync(int fd) { return CountedSync(SYS_fsync, fd); }
extern "C" int fdatasync(int fd) { return CountedSync(SYS_fdatasync, fd); }

namespace {

constexpr double kMinutes = 10.0;
constexpr int kRounds = 5;

// The store as the game uses it, with the time of each flush taken (what of a long frame is the
// store's own) and the size of the log after it.
class TimedStore : public engine::Store {
public:
    TimedStore(std::unique_ptr<engine::Store> store, const std::filesystem::path& path, double& longestFlush,
               std::uintmax_t& largestLog)
        : store_(std::move(store)), log_(path.string() + "-wal"), longest_(longestFlush), largestLog_(largestLog) {}
    bool HasKey(const std::string& key) const override { return store_->HasKey(key); }
    int GetInt(const std::string& key, int fallback) const override { return store_->GetInt(key, fallback); }
    float GetFloat(const std::string& key, float fallback) const override { return store_->GetFloat(key, fallback); }
    void SetInt(const std::string& key, int value) override { store_->SetInt(key, value); }
    void SetFloat(const std::string& key, float value) override { store_->SetFloat(key, value); }
    void DeleteKey(const std::string& key) override { store_->DeleteKey(key); }
    std::map<std::string, engine::StoreValue> Entries() const override { return store_->Entries(); }
    void Flush() override {
        const auto start = std::chrono::steady_clock::now();
        store_->Flush();
        longest_ = std::max(longest_, std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        std::error_code ec;
        const std::uintmax_t size = std::filesystem::file_size(log_, ec);
        if (!ec) largestLog_ = std::max(largestLog_, size);
    }

private:
    std::unique_ptr<engine::Store> store_;
    std::filesystem::path log_;
    double& longest_;
    std::uintmax_t& largestLog_;
};

struct Round {
    std::vector<double> frameMicros;
    double longestFlushMicros = 0.0;
    std::uintmax_t largestLog = 0;  // bytes
    double speed = 0.0;  // game seconds over wall seconds
    long mainSyncs = 0;
    long otherSyncs = 0;
};

// With `realPace`, every frame waits for its sixtieth of a second, as a player's would.
Round PlayOnAFreshStore(bool writeAheadLog, double minutes = kMinutes, bool realPace = false) {
    using Clock = std::chrono::steady_clock;
    Round round;
    const testsupport::TempDir folder;
    const std::filesystem::path path = folder / "store.sqlite";
    automation::MarketGame market;
    automation::SessionOptions options;
    options.echoLog = false;
    options.openStore = [&](engine::Log& log) {
        platform::SqliteStoreOptions storeOptions;
        storeOptions.writeAheadLog = writeAheadLog;
        return std::make_unique<TimedStore>(std::make_unique<platform::SqliteStore>(path, log, storeOptions), path,
                                            round.longestFlushMicros, round.largestLog);
    };
    round.frameMicros.reserve(static_cast<std::size_t>(kMinutes * 60 * 60 + 600));
    countedThread = syscall(SYS_gettid);
    syncsOnCounted = 0;
    syncsElsewhere = 0;
    const auto begin = Clock::now();
    {
        automation::Session session(options, market);
        session.Launch();
        automation::Automation runner(session);
        auto next = Clock::now();
        runner.runFrame = [&] {
            if (realPace) std::this_thread::sleep_until(next += std::chrono::microseconds(16667));
            const auto start = Clock::now();
            session.world().Step();
            round.frameMicros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        };
        automation::Bot(runner).Play(minutes);
        session.Quit();
    }
    const double wall = std::chrono::duration<double>(Clock::now() - begin).count();
    round.speed = static_cast<double>(round.frameMicros.size()) / 60.0 / wall;
    round.mainSyncs = syncsOnCounted;
    round.otherSyncs = syncsElsewhere;
    countedThread = 0;
    return round;
}

struct Side {
    std::vector<double> median, p99, worst, flush, speed, mainSyncs, otherSyncs, largestLog;
    void Add(const Round& r) {
        largestLog.push_back(static_cast<double>(r.largestLog));
        median.push_back(bench::Quantile(r.frameMicros, 0.5));
        p99.push_back(bench::Quantile(r.frameMicros, 0.99));
        worst.push_back(*std::max_element(r.frameMicros.begin(), r.frameMicros.end()));
        flush.push_back(r.longestFlushMicros);
        speed.push_back(r.speed);
        mainSyncs.push_back(static_cast<double>(r.mainSyncs));
        otherSyncs.push_back(static_cast<double>(r.otherSyncs));
    }
};

struct Figures {
    Side log;
    Side journal;
    std::vector<double> p99Ratio, worstRatio, speedRatio;  // journal over log, round by round
} figures;

void BM_BotOnAStoreFileLogAgainstJournal(benchmark::State& state) {
    for (auto _ : state) {
        // The process's first game pays for what is made once (the art, the code paged in).
        PlayOnAFreshStore(true, 1.0);
        PlayOnAFreshStore(false, 1.0);
        for (int round = 0; round < kRounds; ++round) {
            Round log;
            Round journal;
            if (round % 2 == 0) {
                log = PlayOnAFreshStore(true);
                journal = PlayOnAFreshStore(false);
            } else {
                journal = PlayOnAFreshStore(false);
                log = PlayOnAFreshStore(true);
            }
            if (log.frameMicros.empty() || journal.frameMicros.empty()) {
                state.SkipWithError("the bot played no frames");
                return;
            }
            figures.log.Add(log);
            figures.journal.Add(journal);
            figures.p99Ratio.push_back(figures.journal.p99.back() / figures.log.p99.back());
            figures.worstRatio.push_back(figures.journal.worst.back() / figures.log.worst.back());
            figures.speedRatio.push_back(figures.log.speed.back() / figures.journal.speed.back());
        }
    }
    state.counters["log_p99_us"] = bench::Quantile(figures.log.p99, 0.5);
    state.counters["log_worst_us"] = bench::Quantile(figures.log.worst, 0.5);
    state.counters["log_speed"] = bench::Quantile(figures.log.speed, 0.5);
    state.counters["journal_speed"] = bench::Quantile(figures.journal.speed, 0.5);
}
BENCHMARK(BM_BotOnAStoreFileLogAgainstJournal)->Iterations(1)->Unit(benchmark::kSecond);

// The same on the write-ahead log at a player's pace, for GG_BENCH_REAL_MINUTES minutes of wall
// time (not run without it): the log's largest size, the longest flush and the game's own syncs of
// a real session.
const double kRealMinutes = [] {
    const char* minutes = std::getenv("GG_BENCH_REAL_MINUTES");
    return minutes ? std::atof(minutes) : 0.0;
}();
Side realPace;

void BM_BotOnTheLogAtAPlayersPace(benchmark::State& state) {
    for (auto _ : state) realPace.Add(PlayOnAFreshStore(true, kRealMinutes, true));
}
const bool kRealPace = kRealMinutes > 0 && benchmark::RegisterBenchmark("BM_BotOnTheLogAtAPlayersPace", BM_BotOnTheLogAtAPlayersPace)
                                                   ->Iterations(1)
                                                   ->Unit(benchmark::kSecond);

void PrintSide(const char* name, const Side& side, double minutes = kMinutes) {
    auto m = [](const std::vector<double>& v) { return bench::Quantile(v, 0.5); };
    auto most = [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); };
    std::printf("  %-8s frames: median %.1f us, p99 %.0f us, worst %.0f us (of all rounds %.0f us); longest flush %.0f us "
                "(of all rounds %.0f us)\n"
                "           %.0fx game time over wall time; syncs: %.0f on the game's thread (%.1f a game minute), %.0f on "
                "others; the log at most %.0f KB (of all rounds %.0f KB)\n",
                name, m(side.median), m(side.p99), m(side.worst), most(side.worst), m(side.flush), most(side.flush),
                m(side.speed), m(side.mainSyncs), m(side.mainSyncs) / minutes, m(side.otherSyncs),
                m(side.largestLog) / 1024.0, most(side.largestLog) / 1024.0);
}

const bool kSummary = bench::AddSummary([] {
    if (!realPace.median.empty()) {
        std::printf("\nThe play bot's %g minutes at a player's pace from a fresh store file\n", kRealMinutes);
        PrintSide("log", realPace, kRealMinutes);
    }
    if (figures.p99Ratio.empty()) return;
    std::printf("\nThe play bot's %.0f game minutes from a fresh store file, start-up included (medians of %d "
                "alternating rounds)\n",
                kMinutes, static_cast<int>(figures.p99Ratio.size()));
    PrintSide("log", figures.log);
    PrintSide("journal", figures.journal);
    std::printf("  journal over log, round by round: p99 frame %.1fx, worst frame %.1fx; log over journal: speed %.2fx\n",
                bench::Quantile(figures.p99Ratio, 0.5), bench::Quantile(figures.worstRatio, 0.5),
                bench::Quantile(figures.speedRatio, 0.5));
});

}  // namespace
