#pragma once
// The bought-out market played through the runner, for the benchmarks that need it busy: all twelve
// shelves and every customer place bought at the widest camera, with the steps that fill the
// shelves, wait for customers and hand them runs.

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "apps/automation/Automation.h"
#include "apps/automation/Controls.h"
#include "apps/automation/Json.h"
#include "apps/automation/MarketGame.h"
#include "board/FoodManager2.h"
#include "board/PlatformController.h"
#include "engine/World.h"
#include "state/StoreKeys.h"

namespace bench {

// The market with every shelf and every customer place bought: the save of a long game.
inline std::map<std::string, engine::StoreValue> BoughtOutSave() {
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
    using JsonValue = automation::JsonValue;

    // The screen is the runner's phone unless the drawing benchmark gives its window's.
    explicit BusyMarket(engine::Vec2 screen = automation::SessionOptions{}.screen) {
        options.echoLog = false;
        options.screen = screen;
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

    // The first four customers stand waiting with a run each in their baskets, the shelves full
    // again; null, or what did not come.
    const char* Prepare() {
        Run("wait 0.5");
        FillShelves();
        if (!RunUntil([&] { return FourWaiting(0); }, 5.0)) return "four customers never stood waiting";
        HandRuns(1);
        if (!RunUntil([&] { return FourWaiting(9); }, 3.0)) return "the first runs never landed";
        FillShelves();
        return nullptr;
    }
    // From a prepared market or one at rest with four customers holding nine foods: their last
    // runs, so that they go to pay; when the next four stand waiting and the coins are in the air,
    // the shelves are filled again, each newcomer gets a run and the deal is pressed. Null once
    // the market is busy so, or what did not come.
    const char* MakeBusy() {
        HandRuns(5);  // each basket is full: its customer goes to pay
        if (!RunUntil([&] { return FourWaiting(0); }, 5.0)) return "no four newcomers came";
        FillShelves();
        HandRuns(1);
        Run(automation::TapLine(automation::ControlId::Deal));
        const auto customers = Customers();
        const bool allTaking =
            std::all_of(customers.begin(), customers.end(), [](const Customer& c) { return !c.waiting && c.foods > 0; });
        if (CoinsFlying() == 0 || customers.size() != 4 || !allTaking) return "the busy frame was not busy";
        return nullptr;
    }

    automation::MarketGame market;
    automation::SessionOptions options;
    std::unique_ptr<automation::Session> session;
    std::unique_ptr<automation::Automation> runner;
};

}  // namespace bench
