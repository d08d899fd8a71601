#pragma once
// The real market played through the runner's commands on a store file, with the market's rules
// checked after every command: the state line against the one before (PlayChecker), the slots
// themselves (a slot's children, which the state cannot show), the store file after every flush,
// and after a kill, the reopened file against what the last flush made durable.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "apps/automation/Automation.h"
#include "apps/automation/MarketGame.h"
#include "apps/automation/Session.h"
#include "tools/proof/PlayChecker.h"

namespace proof {

class CheckedGame {
public:
    // Starts a game on a fresh store file at `storeFile` that holds `money`.
    CheckedGame(std::filesystem::path storeFile, std::uint32_t seed, int money);
    ~CheckedGame();
    CheckedGame(const CheckedGame&) = delete;
    CheckedGame& operator=(const CheckedGame&) = delete;

    // Runs one command of the protocol (crash included) and checks the market; the breaks found.
    std::vector<std::string> Run(const std::string& command);

    const Snapshot& Last() const { return checker_.Last(); }
    // What the press of a tap command meets, before it is made.
    Step Classify(const std::string& command);
    engine::World& World() { return session_.world(); }
    // The runner, for a player of its own (the play bot).
    automation::Automation& Runner() { return runner_; }
    // The store's durable values against `state`, when a flush has come since the last look.
    std::vector<std::string> CheckStoredNow(const Snapshot& state, const std::string& text);
    // Breaks of the first snapshot.
    const std::vector<std::string>& StartBreaks() const { return startBreaks_; }

    // The food kinds' prices, from the market's tuning.
    static std::map<std::string, int> Prices();
    // What the state cannot show: no slot holds two foods, each slot's food is its child, and no
    // food is in two slots.
    static std::vector<std::string> CheckSlots(engine::World& world);

private:
    Snapshot Read(std::vector<std::string>& breaks);
    void CheckFlushes(const Snapshot& state, std::vector<std::string>& breaks, bool launched);

    std::filesystem::path storeFile_;
    automation::MarketGame market_;
    std::unique_ptr<automation::Session> session_ptr_;
    automation::Session& session_;
    automation::Automation runner_;
    PlayChecker checker_;
    const engine::Store* flushedStore_ = nullptr;
    int flushCount_ = -1;
    std::vector<std::string> startBreaks_;
};

}  // namespace proof
