#pragma once
// The play bot: a small player that plays the market through the runner's protocol, as a person
// at the screen would. Each turn it reads the state the runner prints and makes one move: close a
// pop-up, buy the cheapest lock the money covers, hand a waiting customer the best run of the kind
// on its basket's top, gather runs of one kind onto one shelf, or deal when nothing useful is left;
// then it waits for the move's animation. It never reaches into the game's objects and makes no
// choice from a clock, so the same seed gives the same game.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "apps/automation/Automation.h"

namespace automation {

class Bot {
public:
    explicit Bot(Automation& runner) : runner_(runner) {}

    // Plays until `minutes` more game minutes have passed; returns the final state line.
    std::string Play(double minutes);

    // Sees every command the bot sends and the reply it got ("" for none), when set.
    std::function<void(const std::string& command, const std::string& reply)> onCommand;

    // The board as the bot reads it from one state line.
    struct Shelf {
        int id = 0;
        std::vector<std::string> slots;  // bottom first; "" for an empty slot
        std::string TopKind() const;     // "" when empty
        int Run() const;                 // how many foods of the top kind lie on top, together
        int Filled() const;
        int Free() const { return static_cast<int>(slots.size()) - Filled(); }
        std::string KindUnderRun() const;  // the kind right below the top run, "" when none
    };
    struct Customer {
        int id = 0;
        std::string phase;
        bool tappable = false;
        std::vector<std::string> basket;
        std::string TopKind() const;
        int Room() const;
    };
    struct Lock {
        int id = 0;
        int cost = 0;
        bool active = false;
    };
    struct View {
        double time = 0;
        long long money = 0;
        int selected = 0;  // the selected platform's id, 0 for none
        std::vector<Shelf> shelves;  // the bought ones only
        std::vector<Customer> customers;
        std::vector<Lock> locks;
        bool dealShown = true;
        bool reveal = false;
        bool endPanel = false;
    };
    // Reads a state line; false when it is not one.
    static bool Read(const std::string& stateLine, View& view);

private:
    // One turn: one move and the wait for it.
    void Turn(const View& view);
    bool Buy(const View& view);
    bool Serve(const View& view);
    bool Sort(const View& view);
    bool Deal(const View& view);

    std::string Send(const std::string& command);
    void Wait(double seconds);

    Automation& runner_;
    int sortMoves_ = 0;  // gathering moves since the last hand-over or deal
    std::vector<std::pair<int, double>> blockedLocks_;  // a lock id, and the game time to try it again
};

}  // namespace automation
