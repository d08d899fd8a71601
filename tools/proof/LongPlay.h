#pragma once
// Long play: the play bot plays the real market for hours of game time in this process, on a store
// file, and every state line it reads is checked: no error line; money moves only by prices and
// landed coins; level, bought shelves and places and the camera tier never go back; the board's
// own rules. Whenever the market is quiet (nothing moving but the endless loops, no coin in
// flight, every customer waiting at its place) the engine's sizes must be the steady ones seen at
// earlier quiet moments: the tweens for the same pulsing shelves and panels, the coin pool, and
// the scene's nodes less those of the foods and customers now in it. At every mark of game time
// the process's resident memory and heap in use are given as they were at the last quiet moment
// before it, so that the marks compare markets with nothing in flight.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace proof {

struct LongPlayOptions {
    std::uint32_t seed = 1;
    double minutes = 30;      // game minutes
    double markMinutes = 60;  // game minutes between memory marks
    std::filesystem::path folder;
    int maxBreaks = 20;
};

struct MemoryMark {
    double gameMinutes = 0;   // the mark
    double takenMinutes = 0;  // the quiet moment the figures are from
    int foods = 0;
    long long residentBytes = 0;
    long long heapBytes = 0;  // in use, as the allocator tells it (0 where it cannot)
    int nodes = 0;
    int tweens = 0;
    int coinsMade = 0;
};

struct LongPlayResult {
    double gameMinutes = 0;
    long long turns = 0;  // state lines read
    long long quietMoments = 0;
    long long money = 0;
    int level = 0;
    int shelvesBought = 0;
    int placesBought = 0;
    int steadyNodes = -1;   // the scene's nodes less foods and customers, at quiet moments
    int steadyTweens = -1;  // at the first quiet moment
    std::vector<MemoryMark> marks;
    long long breaks = 0;
    std::vector<std::string> breakLines;
};

LongPlayResult RunLongPlay(const LongPlayOptions& options);

// Resident memory of this process, and heap in use. The C library's per-thread cache of freed
// blocks counts as in use, and fills over an hour or two; run with
// GLIBC_TUNABLES=glibc.malloc.tcache_count=0 to compare the heap alone (tools/long-play does).
long long ResidentBytes();
long long HeapBytes();

}  // namespace proof
