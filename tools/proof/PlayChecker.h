#pragma once
// The rules a player's market keeps however it is played, checked between one state line and the
// next: the board holds each food in one place and every shelf's foods as a run from the bottom;
// what is selected is what the shelf shows; foods come only from fills and deals and go only by
// overflow, a basket's surplus and a customer leaving with a full basket; money moves only by a
// purchase's price or a landed coin's value (and at a settle, by what was earned and not landed);
// level, bought shelves and places and the camera tier never go back; and the store, after a
// flush, holds what the market shows. A break is one line that says which rule and how.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "apps/automation/Controls.h"
#include "engine/Store.h"
#include "tools/proof/Snapshot.h"

namespace proof {

// What happened between two snapshots, as far as the rules care.
struct Step {
    enum class Kind {
        Wait,      // time passed, nothing pressed
        Shelf,     // a press that met a shelf (its model or its lock): id is the platform's
        Lock,      // a press that met a customer place's lock: id is the lock's
        Customer,  // a press that met a customer: id is the runner's number
        Button,    // a press taken by a control: control is which
        Nothing,   // a press that met nothing the game answers
        Key,       // a key press
        Restart,   // the scene reloads (the in-game restart or the end panel's)
        Relaunch,  // the game is quit and started again
        Crash,     // the game is killed and started again
        Span,      // several moves at once (the play bot's turn): the food count is not checked
    };
    Kind kind = Kind::Wait;
    int id = 0;
    std::optional<automation::ControlId> control;
    std::string text;  // how the step reads in a break
};

class PlayChecker {
public:
    // prices: a food kind's name and its price.
    explicit PlayChecker(std::map<std::string, int> prices) : prices_(std::move(prices)) {}

    // The first snapshot of a run; nothing is compared with it.
    void Begin(const Snapshot& first);
    // Checks the step from the last snapshot to `after`, which becomes the last.
    std::vector<std::string> Check(const Step& step, const Snapshot& after);
    const Snapshot& Last() const { return last_; }
    // The value of coins still in flight (landed or settled ones no longer count).
    int InFlight() const;

    // The rules one snapshot keeps on its own.
    static std::vector<std::string> CheckBoard(const Snapshot& state);
    // The store as a save file holds it (what the last flush made durable) against the market.
    static std::vector<std::string> CheckStored(const Snapshot& state, const std::map<std::string, engine::StoreValue>& durable);

private:
    int Price(const std::string& kind) const;
    void CheckMoney(const Step& step, const Snapshot& after, std::vector<std::string>& breaks);
    void CheckFoods(const Step& step, const Snapshot& after, std::vector<std::string>& breaks);
    void CheckProgress(const Snapshot& after, std::vector<std::string>& breaks) const;
    // Prices of the purchases stored between the last snapshot and `after`.
    int PricesStored(const Snapshot& after) const;

    struct Payment {
        int id = 0;     // the customer's number
        int value = 0;  // one coin's
        int left = 0;   // coins not landed yet
    };
    std::map<std::string, int> prices_;
    std::vector<Payment> inFlight_;
    Snapshot last_;
    bool basketPending_ = false;  // a customer was pressed with a selection: a hand-over may start
    double fillUntil_ = 0;        // a scene's first fill lands until then
};

}  // namespace proof
