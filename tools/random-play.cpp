// Random play: a careless player's taps, waits, restarts, relaunches and kills, with the market's
// rules checked after every step.
//
//   gg_random_play [--taps N] [--seconds S] [--seed N] [--steps-per-game N] [--shrink] [--script FILE]
//   gg_random_play --replay FILE
//
// Stops after N taps or S seconds of real time, whichever comes first. The first break's game is
// written to FILE (default: random-play-break.txt in the current folder) as "# money M seed S" and
// its commands, cut down to the few that still break the rule with --shrink. --replay plays such a
// file with the same checks. Exits 1 on any break.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/proof/RandomPlay.h"

namespace {

std::filesystem::path TemporaryFolder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/greengrocer-random-XXXXXX";
    if (!mkdtemp(pattern.data())) return std::filesystem::temp_directory_path();
    return pattern;
}

int Replay(const std::filesystem::path& folder, const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return 2;
    }
    int money = 0;
    unsigned long seed = 1;
    std::vector<std::string> commands;
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("# money ", 0) == 0) {
            std::sscanf(line.c_str(), "# money %d seed %lu", &money, &seed);
            continue;
        }
        if (line.empty() || line[0] == '#') continue;
        commands.push_back(line);
    }
    const auto breaks = proof::ReplayGame(folder, static_cast<std::uint32_t>(seed), money, commands);
    for (const std::string& b : breaks) std::printf("break: %s\n", b.c_str());
    std::printf("replayed %zu commands; invariant breaks: %zu\n", commands.size(), breaks.size());
    return breaks.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    proof::RandomPlayOptions options;
    bool shrink = false;
    std::string script = "random-play-break.txt";
    std::string replay;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--taps" && hasValue)
            options.taps = std::atoll(argv[++i]);
        else if (arg == "--seconds" && hasValue)
            options.wallSeconds = std::atof(argv[++i]);
        else if (arg == "--seed" && hasValue)
            options.seed = static_cast<std::uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        else if (arg == "--steps-per-game" && hasValue)
            options.stepsPerGame = std::atoi(argv[++i]);
        else if (arg == "--script" && hasValue)
            script = argv[++i];
        else if (arg == "--replay" && hasValue)
            replay = argv[++i];
        else if (arg == "--shrink")
            shrink = true;
        else {
            std::fprintf(stderr,
                         "usage: %s [--taps N] [--seconds S] [--seed N] [--steps-per-game N] [--shrink] [--script FILE]\n"
                         "       %s --replay FILE\n",
                         argv[0], argv[0]);
            return 2;
        }
    }
    const std::filesystem::path folder = TemporaryFolder();
    options.folder = folder;
    int status = 0;
    if (!replay.empty()) {
        status = Replay(folder, replay);
    } else {
        const proof::RandomPlayResult result = proof::RunRandomPlay(options);
        std::printf("random play: %lld taps in %lld steps over %lld games, %.1f game minutes; %lld restarts, %lld relaunches, %lld kills\n",
                    result.taps, result.steps, result.games, result.gameSeconds / 60.0, result.restarts, result.relaunches,
                    result.kills);
        for (const std::string& b : result.breakLines) std::printf("break: %s\n", b.c_str());
        std::printf("invariant breaks: %lld\n", result.breaks);
        if (!result.breakScript.empty()) {
            std::vector<std::string> commands = result.breakScript;
            if (shrink) {
                const std::string& first = result.breakLines.front();
                // The rule, without the command and the numbers that the cut changes.
                std::string rule = first.substr(first.find(": ") + 2);
                rule = rule.substr(0, rule.find_first_of("0123456789"));
                commands = proof::ShrinkGame(folder, result.breakSeed, result.breakMoney, commands, rule);
            }
            std::ofstream out(script);
            out << "# money " << result.breakMoney << " seed " << result.breakSeed << "\n";
            out << "# " << result.breakLines.front() << "\n";
            for (const std::string& c : commands) out << c << "\n";
            std::printf("the game of the first break, %zu commands: %s\n", commands.size(), script.c_str());
        }
        status = result.breaks == 0 ? 0 : 1;
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return status;
}
