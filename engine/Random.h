#pragma once
// The game's one source of randomness: uniform integers over an inclusive range, from a seedable
// Mersenne Twister. The mapping from raw draws to the range is our own (rejection sampling), so the
// same seed gives the same numbers with every standard library, desktop and web alike.

#include <cstdint>
#include <random>

namespace engine {

class Random {
public:
    explicit Random(std::uint32_t seed = 1) : engine_(seed), seed_(seed) {}

    void Seed(std::uint32_t seed) {
        engine_.seed(seed);
        seed_ = seed;
    }
    std::uint32_t GetSeed() const { return seed_; }

    // A uniform integer in [minInclusive, maxInclusive]; the bounds may come in either order.
    int Range(int minInclusive, int maxInclusive) {
        if (minInclusive > maxInclusive) std::swap(minInclusive, maxInclusive);
        const std::uint64_t span =
            static_cast<std::uint64_t>(static_cast<std::int64_t>(maxInclusive) - minInclusive) + 1;
        const std::uint64_t limit = (std::uint64_t{1} << 32) / span * span;
        std::uint64_t draw = 0;
        do {
            draw = engine_();
        } while (draw >= limit);
        return static_cast<int>(minInclusive + static_cast<std::int64_t>(draw % span));
    }

private:
    std::mt19937 engine_;
    std::uint32_t seed_;
};

}  // namespace engine
