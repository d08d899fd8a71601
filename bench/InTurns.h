#pragma once
// Two sides compared round by round, in turns: every round times both over the same work, one
// right after the other, and the order swaps every round so that neither side always runs on a
// cache the other has just left. The figure is the median of the rounds' ratios with its spread.
// The machine is shared and noisy: two timings taken milliseconds apart see the same load, so their
// ratio holds from run to run where times taken seconds apart do not.

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <vector>

namespace bench {

struct Ratio {
    double median = 0.0;
    double lowQuartile = 0.0;
    double highQuartile = 0.0;
    double least = 0.0;
    double most = 0.0;
    int rounds = 0;
};

// The value at fraction q (0..1) of the sorted values, read between neighbours.
inline double Quantile(std::vector<double> values, double q) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const double at = q * static_cast<double>(values.size() - 1);
    const auto below = static_cast<std::size_t>(at);
    const std::size_t above = std::min(below + 1, values.size() - 1);
    const double w = at - static_cast<double>(below);
    return values[below] * (1.0 - w) + values[above] * w;
}

inline Ratio Summarise(const std::vector<double>& ratios) {
    Ratio r;
    if (ratios.empty()) return r;
    r.median = Quantile(ratios, 0.5);
    r.lowQuartile = Quantile(ratios, 0.25);
    r.highQuartile = Quantile(ratios, 0.75);
    r.least = *std::min_element(ratios.begin(), ratios.end());
    r.most = *std::max_element(ratios.begin(), ratios.end());
    r.rounds = static_cast<int>(ratios.size());
    return r;
}

template <class Work>
double SecondsOf(Work& work) {
    const auto begin = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
}

// The ratio of a's time to b's, round by round. Each call of a or b is one round's work.
template <class A, class B>
Ratio InTurns(int rounds, A&& a, B&& b) {
    std::vector<double> ratios;
    ratios.reserve(static_cast<std::size_t>(rounds));
    for (int round = 0; round < rounds; ++round) {
        double ta = 0.0;
        double tb = 0.0;
        if (round % 2 == 0) {
            ta = SecondsOf(a);
            tb = SecondsOf(b);
        } else {
            tb = SecondsOf(b);
            ta = SecondsOf(a);
        }
        if (tb > 0.0) ratios.push_back(ta / tb);
    }
    return Summarise(ratios);
}

}  // namespace bench
