// The scenarios of bench_save on an older checkout's code. Compiled against that checkout's
// headers, with its namespace renamed so that both live in one program.
#include "SaveScenarios.h"

void RegisterBaselineSaveBenchmarks(const std::string& prefix)
{
    zanto::bench::RegisterSaveBenchmarks(prefix);
}
