// Keeping one copy's results, beside an older checkout's code when ZANTO_BENCH_BASELINE names
// one, both in the same run. The process-level bench of many copies closing at once is
// save_copies.sh.
#include "SaveScenarios.h"

#include <cstdio>
#include <map>

#ifdef ZANTO_BENCH_HAS_SAVE_BASELINE
void RegisterBaselineSaveBenchmarks(const std::string& prefix);
#endif

namespace {
std::map<std::string, QByteArray>& SavedFiles()
{
    static std::map<std::string, QByteArray> files;
    return files;
}
} // namespace

void RecordSavedFile(const std::string& benchmark, const QByteArray& bytes)
{
    SavedFiles()[benchmark] = bytes;
}

int main(int argc, char** argv)
{
    zanto::bench::RegisterSaveBenchmarks("after/");
#ifdef ZANTO_BENCH_HAS_SAVE_BASELINE
    RegisterBaselineSaveBenchmarks("before/");
#endif
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // One copy's file is the same whichever code saved it.
    int status = 0;
    for (const auto& [name, bytes] : SavedFiles()) {
        if (name.rfind("after/", 0) != 0)
            continue;
        const auto before = SavedFiles().find("before/" + name.substr(6));
        if (before == SavedFiles().end())
            continue;
        const bool same = before->second == bytes && !bytes.isEmpty();
        std::fprintf(stderr, "%s: the file is %s\n", name.c_str() + 6, same ? "byte for byte the old code's" : "NOT the old code's");
        status |= same ? 0 : 1;
    }
    return status;
}
