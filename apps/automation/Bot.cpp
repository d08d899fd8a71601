#include "apps/automation/Bot.h"

#include "apps/automation/Controls.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>

#include "apps/automation/Json.h"

namespace automation {

namespace {

// How long the game's animations take, as a player learns them.
constexpr double kMovePerFood = 0.1;          // a food's jump from shelf to shelf
constexpr double kHandOver = 0.3;             // a food's jump into a basket...
constexpr double kHandOverPerFood = 0.05;     // ...each one a little after the one before
constexpr double kDealTime = 0.9;             // the deal's foods landing (the button rests 0.75 s)
constexpr double kPurchaseTime = 0.3;         // the lock shrinking; the money is taken at its end
constexpr double kRevealEntrance = 1.5;       // the new-food pop-up growing in, its continue button last
constexpr double kRevealClose = 1.05;         // the pop-up going away; the deal button comes back at its end
constexpr double kIdleWait = 0.25;            // nothing to do: look again in a moment
constexpr double kRetryBlockedLock = 10.0;    // a lock whose tap bought nothing is tried again after this
// Gathering moves in a row without a hand-over or a deal, after which the bot deals instead: the
// moves it likes end by themselves, and this keeps a board that shuffles back and forth from
// holding up the game.
constexpr int kMaxSortMoves = 24;

bool IsError(const std::string& reply) { return reply.rfind("{\"error\"", 0) == 0; }

}  // namespace

// ---- Reading the state ------------------------------------------------------------------------

std::string Bot::Shelf::TopKind() const { return TopFoodKind(slots); }

int Bot::Shelf::Filled() const { return FilledCount(slots); }
int Bot::Shelf::Run() const { return TopRunLength(slots); }

std::string Bot::Shelf::KindUnderRun() const {
    const std::string top = TopKind();
    for (auto it = slots.rbegin(); it != slots.rend(); ++it)
        if (!it->empty() && *it != top) return *it;
    return "";
}

std::string Bot::Customer::TopKind() const { return TopFoodKind(basket); }

int Bot::Customer::Room() const { return static_cast<int>(basket.size()) - FilledCount(basket); }

bool Bot::Read(const std::string& stateLine, View& view) {
    std::string error;
    const auto state = ParseJson(stateLine, error);
    if (!state || state->type != JsonValue::Type::Object || !state->Member("time")) return false;
    view = View{};
    view.time = NumberOr(state->Member("time"), 0);
    view.money = static_cast<long long>(NumberOr(state->Member("money"), 0));
    if (const JsonValue* selected = state->Member("selected"))
        view.selected = static_cast<int>(NumberOr(selected->Member("platform"), 0));
    if (const JsonValue* platforms = state->Member("platforms"))
        for (const JsonValue& p : platforms->items) {
            if (BoolOr(p.Member("locked"), true) || !BoolOr(p.Member("model"), false)) continue;
            Shelf shelf;
            shelf.id = static_cast<int>(NumberOr(p.Member("id"), 0));
            shelf.slots = FoodKinds(p.Member("slots"));
            view.shelves.push_back(std::move(shelf));
        }
    if (const JsonValue* customers = state->Member("customers"))
        for (const JsonValue& c : customers->items) {
            Customer customer;
            customer.id = static_cast<int>(NumberOr(c.Member("id"), 0));
            if (const JsonValue* phase = c.Member("phase")) customer.phase = phase->text;
            customer.tappable = BoolOr(c.Member("tappable"), false);
            customer.basket = FoodKinds(c.Member("basket"));
            view.customers.push_back(std::move(customer));
        }
    if (const JsonValue* locks = state->Member("locks"))
        for (const JsonValue& l : locks->items)
            view.locks.push_back({static_cast<int>(NumberOr(l.Member("id"), 0)),
                                  static_cast<int>(NumberOr(l.Member("cost"), 0)), BoolOr(l.Member("active"), false)});
    // The interface's fields, where the game shows them.
    view.dealShown = BoolOr(JsonPath(*state, {"ui", "dealButton"}), true);
    view.reveal = BoolOr(JsonPath(*state, {"ui", "reveal"}), false);
    const JsonValue* end = JsonPath(*state, {"ui", "panels", "end"});
    view.endPanel = end && end->type != JsonValue::Type::Null;
    return true;
}

// ---- Playing ----------------------------------------------------------------------------------

std::string Bot::Send(const std::string& command) {
    const std::string reply = runner_.Execute(command);
    if (onCommand) onCommand(command, reply);
    return reply;
}

void Bot::Wait(double seconds) {
    char line[32];
    std::snprintf(line, sizeof line, "wait %.3f", seconds);
    Send(line);
}

std::string Bot::Play(double minutes) {
    std::string line = Send("state");
    View view;
    if (!Read(line, view)) return line;
    const double end = view.time + minutes * 60.0;
    while (view.time < end - 1e-9) {
        Turn(view);
        line = Send("state");
        if (!Read(line, view)) break;
    }
    return line;
}

void Bot::Turn(const View& view) {
    if (view.reveal) {
        // The continue button comes with the entrance's last step: it is pressed once it is there.
        Wait(kRevealEntrance);
        Send(TapLine(ControlId::Continue));
        Wait(kRevealClose);
        return;
    }
    if (view.endPanel) {
        Send(TapLine(ControlId::EndRestart));
        Wait(kDealTime);
        return;
    }
    if (view.selected) {  // a selection left over from a move that did not go through
        Send("tap platform:" + std::to_string(view.selected));
        return;
    }
    if (Buy(view) || Serve(view) || Sort(view) || Deal(view)) return;
    Wait(kIdleWait);
}

bool Bot::Buy(const View& view) {
    std::erase_if(blockedLocks_, [&](const auto& blocked) { return view.time >= blocked.second; });
    std::vector<Lock> affordable;
    for (const Lock& lock : view.locks) {
        const bool blocked = std::any_of(blockedLocks_.begin(), blockedLocks_.end(),
                                         [&](const auto& b) { return b.first == lock.id; });
        if (lock.active && lock.cost <= view.money && !blocked) affordable.push_back(lock);
    }
    std::stable_sort(affordable.begin(), affordable.end(), [](const Lock& a, const Lock& b) { return a.cost < b.cost; });
    for (const Lock& lock : affordable) {
        if (IsError(Send("tap lock:" + std::to_string(lock.id)))) continue;  // not on screen
        Wait(kPurchaseTime);
        // A tap that met something else on its way bought nothing: leave that lock for a while.
        View after;
        if (Read(Send("state"), after))
            for (const Lock& now : after.locks)
                if (now.id == lock.id && now.active && after.money == view.money)
                    blockedLocks_.emplace_back(lock.id, after.time + kRetryBlockedLock);
        return true;
    }
    return false;
}

bool Bot::Serve(const View& view) {
    for (const Customer& customer : view.customers) {
        if (customer.phase != "waiting" || !customer.tappable) continue;
        const std::string wanted = customer.TopKind();
        const int room = customer.Room();
        // The biggest run that fits the basket; failing that, the smallest that fills it.
        const Shelf* best = nullptr;
        for (const Shelf& shelf : view.shelves) {
            const int run = shelf.Run();
            if (run == 0 || (!wanted.empty() && shelf.TopKind() != wanted)) continue;
            if (!best) {
                best = &shelf;
                continue;
            }
            const int bestRun = best->Run();
            const bool fits = run <= room;
            const bool bestFits = bestRun <= room;
            if (fits != bestFits ? fits : (fits ? run > bestRun : run < bestRun)) best = &shelf;
        }
        if (!best) continue;
        Send("tap platform:" + std::to_string(best->id));
        Send("tap customer:" + std::to_string(customer.id));
        sortMoves_ = 0;
        Wait(kHandOver + kHandOverPerFood * best->Run());
        return true;
    }
    return false;
}

bool Bot::Sort(const View& view) {
    if (sortMoves_ >= kMaxSortMoves) return false;
    // The kinds that customers standing or walking in have begun to collect.
    std::vector<std::string> wanted;
    for (const Customer& customer : view.customers)
        if (customer.phase == "walking-in" || customer.phase == "turning" || customer.phase == "waiting")
            if (const std::string top = customer.TopKind(); !top.empty()) wanted.push_back(top);
    auto isWanted = [&](const std::string& kind) {
        return !kind.empty() && std::find(wanted.begin(), wanted.end(), kind) != wanted.end();
    };

    // Best first: gathering a wanted kind; uncovering a wanted kind; uncovering it at the cost of
    // foods pushed off the far shelf; gathering any kind. Within a rank, the bigger run made, then
    // the fewer foods moved.
    struct Move {
        const Shelf* from = nullptr;
        const Shelf* to = nullptr;
        int rank = -1;
        int made = 0;
        int moved = 0;
    } best;
    for (const Shelf& from : view.shelves) {
        const int run = from.Run();
        if (run == 0) continue;
        const std::string kind = from.TopKind();
        const bool uncovers = isWanted(from.KindUnderRun());
        for (const Shelf& to : view.shelves) {
            if (&to == &from) continue;
            const bool onto = to.TopKind() == kind;
            if (!onto && to.Filled() > 0) continue;
            const bool overflows = run > to.Free();
            int rank = -1;
            if (onto && !overflows && isWanted(kind))
                rank = 3;
            else if (uncovers && !overflows)
                rank = 2;
            else if (uncovers)
                rank = 1;
            else if (onto && !overflows)
                rank = 0;
            if (rank < 0) continue;
            const Move move{&from, &to, rank, (onto ? to.Run() : 0) + run, run};
            if (move.rank > best.rank || (move.rank == best.rank && (move.made > best.made ||
                                                                     (move.made == best.made && move.moved < best.moved))))
                best = move;
        }
    }
    if (!best.from) return false;
    Send("tap platform:" + std::to_string(best.from->id));
    Send("tap platform:" + std::to_string(best.to->id));
    ++sortMoves_;
    Wait(kMovePerFood * best.moved);
    return true;
}

bool Bot::Deal(const View& view) {
    // Dealing buries what is on the shelves: only for a customer who stands waiting for nothing.
    const bool someoneWaits = std::any_of(view.customers.begin(), view.customers.end(),
                                          [](const Customer& c) { return c.phase == "waiting" && c.tappable; });
    if (!someoneWaits || !view.dealShown) return false;
    if (IsError(Send(TapLine(ControlId::Deal)))) return false;  // resting after the last press, or hidden
    sortMoves_ = 0;
    Wait(kDealTime);
    return true;
}

}  // namespace automation
