// The benchmark program: runs every registered benchmark, then prints the summaries that
// benchmarks left behind (figures worth reading without the table).
#include <benchmark/benchmark.h>

#include "bench/Summary.h"

namespace bench {

std::vector<std::function<void()>>& Summaries() {
    static std::vector<std::function<void()>> summaries;
    return summaries;
}

}  // namespace bench

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const auto& summary : bench::Summaries()) summary();
    return 0;
}
