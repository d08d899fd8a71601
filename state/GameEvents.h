#pragma once
// The moments of play that more than one part of the game cares about, each raised once, where it
// happens, and heard by whoever cares: the sound effects and their pulses, the interface, the
// publisher's analytics. The board, the customers and the level raise them without knowing who
// listens, so a lower folder never calls a higher one, and something new that should happen at a
// moment (a sound, a puff, a report) is one listener, not a call added beside the moment.
//
// Each moment carries one number, which the list below names (0 where it says nothing). Listeners
// hear a moment inside the call that raises it, in the order they began to listen.
//
// The game's events belong to the game manager, which lives for the whole run, across scene
// reloads; a listener that a component of a scene adds goes with that component. Before the game
// manager is made (or in a world without one) a moment is raised to nobody.

#include <array>
#include <cstddef>
#include <functional>

#include "engine/Event.h"

enum class GameEvent {
    Selected,       // a shelf is selected: its platformID
    Refused,        // a move onto a shelf, a hand-over or a purchase is refused
    FoodMoved,      // a food moved between shelves lands in its slot
    FoodInBasket,   // a food handed over lands in the basket
    FoodLost,       // a food the basket had no room for vanishes under a cloud as it lands
    Served,         // a customer's basket is full: it smiles wide and walks to the checkout; what it will pay
    Paid,           // a served customer pays at the checkout: the amount, 16 times the food's price
    MoneyChanged,   // the money has changed: the money now
    Bought,         // a shelf or a customer place is bought at its lock: the price
    TierRose,       // the camera rises a tier: the new tier
    NewFood,        // the food bar filled and one more kind joins the deal: the food index now
    NewFoodShown,   // the new food's pop-up has grown in
    ButtonPressed,  // the deal button or the pop-up's continue button is pressed
    LevelStarted,   // a level is started for the first time (not on a reload or a relaunch): the level
    LevelWon,       // the level is won: the level that was won
    LevelLost,      // the level is lost: the level that was lost
};
inline constexpr std::size_t kGameEventCount = static_cast<std::size_t>(GameEvent::LevelLost) + 1;

class GameEvents {
public:
    using Listener = std::function<void(int value)>;

    // Every listener of `event` hears `value`.
    static void Raise(GameEvent event, int value = 0);
    // `listener` hears `event` for as long as `owner` lives (or, without an owner, as long as the
    // game's events do).
    static void Listen(GameEvent event, const engine::Object& owner, Listener listener);
    static void Listen(GameEvent event, Listener listener);

    // The running game's events: the game manager's; null without one.
    static GameEvents* Running();
    engine::Event<int>& Of(GameEvent event) { return events_[static_cast<std::size_t>(event)]; }

private:
    std::array<engine::Event<int>, kGameEventCount> events_;
};
