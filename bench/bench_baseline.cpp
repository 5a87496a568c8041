// The scenarios of bench_pit on an older renderer. Compiled against that checkout's headers,
// with its namespace renamed so that both renderers live in one program.
#include "PitScenarios.h"

bool RegisterBaselinePitBenchmark(const std::string& prefix, std::size_t index)
{
    return zanto::bench::RegisterPitBenchmark(prefix, index);
}
