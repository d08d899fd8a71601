#pragma once
// Summaries printed after all benchmarks have run: a benchmark file registers one with a static
// `bench::AddSummary(...)` and fills in its figures while it runs.

#include <functional>
#include <vector>

namespace bench {

std::vector<std::function<void()>>& Summaries();

inline bool AddSummary(std::function<void()> summary) {
    Summaries().push_back(std::move(summary));
    return true;
}

}  // namespace bench
