#include "tools/proof/CheckedGame.h"

#include <set>
#include <sstream>

#include "board/Basket.h"
#include "board/FoodController.h"
#include "board/FoodManager2.h"
#include "board/PlatformController.h"
#include "content/FoodKinds.h"
#include "content/Tuning.h"
#include "customers/LockController.h"
#include "engine/World.h"
#include "platform/desktop/SqliteStore.h"
#include "state/StoreKeys.h"

namespace proof {

namespace {

engine::Log& QuietLog() {
    static engine::Log log = [] {
        engine::Log l;
        l.ClearSinks();
        return l;
    }();
    return log;
}

automation::SessionOptions OptionsFor(const std::filesystem::path& storeFile, std::uint32_t seed) {
    automation::SessionOptions options;
    options.seed = seed;
    options.echoLog = false;
    options.openStore = [storeFile](engine::Log& log) -> std::unique_ptr<engine::Store> {
        return std::make_unique<platform::SqliteStore>(storeFile, log);
    };
    return options;
}

std::string Describe(const std::map<std::string, engine::StoreValue>& values) {
    std::ostringstream out;
    for (const auto& [key, value] : values) {
        out << ' ' << key << '=';
        if (value.type == engine::StoreValue::Type::Int)
            out << value.intValue;
        else
            out << value.floatValue;
    }
    return out.str();
}

}  // namespace

CheckedGame::CheckedGame(std::filesystem::path storeFile, std::uint32_t seed, int money)
    : storeFile_(std::move(storeFile)),
      session_ptr_([&] {
          std::error_code ec;
          std::filesystem::remove(storeFile_, ec);
          {
              platform::SqliteStore fresh(storeFile_, QuietLog());
              fresh.SetInt(keys::kMoney, money);
              fresh.Flush();
          }
          return std::make_unique<automation::Session>(OptionsFor(storeFile_, seed), market_);
      }()),
      session_(*session_ptr_),
      runner_(session_),
      checker_(Prices()) {
    session_.Launch();
    const Snapshot first = Read(startBreaks_);
    for (std::string& b : startBreaks_) b = "the first start: " + b;
    checker_.Begin(first);
    auto board = PlayChecker::CheckBoard(first);
    startBreaks_.insert(startBreaks_.end(), board.begin(), board.end());
    CheckFlushes(first, startBreaks_, true);
}

CheckedGame::~CheckedGame() {
    session_ptr_.reset();
    std::error_code ec;
    std::filesystem::remove(storeFile_, ec);
}

std::map<std::string, int> CheckedGame::Prices() {
    std::map<std::string, int> prices;
    for (const FoodTypes kind : content::MarketTuning().foods) prices[FoodTypeName(kind)] = content::FoodKindOf(kind).price;
    return prices;
}

Snapshot CheckedGame::Read(std::vector<std::string>& breaks) {
    Snapshot s;
    std::string error;
    if (!ReadSnapshot(runner_.Execute("state"), s, error)) breaks.push_back("the state does not read: " + error);
    return s;
}

void CheckedGame::CheckFlushes(const Snapshot& state, std::vector<std::string>& breaks, bool launched) {
    const auto* store = dynamic_cast<const engine::MemoryStore*>(&session_.store());
    if (!store) return;
    if (!launched && store == flushedStore_ && store->FlushCount() == flushCount_) return;
    flushedStore_ = store;
    flushCount_ = store->FlushCount();
    for (const std::string& b : PlayChecker::CheckStored(state, store->Durable())) breaks.push_back("after a flush, " + b);
}

std::vector<std::string> CheckedGame::CheckStoredNow(const Snapshot& state, const std::string& text) {
    std::vector<std::string> breaks;
    CheckFlushes(state, breaks, false);
    for (std::string& b : breaks) b = text + ": " + b;
    return breaks;
}

std::vector<std::string> CheckedGame::CheckSlots(engine::World& /*world*/) {
    std::vector<std::string> breaks;
    FoodManager2* board = FoodManager2::Instance();
    if (!board) return breaks;
    std::set<const engine::Node*> seen;
    for (const auto& handle : board->platforms) {
        const PlatformController* platform = handle.Get();
        if (!platform) continue;
        for (std::size_t i = 0; i < platform->SlotCount(); ++i) {
            const Point* slot = platform->SlotAt(i);
            if (!slot) continue;
            const std::string name = "shelf " + std::to_string(platform->platformID) + " slot " + std::to_string(i);
            int foods = 0;
            for (std::size_t c = 0; c < slot->node().ChildCount(); ++c) {
                const engine::Node* child = slot->node().Child(c);
                if (!child->IsDestroyed() && child->GetComponent<FoodController>()) ++foods;
            }
            if (foods > 1) breaks.push_back(name + " holds " + std::to_string(foods) + " foods");
            const engine::Node* food = slot->currentFood.Get();
            if (slot->hasFood != (food != nullptr)) breaks.push_back(name + (slot->hasFood ? " is marked full with no food" : " has a food and is marked free"));
            if (food && food->Parent() != &slot->node()) breaks.push_back(name + "'s food hangs elsewhere");
            if (food && !seen.insert(food).second) breaks.push_back(name + "'s food is in another slot too");
        }
    }
    return breaks;
}

Step CheckedGame::Classify(const std::string& command) {
    Step step;
    step.text = command;
    std::istringstream in(command);
    std::string verb;
    std::string target;
    in >> verb >> target;
    if (verb == "restart") step.kind = Step::Kind::Restart;
    if (verb == "relaunch") step.kind = Step::Kind::Relaunch;
    if (verb == "crash") step.kind = Step::Kind::Crash;
    if (verb == "key") step.kind = Step::Kind::Key;
    if (verb != "tap" || !session_.Running()) return step;

    engine::World& world = session_.world();
    const auto colon = target.find(':');
    if (colon == std::string::npos) return step;
    const std::string kind = target.substr(0, colon);
    const std::string argument = target.substr(colon + 1);
    std::optional<engine::Vec2> point;
    if (kind == "xy") {
        const auto comma = argument.find(',');
        if (comma == std::string::npos) return step;
        point = engine::Vec2(std::stof(argument.substr(0, comma)), std::stof(argument.substr(comma + 1)));
    } else {
        std::string error;
        point = market_.TargetPoint(world, kind, argument, error);
    }
    if (!point || point->x < 0 || point->y < 0 || point->x >= world.screenSize.x || point->y >= world.screenSize.y)
        return step;  // refused: nothing is pressed and no frame runs
    step.kind = Step::Kind::Nothing;
    if (engine::Button* button = world.ui.ButtonAt(*point); button && world.ui.IsPressable(*button)) {
        step.kind = Step::Kind::Button;
        if (const automation::Control* control = automation::MarketGame::ControlOfButton(world, button)) step.control = control->id;
        if (step.control == automation::ControlId::Restart || step.control == automation::ControlId::EndRestart)
            step.kind = Step::Kind::Restart;
        return step;
    }
    engine::Camera* camera = world.MainCamera();
    const auto hit = camera ? world.physics.Raycast(camera->ScreenPointToRay(*point)) : std::nullopt;
    if (!hit) return step;
    engine::Node* node = hit->node;
    if (node->GetComponent<Basket>()) {
        step.kind = Step::Kind::Customer;
    } else if (auto* platform = node->Parent() ? node->Parent()->GetComponent<PlatformController>() : nullptr) {
        step.kind = Step::Kind::Shelf;
        step.id = platform->platformID;
    } else if (auto* lock = node->GetComponent<LockController>()) {
        step.kind = Step::Kind::Lock;
        step.id = lock->lockID;
    }
    return step;
}

std::vector<std::string> CheckedGame::Run(const std::string& command) {
    const Step step = Classify(command);
    std::vector<std::string> breaks;
    const bool launches = step.kind == Step::Kind::Relaunch || step.kind == Step::Kind::Crash;
    if (step.kind == Step::Kind::Crash) {
        // As the runner's crash, with a look at the file in between.
        const auto* store = dynamic_cast<const engine::MemoryStore*>(&session_.store());
        const auto durable = store ? store->Durable() : std::map<std::string, engine::StoreValue>{};
        session_.Kill();
        {
            platform::SqliteStore reopened(storeFile_, QuietLog());
            if (store && reopened.Entries() != durable)
                breaks.push_back(command + ": the store file holds" + Describe(reopened.Entries()) + " and its last flush made" +
                                 Describe(durable));
        }
        session_.Launch();
    } else {
        const std::string reply = runner_.Execute(command);
        (void)reply;  // a refused command changes nothing, and the checks see that
    }
    std::vector<std::string> read;
    const Snapshot after = Read(read);
    for (std::string& b : read) breaks.push_back(command + ": " + b);
    if (!read.empty()) return breaks;
    auto found = checker_.Check(step, after);
    breaks.insert(breaks.end(), found.begin(), found.end());
    for (const std::string& b : CheckSlots(session_.world())) breaks.push_back(command + ": " + b);
    std::vector<std::string> stored;
    CheckFlushes(after, stored, launches);
    for (std::string& b : stored) breaks.push_back(command + ": " + b);
    return breaks;
}

}  // namespace proof
