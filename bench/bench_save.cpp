// One copy's save beside an older checkout's when ZANTO_BENCH_BASELINE names one, both in the
// same run. The process-level bench of many copies saving at once is save_copies.sh.
#include "SaveScenarios.h"

#ifdef ZANTO_BENCH_HAS_SAVE_BASELINE
void RegisterBaselineSaveBenchmarks(const std::string& prefix);
#endif

int main(int argc, char** argv)
{
    zanto::bench::RegisterSaveBenchmarks("after/");
#ifdef ZANTO_BENCH_HAS_SAVE_BASELINE
    RegisterBaselineSaveBenchmarks("before/");
#endif
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
