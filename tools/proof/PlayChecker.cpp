#include "tools/proof/PlayChecker.h"

#include <algorithm>
#include <functional>
#include <optional>

#include "state/StoreKeys.h"

namespace proof {

namespace {

// A customer's whole payment, in four coins of a quarter each, is 16 times the food's price.
constexpr int kCoinsPerPayment = 4;
constexpr int kPaymentPerPrice = 16;
// The foods the deal button may put on one shelf (at most its free slots), and the most a shelf
// holds.
constexpr int kMostDealt = 9;
constexpr int kMostOnAShelf = 9;
// After a scene starts, its first fill lands within this time.
constexpr double kFillTime = 0.35;

std::string Join(const std::vector<std::string>& kinds) {
    std::string text = "[";
    for (std::size_t i = 0; i < kinds.size(); ++i) text += (i ? "," : "") + (kinds[i].empty() ? std::string("-") : kinds[i]);
    return text + "]";
}

// Whether the filled entries are all at the start, none after a gap.
bool RunFromTheBottom(const std::vector<std::string>& kinds) {
    bool gap = false;
    for (const std::string& k : kinds) {
        if (k.empty())
            gap = true;
        else if (gap)
            return false;
    }
    return true;
}

bool Full(const CustomerView& c) { return !c.basket.empty() && c.Room() == 0; }

std::optional<long long> DurableInt(const std::map<std::string, engine::StoreValue>& durable, const std::string& key) {
    const auto it = durable.find(key);
    if (it == durable.end() || it->second.type != engine::StoreValue::Type::Int) return std::nullopt;
    return it->second.intValue;
}

}  // namespace

int PlayChecker::Price(const std::string& kind) const {
    const auto it = prices_.find(kind);
    return it == prices_.end() ? 0 : it->second;
}

int PlayChecker::InFlight() const {
    int total = 0;
    for (const Payment& p : inFlight_) total += p.value * p.left;
    return total;
}

void PlayChecker::Begin(const Snapshot& first) {
    last_ = first;
    inFlight_.clear();
    basketPending_ = false;
    fillUntil_ = first.time < kFillTime ? kFillTime : 0;  // a scene just started fills its shelves
}

std::vector<std::string> PlayChecker::Check(const Step& step, const Snapshot& after) {
    std::vector<std::string> breaks = CheckBoard(after);
    for (const std::string& line : after.errors) breaks.push_back("an error line: " + line);
    CheckProgress(after, breaks);
    CheckMoney(step, after, breaks);
    CheckFoods(step, after, breaks);
    const bool load = step.kind == Step::Kind::Restart || step.kind == Step::Kind::Relaunch || step.kind == Step::Kind::Crash;
    if (load) fillUntil_ = after.time + kFillTime;
    last_ = after;
    for (std::string& b : breaks) b = step.text + ": " + b;
    return breaks;
}

// ---- One snapshot -----------------------------------------------------------------------------

std::vector<std::string> PlayChecker::CheckBoard(const Snapshot& s) {
    std::vector<std::string> breaks;
    for (const ShelfView& shelf : s.shelves) {
        const std::string name = "shelf " + std::to_string(shelf.id);
        if (!RunFromTheBottom(shelf.slots)) breaks.push_back(name + " has a gap under its foods: " + Join(shelf.slots));
        if (!shelf.model && shelf.Filled() > 0) breaks.push_back(name + " is not bought and holds foods: " + Join(shelf.slots));
    }
    if (s.selectedPlatform != 0) {
        const ShelfView* shelf = s.Shelf(s.selectedPlatform);
        const std::string name = "the selected shelf " + std::to_string(s.selectedPlatform);
        if (!shelf || !shelf->model) {
            breaks.push_back(name + " is not shown");
        } else if (shelf->Filled() == 0) {
            breaks.push_back(name + " is empty");
        } else if (shelf->TopKind() != s.selectedKind || shelf->Run() != s.selectedFoods) {
            breaks.push_back(name + " shows a top run of " + std::to_string(shelf->Run()) + " " + shelf->TopKind() +
                             " and the selection holds " + std::to_string(s.selectedFoods) + " " + s.selectedKind);
        }
    }
    for (const CustomerView& c : s.customers) {
        const std::string name = "customer " + std::to_string(c.id);
        if (!RunFromTheBottom(c.basket)) breaks.push_back(name + "'s basket has a gap: " + Join(c.basket));
        for (const std::string& k : c.basket)
            if (!k.empty() && k != c.TopKind()) {
                breaks.push_back(name + "'s basket mixes kinds: " + Join(c.basket));
                break;
            }
    }
    if (s.coinsFlying < 0 || s.coinsIdle + s.coinsFlying != s.coinsMade)
        breaks.push_back("coins: " + std::to_string(s.coinsFlying) + " flying and " + std::to_string(s.coinsIdle) +
                         " idle of " + std::to_string(s.coinsMade) + " made");
    return breaks;
}

std::vector<std::string> PlayChecker::CheckStored(const Snapshot& s, const std::map<std::string, engine::StoreValue>& durable) {
    std::vector<std::string> breaks;
    // A key the game reads with a default (money, level, the settings) may be absent: it reads as
    // that default. The family keys are written at the first start.
    auto expect = [&](const std::string& key, long long shown, std::optional<long long> absent = std::nullopt) {
        const auto stored = DurableInt(durable, key);
        if (!stored && !absent)
            breaks.push_back("the store has no " + key + " (the market shows " + std::to_string(shown) + ")");
        else if (stored.value_or(absent.value_or(0)) != shown)
            breaks.push_back("the store holds " + key + " " + (stored ? std::to_string(*stored) : std::string("nothing")) +
                             " and the market shows " + std::to_string(shown));
    };
    expect(keys::kMoney, s.money, 0);
    expect(keys::kLevel, s.level, 1);
    expect(keys::kCameraTier, s.cameraTier, 0);
    expect(keys::kSound, s.sound ? 1 : 0, 1);
    expect(keys::kVibration, s.vibration ? 1 : 0, 1);
    for (const ShelfView& shelf : s.shelves) {
        // Bought in memory at the tap; stored with its price when the lock has shrunk away.
        expect(keys::IsLocked(shelf.id), shelf.locked || shelf.lock ? 1 : 0);
        expect(keys::IsOpened(shelf.id), shelf.opened ? 1 : 0);
    }
    // Each bought place is stored with the customer count that goes with it.
    long long places = 0;
    for (const LockView& lock : s.locks)
        if (!lock.forPlatform && DurableInt(durable, keys::CustomerOpened(lock.id)).value_or(0) == 1) ++places;
    const long long count = DurableInt(durable, keys::kCustomerSpawnCount).value_or(-1);
    if (count != places + 1)
        breaks.push_back("the store holds customerSpawnCount " + std::to_string(count) + " with " + std::to_string(places) +
                         " places bought");
    else if (s.customerSpawnCount != count && s.customerSpawnCount != count + 1)
        breaks.push_back("the market counts " + std::to_string(s.customerSpawnCount) + " customers and the store " +
                         std::to_string(count));
    return breaks;
}

// ---- Between two snapshots --------------------------------------------------------------------

void PlayChecker::CheckProgress(const Snapshot& after, std::vector<std::string>& breaks) const {
    if (after.level < last_.level)
        breaks.push_back("the level went back from " + std::to_string(last_.level) + " to " + std::to_string(after.level));
    if (after.cameraTier < last_.cameraTier)
        breaks.push_back("the camera tier went back from " + std::to_string(last_.cameraTier) + " to " +
                         std::to_string(after.cameraTier));
    for (const auto& [key, value] : last_.store) {
        const bool keepsZero = key.rfind(keys::kIsLocked, 0) == 0;
        const bool keepsOne = key.rfind(keys::kIsOpened, 0) == 0 || key.rfind(keys::kCustomerOpened, 0) == 0;
        const long long now = after.Stored(key, -1);
        if ((keepsZero && value == 0 && now != 0) || (keepsOne && value == 1 && now != 1))
            breaks.push_back("the store's " + key + " went back from " + std::to_string(static_cast<long long>(value)) + " to " +
                             std::to_string(now));
    }
    for (const ShelfView& shelf : last_.shelves) {
        const ShelfView* now = after.Shelf(shelf.id);
        if (!shelf.locked && !shelf.lock && (!now || now->locked))
            breaks.push_back("shelf " + std::to_string(shelf.id) + " was bought and is locked again");
    }
}

int PlayChecker::PricesStored(const Snapshot& after) const {
    int total = 0;
    for (const ShelfView& shelf : after.shelves) {
        const std::string key = keys::IsLocked(shelf.id);
        if (last_.Stored(key, -1) == 1 && after.Stored(key, -1) == 0) {
            const LockView* lock = last_.LockFor(shelf.id);
            total += lock ? lock->cost : 0;
        }
    }
    for (const LockView& lock : after.locks) {
        const std::string key = keys::CustomerOpened(lock.id);
        if (!lock.forPlatform && last_.Stored(key, -1) == 0 && after.Stored(key, -1) == 1) total += lock.cost;
    }
    return total;
}

void PlayChecker::CheckMoney(const Step& step, const Snapshot& after, std::vector<std::string>& breaks) {
    const long long delta = after.money - last_.money;
    const int prices = PricesStored(after);
    const std::string change = "money went from " + std::to_string(last_.money) + " to " + std::to_string(after.money);
    if (step.kind == Step::Kind::Crash) {
        // Coins not landed are lost and an unfinished purchase never happened; the rest was stored.
        if (delta != 0) breaks.push_back("a kill: " + change);
        inFlight_.clear();
        return;
    }
    if (step.kind == Step::Kind::Restart || step.kind == Step::Kind::Relaunch) {
        // A settle: every earning not landed comes at once, every purchase under way is paid.
        long long expected = InFlight() - prices;
        std::vector<long long> maybe;  // a basket full in view whose last food may land first
        for (const CustomerView& c : last_.customers) {
            if (c.phase == "served") expected += kPaymentPerPrice * Price(c.TopKind());
            if (c.phase == "waiting" && Full(c)) maybe.push_back(kPaymentPerPrice * Price(c.TopKind()));
        }
        bool explained = false;
        for (std::size_t mask = 0; mask < (std::size_t{1} << std::min<std::size_t>(maybe.size(), 8)) && !explained; ++mask) {
            long long sum = expected;
            for (std::size_t i = 0; i < maybe.size() && i < 8; ++i)
                if (mask & (std::size_t{1} << i)) sum += maybe[i];
            explained = sum == delta;
        }
        if (!explained)
            breaks.push_back("a settle: " + change + ", and " + std::to_string(InFlight()) + " was in flight less " +
                             std::to_string(prices) + " of purchases");
        inFlight_.clear();
        return;
    }

    int paid = 0;
    for (const CustomerView& c : last_.customers) {
        if (c.phase == "leaving") continue;
        const CustomerView* now = after.Customer(c.id);
        const bool pays = now ? now->phase == "leaving" : (c.phase == "served" || Full(c));
        if (!pays) continue;
        const std::string kind = now && !now->TopKind().empty() ? now->TopKind() : c.TopKind();
        inFlight_.push_back({c.id, kPaymentPerPrice / kCoinsPerPayment * Price(kind), kCoinsPerPayment});
        ++paid;
    }
    const int landed = last_.coinsFlying + kCoinsPerPayment * paid - after.coinsFlying;
    const long long target = delta + prices;
    int left = 0;
    for (const Payment& p : inFlight_) left += p.left;
    if (landed < 0 || landed > left) {
        breaks.push_back("coins: " + std::to_string(landed) + " landed of " + std::to_string(left) + " in flight");
        if (target != 0) breaks.push_back(change + " with " + std::to_string(prices) + " of purchases");
        return;
    }
    // Which coins landed: the older payments' first, as far as the money allows.
    std::vector<int> take(inFlight_.size(), 0);
    std::function<bool(std::size_t, int, long long)> assign = [&](std::size_t i, int count, long long value) {
        if (i == inFlight_.size()) return count == 0 && value == 0;
        int rest = 0;
        for (std::size_t j = i; j < inFlight_.size(); ++j) rest += inFlight_[j].left;
        if (count > rest) return false;
        for (int x = std::min(count, inFlight_[i].left); x >= 0; --x) {
            take[i] = x;
            if (assign(i + 1, count - x, value - static_cast<long long>(x) * inFlight_[i].value)) return true;
        }
        take[i] = 0;
        return false;
    };
    if (!assign(0, landed, target)) {
        std::string values;
        for (const Payment& p : inFlight_) values += " " + std::to_string(p.left) + "x" + std::to_string(p.value);
        breaks.push_back(change + ": not " + std::to_string(prices) + " of purchases and " + std::to_string(landed) +
                         " landed coins of" + (values.empty() ? std::string(" none") : values));
        return;
    }
    for (std::size_t i = 0; i < inFlight_.size(); ++i) inFlight_[i].left -= take[i];
    std::erase_if(inFlight_, [](const Payment& p) { return p.left <= 0; });
}

void PlayChecker::CheckFoods(const Step& step, const Snapshot& after, std::vector<std::string>& breaks) {
    const bool pending = basketPending_;
    // A hand-over starts in the frame after the press; a refused command runs no frame.
    if (after.frame != last_.frame) basketPending_ = false;
    switch (step.kind) {
        case Step::Kind::Restart:
        case Step::Kind::Relaunch:
        case Step::Kind::Crash:
        case Step::Kind::Span:
            return;  // the board is dealt anew, or the moves between are not known one by one
        default:
            break;
    }
    // A customer leaves with a full basket once it has paid; its foods go with it.
    int gone = 0;
    for (const CustomerView& c : last_.customers) {
        if (after.Customer(c.id)) continue;
        if (!Full(c))  // a long wait may see it filled, paying and gone
            breaks.push_back("customer " + std::to_string(c.id) + " went away " + c.phase + " with " + Join(c.basket));
        gone += c.Filled();
    }
    if (step.kind == Step::Kind::Customer && last_.selectedPlatform != 0) basketPending_ = true;  // next frame
    if (last_.time < fillUntil_) return;  // the scene's first fill

    const int change = after.Foods() - last_.Foods() + gone;
    const bool deal = step.kind == Step::Kind::Button && step.control == automation::ControlId::Deal;
    int up = 0;
    int down = 0;
    bool exact = true;
    if (step.kind == Step::Kind::Shelf && last_.selectedPlatform != 0 && step.id != last_.selectedPlatform) {
        // A move: a target short of room loses its bottom foods to make room for the run.
        const ShelfView* target = last_.Shelf(step.id);
        if (target && target->model && (target->Filled() == 0 || target->TopKind() == last_.selectedKind))
            down += std::max(0, last_.selectedFoods - target->Free());
    }
    if (pending) {
        // A hand-over: what the basket has no room for flies in and vanishes.
        down += kMostOnAShelf;
        exact = false;
    }
    if (deal) {
        // The deal first clears room for its run under clouds, so a shelf gains at most its room.
        for (const ShelfView& shelf : last_.shelves)
            if (shelf.model) up += std::min(kMostDealt, shelf.Free());
        down += kMostOnAShelf * last_.OpenShelves();
        exact = false;
    }
    const bool fine = exact ? change == -down : (change >= -down && change <= up);
    if (!fine)
        breaks.push_back("the foods went from " + std::to_string(last_.Foods()) + " to " + std::to_string(after.Foods()) +
                         (gone ? " (" + std::to_string(gone) + " left with customers)" : std::string()) +
                         (exact ? ", and only " + std::to_string(down) + " could go" : ", beyond what a deal or hand-over does"));
}

}  // namespace proof
