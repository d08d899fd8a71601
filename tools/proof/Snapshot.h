#pragma once
// One state line of the runner, read into plain fields: what a player sees of the market (shelves,
// selection, customers and their baskets, locks, money, the settings) and what a save file holds
// (the store), plus the engine's counts. The checks of long and random play compare snapshots.

#include <map>
#include <string>
#include <vector>

namespace proof {

struct ShelfView {
    int id = 0;
    bool locked = false;
    bool opened = false;
    bool model = false;  // the shelf is shown (bought)
    bool lock = false;   // its lock is shown: for sale, or shrinking after a purchase
    std::vector<std::string> slots;  // bottom first; "" for an empty slot
    bool pulse = false;

    int Filled() const;
    int Free() const { return static_cast<int>(slots.size()) - Filled(); }
    std::string TopKind() const;  // "" when empty
    int Run() const;              // foods of the top kind on top, together
};

struct CustomerView {
    int id = 0;
    int place = -1;
    std::string phase;
    bool tappable = false;
    std::vector<std::string> basket;

    int Filled() const;
    int Room() const { return static_cast<int>(basket.size()) - Filled(); }
    std::string TopKind() const;
};

struct LockView {
    int id = 0;
    bool forPlatform = false;
    int platform = 0;
    int cost = 0;
    bool active = false;
};

struct Snapshot {
    long long frame = 0;
    double time = 0;
    long long money = 0;
    int level = 0;
    int cameraTier = 0;
    int customerSpawnCount = 0;
    int selectedPlatform = 0;  // 0: nothing selected
    std::string selectedKind;
    int selectedFoods = 0;
    std::vector<ShelfView> shelves;
    std::vector<CustomerView> customers;
    std::vector<LockView> locks;
    int coinsFlying = 0;
    int coinsIdle = 0;
    int coinsMade = 0;
    int tweens = 0;
    int sequences = 0;
    int endless = 0;
    int ending = 0;  // tweens that end by themselves
    int nodes = 0;
    int components = 0;
    bool sound = true;
    bool vibration = true;
    bool reveal = false;
    bool endPanel = false;
    bool tutorial = false;
    int guideTexts = 0;  // texts and hands of the guided first game now shown
    bool dealButton = false;
    std::map<std::string, double> store;  // the store's values now, unflushed writes included
    std::vector<std::string> errors;      // error log lines among the events

    const ShelfView* Shelf(int id) const;
    const CustomerView* Customer(int id) const;
    const LockView* LockFor(int platform) const;  // the lock on a shelf
    const LockView* Lock(int id) const;
    // Foods on the shelves and in the baskets.
    int Foods() const;
    int OpenShelves() const;
    // A stored int, or `fallback` when the key is absent.
    long long Stored(const std::string& key, long long fallback) const;
};

// Reads a state line; false (and why) when it is not one.
bool ReadSnapshot(const std::string& line, Snapshot& out, std::string& error);

}  // namespace proof
