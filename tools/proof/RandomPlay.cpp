#include "tools/proof/RandomPlay.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>

#include "apps/automation/Controls.h"
#include "content/Tuning.h"
#include "tools/proof/CheckedGame.h"

namespace proof {

namespace {

// The market's waiting places.
const int kPlaces = content::MarketTuning().PlaceCount();
// The money a game starts with: the guided first game, a little, enough for a few purchases, plenty.
const int kStartMoney[] = {0, 0, 45, 130, 600, 5000, 100000};

class Player {
public:
    explicit Player(std::uint32_t seed) : rng_(seed) {}

    std::string Next(const Snapshot& s) {
        const int r = Range(0, 999);
        char line[64];
        if (r < 280) return "tap platform:" + std::to_string(Range(1, 12));
        if (r < 340) {
            int id = Range(1, 3);
            if (!s.customers.empty()) id = s.customers[static_cast<std::size_t>(Range(0, static_cast<int>(s.customers.size()) - 1))].id;
            return "tap customer:" + std::to_string(id);
        }
        // Now and then where nobody stands: the place one past the last.
        if (r < 370) return "tap place:" + std::to_string(Range(0, kPlaces));
        if (r < 440) {
            if (s.locks.empty()) return "tap lock:1";
            return "tap lock:" + std::to_string(s.locks[static_cast<std::size_t>(Range(0, static_cast<int>(s.locks.size()) - 1))].id);
        }
        if (r < 530) {
            const auto controls = automation::Controls();
            return std::string("tap button:") + controls[static_cast<std::size_t>(Range(0, static_cast<int>(controls.size()) - 1))].name;
        }
        if (r < 600) {
            std::snprintf(line, sizeof line, "tap xy:%d,%d", Range(0, 1079), Range(0, 1919));
            return line;
        }
        if (r < 960) {
            const int kind = Range(0, 19);
            if (kind < 10) return "frames " + std::to_string(Range(1, 6));
            std::snprintf(line, sizeof line, "wait %.2f", kind < 17 ? Range(5, 50) / 100.0 : Range(50, 200) / 100.0);
            return line;
        }
        if (r < 972) return "restart";
        if (r < 984) return "relaunch";
        if (r < 996) return "crash";
        return "key H";
    }
    int Range(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

private:
    std::mt19937 rng_;
};

bool IsTap(const std::string& command) { return command.rfind("tap ", 0) == 0; }

}  // namespace

RandomPlayResult RunRandomPlay(const RandomPlayOptions& options) {
    RandomPlayResult result;
    Player player(options.seed);
    const auto started = std::chrono::steady_clock::now();
    auto outOfTime = [&] {
        if (options.wallSeconds <= 0) return false;
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() >= options.wallSeconds;
    };
    auto record = [&](const std::vector<std::string>& breaks) {
        for (const std::string& b : breaks) {
            ++result.breaks;
            if (result.breakLines.size() < 20) result.breakLines.push_back(b);
        }
    };
    while (result.taps < options.taps && !outOfTime() && result.breaks < options.maxBreaks) {
        const int money = kStartMoney[player.Range(0, static_cast<int>(std::size(kStartMoney)) - 1)];
        const auto seed = static_cast<std::uint32_t>(options.seed * 7919u + static_cast<std::uint32_t>(result.games));
        ++result.games;
        CheckedGame game(options.folder / "random-play.sqlite", seed, money);
        record(game.StartBreaks());
        std::vector<std::string> commands;
        for (int step = 0; step < options.stepsPerGame && result.taps < options.taps; ++step) {
            if ((step & 63) == 0 && outOfTime()) break;
            const std::string command = player.Next(game.Last());
            commands.push_back(command);
            const double before = game.Last().time;
            const auto breaks = game.Run(command);
            ++result.steps;
            if (IsTap(command)) ++result.taps;
            if (command == "restart") ++result.restarts;
            if (command == "relaunch") ++result.relaunches;
            if (command == "crash") ++result.kills;
            const double after = game.Last().time;
            result.gameSeconds += after >= before ? after - before : after;
            if (breaks.empty()) continue;
            if (result.breakScript.empty()) {
                result.breakMoney = money;
                result.breakScript = commands;
                result.breakSeed = seed;
            }
            record(breaks);
            break;  // one break a game: what follows it is no longer a player's market
        }
    }
    return result;
}

std::vector<std::string> ReplayGame(const std::filesystem::path& folder, std::uint32_t seed, int money,
                                    const std::vector<std::string>& commands) {
    CheckedGame game(folder / "replay.sqlite", seed, money);
    if (!game.StartBreaks().empty()) return game.StartBreaks();
    for (const std::string& command : commands) {
        auto breaks = game.Run(command);
        if (!breaks.empty()) return breaks;
    }
    return {};
}

std::vector<std::string> ShrinkGame(const std::filesystem::path& folder, std::uint32_t seed, int money,
                                    std::vector<std::string> commands, const std::string& rule) {
    auto stillBreaks = [&](const std::vector<std::string>& candidate) {
        for (const std::string& b : ReplayGame(folder, seed, money, candidate))
            if (rule.empty() || b.find(rule) != std::string::npos) return true;
        return false;
    };
    // Cut pieces away, large ones first, while the break stays.
    std::size_t pieces = 2;
    while (commands.size() >= 2) {
        const std::size_t size = (commands.size() + pieces - 1) / pieces;
        bool cut = false;
        for (std::size_t start = 0; start < commands.size(); start += size) {
            std::vector<std::string> candidate(commands.begin(), commands.begin() + static_cast<long>(start));
            candidate.insert(candidate.end(), commands.begin() + static_cast<long>(std::min(commands.size(), start + size)),
                             commands.end());
            if (stillBreaks(candidate)) {
                commands = std::move(candidate);
                pieces = std::max<std::size_t>(pieces - 1, 2);
                cut = true;
                break;
            }
        }
        if (cut) continue;
        if (pieces >= commands.size()) break;
        pieces = std::min(commands.size(), pieces * 2);
    }
    return commands;
}

}  // namespace proof
