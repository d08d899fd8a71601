#include "tools/proof/LongPlay.h"

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <optional>

#include "apps/automation/Bot.h"
#include "board/FoodManager2.h"
#include "board/PlatformController.h"
#include "customers/CustomerController.h"
#include "customers/CustomerMove.h"
#include "engine/World.h"
#include "state/StoreKeys.h"
#include "tools/proof/CheckedGame.h"

#if defined(__SANITIZE_ADDRESS__)
// From the address sanitizer's runtime (its header is not always installed).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace proof {

namespace {

int Subtree(const engine::Node& node) {
    if (node.IsDestroyed()) return 0;
    int count = 1;
    for (std::size_t i = 0; i < node.ChildCount(); ++i) count += Subtree(*node.Child(i));
    return count;
}

// The scene's nodes less those of the foods on the shelves and of the customers (with their
// baskets): what must not change while the market plays.
int SteadyNodes(engine::World& world) {
    int nodes = world.scene.NodeCount();
    if (FoodManager2* board = FoodManager2::Instance())
        for (const auto& handle : board->platforms)
            if (const PlatformController* platform = handle.Get())
                for (std::size_t i = 0; i < platform->SlotCount(); ++i)
                    if (const Point* slot = platform->SlotAt(i))
                        if (const engine::Node* food = slot->currentFood.Get()) nodes -= Subtree(*food);
    if (CustomerController* spawner = CustomerController::Instance()) {
        const engine::Node& holder = spawner->node();
        for (std::size_t i = 0; i < holder.ChildCount(); ++i)
            if (holder.Child(i)->GetComponent<CustomerMove>()) nodes -= Subtree(*holder.Child(i));
    }
    return nodes;
}

bool Quiet(const Snapshot& s) {
    if (s.ending != 0 || s.coinsFlying != 0 || s.reveal || s.customers.empty()) return false;
    if (static_cast<int>(s.customers.size()) != s.customerSpawnCount) return false;
    return std::all_of(s.customers.begin(), s.customers.end(), [](const CustomerView& c) { return c.phase == "waiting"; });
}

}  // namespace

long long ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    long long size = 0;
    long long resident = 0;
    if (!(statm >> size >> resident)) return 0;
    return resident * sysconf(_SC_PAGESIZE);
}

long long HeapBytes() {
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizers' allocator keeps its own books; the C library's see none of it.
    return static_cast<long long>(__sanitizer_get_current_allocated_bytes());
#else
    const struct mallinfo2 info = mallinfo2();
    return static_cast<long long>(info.uordblks + info.hblkhd);
#endif
}

LongPlayResult RunLongPlay(const LongPlayOptions& options) {
    LongPlayResult result;
    const std::filesystem::path storeFile = options.folder / "long-play.sqlite";
    CheckedGame game(storeFile, options.seed, 0);
    auto record = [&](const std::vector<std::string>& breaks) {
        for (const std::string& b : breaks) {
            ++result.breaks;
            if (result.breakLines.size() < 20) result.breakLines.push_back(b);
        }
    };
    record(game.StartBreaks());

    PlayChecker checker(CheckedGame::Prices());
    checker.Begin(game.Last());
    const int firstPool = game.Last().coinsMade;
    std::map<std::string, int> tweensAtQuiet;  // by the pulsing shelves and panels shown
    std::map<int, int> nodesAtQuiet;           // by the coins made
    const double markSeconds = options.markMinutes * 60.0;
    double nextMark = markSeconds;
    const double start = game.Last().time;
    std::optional<MemoryMark> quiet;  // the figures at the last quiet moment since the last mark

    automation::Automation& runner = game.Runner();
    automation::Bot bot(runner);
    bot.onCommand = [&](const std::string& command, const std::string& reply) {
        if (command != "state" || result.breaks >= options.maxBreaks) return;
        Snapshot s;
        std::string error;
        if (!ReadSnapshot(reply, s, error)) {
            record({"the state does not read: " + error});
            return;
        }
        ++result.turns;
        Step span;
        span.kind = Step::Kind::Span;
        span.text = "at " + std::to_string(s.time) + " s";
        record(checker.Check(span, s));
        for (const std::string& b : CheckedGame::CheckSlots(game.World())) record({span.text + ": " + b});
        record(game.CheckStoredNow(s, span.text));
        if (Quiet(s)) {
            ++result.quietMoments;
            int pulsing = 0;
            for (const ShelfView& shelf : s.shelves) pulsing += shelf.pulse ? 1 : 0;
            const std::string key = std::to_string(pulsing) + " shelves pulsing, " + std::to_string(s.guideTexts) +
                                    " guide texts and hands" + (s.tutorial ? ", the tutorial panel" : "") +
                                    (s.endPanel ? ", the end panel" : "");
            const int tweens = s.tweens + s.sequences;
            if (result.steadyTweens < 0) result.steadyTweens = tweens;
            const auto [at, fresh] = tweensAtQuiet.emplace(key, tweens);
            if (!fresh && at->second != tweens)
                record({span.text + ": a quiet market holds " + std::to_string(tweens) + " tweens, and " +
                        std::to_string(at->second) + " before with " + key});
            const int steady = SteadyNodes(game.World());
            const auto [seen, first] = nodesAtQuiet.emplace(s.coinsMade, steady);
            if (!first && seen->second != steady)
                record({span.text + ": a quiet market holds " + std::to_string(steady) + " nodes besides foods and customers, and " +
                        std::to_string(seen->second) + " before"});
            result.steadyNodes = steady;
            // The pool makes coins only for payments in flight together; a few customers pay at once.
            const int bound = std::max(firstPool, 4 * (1 + static_cast<int>(s.locks.size())));
            if (s.coinsMade > bound)
                record({span.text + ": the coin pool has made " + std::to_string(s.coinsMade) + " coins"});
        }
        const double minutes = (s.time - start) / 60.0;
        if (Quiet(s)) quiet = {0, minutes, s.Foods(), ResidentBytes(), HeapBytes(), s.nodes, s.tweens, s.coinsMade};
        if (s.time - start >= nextMark - 1e-6) {
            // A market with nothing quiet since the last mark is taken as it is.
            if (!quiet) quiet = {0, minutes, s.Foods(), ResidentBytes(), HeapBytes(), s.nodes, s.tweens, s.coinsMade};
            quiet->gameMinutes = nextMark / 60.0;
            result.marks.push_back(*quiet);
            quiet.reset();
            nextMark += markSeconds;
        }
    };
    const std::string last = bot.Play(options.minutes);
    if (quiet && nextMark <= options.minutes * 60.0 + 1e-6) {  // the last mark, when play ended just before it
        quiet->gameMinutes = nextMark / 60.0;
        result.marks.push_back(*quiet);
    }
    Snapshot end;
    std::string error;
    if (ReadSnapshot(last, end, error)) {
        result.gameMinutes = (end.time - start) / 60.0;
        result.money = end.money;
        result.level = end.level;
        for (const ShelfView& shelf : end.shelves) result.shelvesBought += shelf.locked ? 0 : 1;
        for (const LockView& lock : end.locks)
            if (!lock.forPlatform && end.Stored(keys::CustomerOpened(lock.id), 0) == 1) ++result.placesBought;
    }
    return result;
}

}  // namespace proof
