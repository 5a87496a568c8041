// What the pit picture costs: moves, landings, a whole hard drop, the rebuilds of the two
// caches, a layer removed, a new game and a resize step, beside the reference of two plain
// frame-sized copies, at several sizes, pixel ratios (1, 1.5 and 2) and boards. Built with ZANTO_BENCH_BASELINE, every scenario also runs on the older
// renderer, right before the same scenario on this one. Run by hand: build/bench/bench_pit;
// bench/pit_ratios.py turns its figures into ratios.

#include "PitScenarios.h"

#include <benchmark/benchmark.h>

#ifdef ZANTO_BENCH_HAS_BASELINE
bool RegisterBaselinePitBenchmark(const std::string& prefix, std::size_t index);
#endif

int main(int argc, char** argv)
{
    zanto::bench::RegisterPitBenchmark("", 0); // the frame copies, once
    for (std::size_t index = 1;; ++index) {
#ifdef ZANTO_BENCH_HAS_BASELINE
        RegisterBaselinePitBenchmark("before/", index);
#endif
        if (!zanto::bench::RegisterPitBenchmark("after/", index))
            break;
    }

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
