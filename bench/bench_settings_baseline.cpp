// The scenarios of bench_settings on an older settings list. Compiled against that checkout's
// headers, with its namespace renamed so that both lists live in one program.
#include "SettingsScenarios.h"

void RegisterBaselineSettingsBenchmarks(const std::string& prefix)
{
    zanto::bench::RegisterSettingsBenchmarks(prefix);
}
