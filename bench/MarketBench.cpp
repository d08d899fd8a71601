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

#include "apps/automation/Controls.h"
#include "apps/automation/Automation.h"
#include "apps/automation/Bot.h"
#include "apps/automation/Json.h"
#include "apps/automation/MarketGame.h"
#include "bench/Summary.h"
#include "board/FoodManager2.h"
#include "board/PlatformController.h"
#include "engine/World.h"
#include "state/StoreKeys.h"

namespace {

using automation::JsonValue;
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

// The market with every shelf and every customer place bought: the save of a long game.
std::map<std::string, engine::StoreValue> BoughtOutSave() {
    std::map<std::string, engine::StoreValue> save;
    for (int id = 1; id <= 12; ++id) {
        save[keys::IsLocked(id)] = engine::StoreValue::Int(0);
        save[keys::IsOpened(id)] = engine::StoreValue::Int(1);
    }
    for (int lock = 13; lock <= 15; ++lock) save[keys::CustomerOpened(lock)] = engine::StoreValue::Int(1);
    save[keys::kCustomerSpawnCount] = engine::StoreValue::Int(4);
    save[keys::kCameraTier] = engine::StoreValue::Int(2);
    save[keys::kMoney] = engine::StoreValue::Int(100000);
    save[keys::kSucceedAmountFood] = engine::StoreValue::Float(0.0f);
    save[keys::kCreateFoodIndex] = engine::StoreValue::Int(9);
    return save;
}

// One market world played through the runner, with the game's objects at hand for the set-up.
class BusyMarket {
public:
    BusyMarket() {
        options.echoLog = false;
        options.openStore = [](engine::Log&) { return std::make_unique<engine::MemoryStore>(BoughtOutSave()); };
        session = std::make_unique<automation::Session>(options, market);
        session->Launch();
        runner = std::make_unique<automation::Automation>(*session);
    }
    engine::World& World() { return session->world(); }
    std::string Run(const std::string& line) { return runner->Execute(line); }

    JsonValue State() {
        std::string error;
        auto state = automation::ParseJson(runner->State(false), error);
        return state ? *state : JsonValue{};
    }
    struct Customer {
        int id = 0;
        int place = 0;
        bool waiting = false;  // standing at its place, ready for a run
        int foods = 0;         // in its basket
    };
    std::vector<Customer> Customers() {
        std::vector<Customer> customers;
        const JsonValue state = State();
        if (const JsonValue* list = state.Member("customers"))
            for (const JsonValue& c : list->items) {
                Customer customer;
                customer.id = static_cast<int>(c.Member("id")->number);
                customer.place = static_cast<int>(c.Member("place")->number);
                customer.waiting = c.Member("phase")->text == "waiting" && c.Member("tappable")->boolean;
                for (const JsonValue& food : c.Member("basket")->items)
                    if (food.type == JsonValue::Type::String) ++customer.foods;
                customers.push_back(customer);
            }
        std::sort(customers.begin(), customers.end(), [](const Customer& a, const Customer& b) { return a.place < b.place; });
        return customers;
    }
    int CoinsFlying() {
        const JsonValue state = State();
        const JsonValue* coins = state.Member("coins");
        return coins ? static_cast<int>(coins->Member("flying")->number) : 0;
    }
    // Runs frames until `done` holds, at most `seconds` of game time; whether it came.
    template <typename Done>
    bool RunUntil(Done done, double seconds) {
        for (int frames = 0; frames < static_cast<int>(seconds * 60); ++frames) {
            if (done()) return true;
            World().Step();
        }
        return done();
    }
    bool FourWaiting(int foods) {
        const auto customers = Customers();
        return std::count_if(customers.begin(), customers.end(),
                             [&](const Customer& c) { return c.waiting && c.foods == foods; }) == 4;
    }

    // Every shelf full: shelves 1 to 4 and 5 to 8 hold one run each of apples, bananas, carrots and
    // grapes, so the customer at place p is served from shelves p + 1 and p + 5; 9 to 12 hold four
    // other kinds.
    void FillShelves() {
        FoodManager2* board = FoodManager2::Instance();
        for (const auto& handle : board->platforms) {
            PlatformController* platform = handle.Get();
            const int id = platform->platformID;
            const engine::Template& food = *board->foodPrefabs[static_cast<std::size_t>(id <= 8 ? (id - 1) % 4 : id - 5)];
            for (std::size_t i = 0; i < platform->SlotCount(); ++i) {
                Point* slot = platform->SlotAt(i);
                if (engine::Node* old = slot->currentFood.Get()) {
                    World().tweens.Kill(old->Id());
                    World().DestroyImmediate(old);
                }
                slot->Clear();
                engine::Node& node = World().Instantiate(food, &slot->node());
                node.localPosition = engine::Vec3(0.0f);
                if (auto* controller = node.GetComponent<FoodController>()) {
                    controller->myPoint = slot;
                    controller->myPlatform = platform;
                }
                slot->Put(node);
            }
        }
    }
    // Hands each waiting customer the run of its kind on the given shelf row (1 or 5).
    void HandRuns(int firstShelf) {
        for (const Customer& c : Customers()) {
            if (!c.waiting) continue;
            Run("tap platform:" + std::to_string(firstShelf + c.place));
            Run("tap customer:" + std::to_string(c.id));
            Run("frames 1");  // the hand-over starts in the frame after the tap
        }
    }

    automation::MarketGame market;
    automation::SessionOptions options;
    std::unique_ptr<automation::Session> session;
    std::unique_ptr<automation::Automation> runner;
};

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
    game.Run("wait 0.5");
    game.FillShelves();
    if (!game.RunUntil([&] { return game.FourWaiting(0); }, 5.0)) return fail("four customers never stood waiting");
    game.HandRuns(1);
    if (!game.RunUntil([&] { return game.FourWaiting(9); }, 3.0)) return fail("the first runs never landed");
    game.FillShelves();

    for (auto _ : state) {
        game.HandRuns(5);  // each basket is full: its customer goes to pay
        if (!game.RunUntil([&] { return game.FourWaiting(0); }, 5.0)) return fail("no four newcomers came");
        game.FillShelves();
        game.HandRuns(1);
        game.Run(automation::TapLine(automation::ControlId::Deal));
        const auto customers = game.Customers();
        const int coins = game.CoinsFlying();
        const bool allTaking = std::all_of(customers.begin(), customers.end(),
                                           [](const BusyMarket::Customer& c) { return !c.waiting && c.foods > 0; });
        if (coins == 0 || customers.size() != 4 || !allTaking) return fail("the busy frame was not busy");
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
