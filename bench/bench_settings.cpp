// The settings list's lookups and edits; beside an older checkout's list when
// ZANTO_BENCH_BASELINE names one, so that both are measured in the same run.
#include "SettingsScenarios.h"

#ifdef ZANTO_BENCH_HAS_SETTINGS_BASELINE
void RegisterBaselineSettingsBenchmarks(const std::string& prefix);
#endif

int main(int argc, char** argv)
{
    zanto::bench::RegisterSettingsBenchmarks("after/");
#ifdef ZANTO_BENCH_HAS_SETTINGS_BASELINE
    RegisterBaselineSettingsBenchmarks("before/");
#endif
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
