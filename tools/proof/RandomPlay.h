#pragma once
// Random play: a careless player taps anything (shelves, locks, customers, places, every control,
// any screen point), waits a random short while so that taps land in the middle of animations,
// and now and then restarts, quits and comes back, or has the game killed. After every step the
// market's rules are checked (tools/proof/PlayChecker.h) from the state line and the store, and,
// where the state cannot show it, from the slots themselves; after a kill, the store file must
// hold what it held at its last flush. Play comes in games: each begins on a fresh store with a
// chosen amount of money. The commands of a game are kept, so a break comes with a script that
// plays it again, and the script can be cut down to the few lines that still break the rule.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace proof {

struct RandomPlayOptions {
    std::uint32_t seed = 1;
    long long taps = 1000;       // stop after this many taps...
    double wallSeconds = 0;      // ...or after this much real time, when not 0
    int stepsPerGame = 2000;     // steps of one game before the next begins on a fresh store
    std::filesystem::path folder;  // where the store files go
    int maxBreaks = 20;          // stop after this many breaks
};

struct RandomPlayResult {
    long long taps = 0;
    long long steps = 0;
    long long games = 0;
    long long restarts = 0;
    long long relaunches = 0;
    long long kills = 0;
    double gameSeconds = 0;
    long long breaks = 0;
    std::vector<std::string> breakLines;  // the first ones
    // The first break's game: its starting money and the commands that led to the break.
    int breakMoney = 0;
    std::uint32_t breakSeed = 0;
    std::vector<std::string> breakScript;
};

RandomPlayResult RunRandomPlay(const RandomPlayOptions& options);

// Plays a game's commands (as RunRandomPlay records them) on a fresh store from `money`, with every
// rule checked after every command; the breaks found.
std::vector<std::string> ReplayGame(const std::filesystem::path& folder, std::uint32_t seed, int money,
                                    const std::vector<std::string>& commands);

// Cuts the commands down to a few that still break a rule whose line contains `rule` (empty: any
// rule), by dropping pieces while the break stays.
std::vector<std::string> ShrinkGame(const std::filesystem::path& folder, std::uint32_t seed, int money,
                                    std::vector<std::string> commands, const std::string& rule);

}  // namespace proof
