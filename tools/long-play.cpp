// Long play: the play bot plays the market for a number of game minutes with the market's rules
// checked at every turn, and the process's memory taken at marks of game time.
//
//   gg_long_play [--minutes M] [--mark-minutes K] [--seed N] [--memory-tolerance PERCENT]
//
// With --memory-tolerance, the heap in use and the resident memory at the last mark must lie
// within PERCENT of those at the first (each from the last quiet moment before its mark; see
// tools/proof/LongPlay.h for the C library's cache). Exits 1 on any break.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "tools/proof/LongPlay.h"

namespace {

double Mib(long long bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

std::filesystem::path TemporaryFolder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/greengrocer-long-XXXXXX";
    if (!mkdtemp(pattern.data())) return std::filesystem::temp_directory_path();
    return pattern;
}

}  // namespace

int main(int argc, char** argv) {
    proof::LongPlayOptions options;
    double tolerance = -1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--minutes" && hasValue)
            options.minutes = std::atof(argv[++i]);
        else if (arg == "--mark-minutes" && hasValue)
            options.markMinutes = std::atof(argv[++i]);
        else if (arg == "--seed" && hasValue)
            options.seed = static_cast<std::uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        else if (arg == "--memory-tolerance" && hasValue)
            tolerance = std::atof(argv[++i]);
        else {
            std::fprintf(stderr, "usage: %s [--minutes M] [--mark-minutes K] [--seed N] [--memory-tolerance PERCENT]\n", argv[0]);
            return 2;
        }
    }
    if (options.minutes <= 0 || options.markMinutes <= 0) {
        std::fprintf(stderr, "the minutes must be more than 0\n");
        return 2;
    }
    options.folder = TemporaryFolder();
    const proof::LongPlayResult result = proof::RunLongPlay(options);
    std::error_code ec;
    std::filesystem::remove_all(options.folder, ec);

    std::printf("long play: %.1f game minutes (%.2f game hours), %lld turns, %lld quiet moments\n", result.gameMinutes,
                result.gameMinutes / 60.0, result.turns, result.quietMoments);
    std::printf("at the end: money %lld, level %d, %d shelves and %d customer places bought\n", result.money, result.level,
                result.shelvesBought, result.placesBought);
    std::printf("steady at quiet moments: %d nodes besides foods and customers, %d tweens at the first\n", result.steadyNodes,
                result.steadyTweens);
    for (const proof::MemoryMark& mark : result.marks)
        std::printf("memory at game minute %.0f (quiet at %.1f): resident %.2f MiB, heap in use %.3f MiB; %d nodes, %d foods, %d tweens, %d coins made\n",
                    mark.gameMinutes, mark.takenMinutes, Mib(mark.residentBytes), Mib(mark.heapBytes), mark.nodes, mark.foods,
                    mark.tweens, mark.coinsMade);
    long long breaks = result.breaks;
    for (const std::string& line : result.breakLines) std::printf("break: %s\n", line.c_str());
    if (tolerance >= 0) {
        if (result.marks.size() < 2) {
            std::printf("break: fewer than two memory marks to compare\n");
            ++breaks;
        } else {
            const proof::MemoryMark& first = result.marks.front();
            const proof::MemoryMark& last = result.marks.back();
            auto growth = [](long long from, long long to) {
                return from > 0 ? 100.0 * static_cast<double>(to - from) / static_cast<double>(from) : 0.0;
            };
            const double heap = growth(first.heapBytes, last.heapBytes);
            const double resident = growth(first.residentBytes, last.residentBytes);
            std::printf("memory from minute %.0f to minute %.0f: heap %+.3f %%, resident %+.3f %% (allowed %.2f %%)\n",
                        first.gameMinutes, last.gameMinutes, heap, resident, tolerance);
            if (heap > tolerance || resident > tolerance) {
                std::printf("break: memory grew beyond %.2f %%\n", tolerance);
                ++breaks;
            }
        }
    }
    std::printf("invariant breaks: %lld\n", breaks);
    return breaks == 0 ? 0 : 1;
}
