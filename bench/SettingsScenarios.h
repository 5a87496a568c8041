#pragma once

// What the settings list does in a run, on a full table: the reads of start-up and the list,
// an entry made, the list cleared, and the file's text made and read back. Included by bench_settings.cpp for this tree and, with
// the namespace renamed, for an older checkout's list (bench_settings_baseline.cpp).

#include "HighScores.h"
#include "ScriptedPrompt.h"
#include "Settings.h"
#include "SettingsFile.h"
// The text functions have a header of their own in newer checkouts.
#if __has_include("SettingsText.h")
#include "SettingsText.h"
#endif

#include <benchmark/benchmark.h>

#include <QString>
#include <QStringList>

#include <string>

namespace zanto::bench {

// The four settings and twenty entries, as a file of a player who has played a while.
inline Settings FullTable()
{
    QStringList lines{QStringLiteral("P1Align=3"), QStringLiteral("FieldCount=5"), QStringLiteral("Deep=10"),
                      QStringLiteral("Speed=1000")};
    for (int rank = 1; rank <= HighScoreRanks; ++rank) {
        lines << ScoreKey(rank) + u'=' + QString::number(10000 - rank * 100) << NameKey(rank) + QStringLiteral("=Spieler")
              << TimeKey(rank) + QStringLiteral("=00:10:00") << LevelKey(rank) + QStringLiteral("=3");
    }
    Settings settings;
    settings.SetLines(lines);
    return settings;
}

inline void RegisterSettingsBenchmarks(const std::string& prefix)
{
    benchmark::RegisterBenchmark((prefix + "read_table").c_str(), [](benchmark::State& state) {
        const Settings settings = FullTable();
        (void)settings.ReadString(ScoreKey(1)); // the index is built once per list
        for (auto _ : state) {
            for (int rank = 1; rank <= HighScoreRanks; ++rank) {
                benchmark::DoNotOptimize(settings.ReadInteger(ScoreKey(rank), 0));
                benchmark::DoNotOptimize(settings.ReadString(NameKey(rank)));
                benchmark::DoNotOptimize(settings.ReadString(TimeKey(rank)));
                benchmark::DoNotOptimize(settings.ReadInteger(LevelKey(rank), 0));
            }
        }
    });
    benchmark::RegisterBenchmark((prefix + "enter_result_at_rank_1").c_str(), [](benchmark::State& state) {
        const Settings start = FullTable();
        test::ScriptedPrompt prompt(QStringLiteral("Spieler"));
        for (auto _ : state) {
            Settings settings = start;
            int32_t rank = -1;
            EnterHighScore(settings, GameResult{20000, 4, QStringLiteral("00:20:00")}, prompt, rank);
            benchmark::DoNotOptimize(rank);
        }
    });
    benchmark::RegisterBenchmark((prefix + "clear_table").c_str(), [](benchmark::State& state) {
        const Settings start = FullTable();
        for (auto _ : state) {
            Settings settings = start;
            int32_t rank = 1;
            ClearHighScores(settings, rank);
            benchmark::DoNotOptimize(settings.Lines().size());
        }
    });
    benchmark::RegisterBenchmark((prefix + "serialise_table").c_str(), [](benchmark::State& state) {
        const Settings settings = FullTable();
        for (auto _ : state)
            benchmark::DoNotOptimize(SettingsBytes(settings));
    });
    benchmark::RegisterBenchmark((prefix + "parse_table").c_str(), [](benchmark::State& state) {
        const QByteArray bytes = SettingsBytes(FullTable());
        for (auto _ : state) {
            Settings settings;
            ParseSettings(settings, bytes);
            benchmark::DoNotOptimize(settings.Lines().size());
        }
    });
}

} // namespace zanto::bench
