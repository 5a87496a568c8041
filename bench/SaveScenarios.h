#pragma once

// One copy's save at the end of a run, on a full table: the file loaded, one result entered,
// the settings put in and the file written under its lock. On a folder of the disk, where the
// flush to the disk counts, and on a memory file system, where only the program's own work
// does. Included by bench_save.cpp for this tree and, with the namespace renamed, for an older
// checkout's code (bench_save_baseline.cpp), whose classes differ: the score book where there
// is one, the store with its record of changes before.

#include "HighScores.h"
#include "Settings.h"
#include "SettingsFile.h"
#if __has_include("ScoreBook.h")
#include "ScoreBook.h"
#else
#include "RunChanges.h"
#endif

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <string>
#include <utility>

// What the last run of a benchmark left in the file, for bench_save to compare this tree's with
// the older checkout's: one copy's file must come out byte for byte the same.
void RecordSavedFile(const std::string& benchmark, const QByteArray& bytes);

namespace zanto::bench {

class SaveNameOnly final : public NamePrompt {
public:
    QString AskName(const QString&) override { return QStringLiteral("Spieler"); }
};

inline QByteArray FullTableFile()
{
    QByteArray bytes("P1Align=3\r\nFieldCount=5\r\nDeep=10\r\nSpeed=1000\r\n");
    for (int rank = 1; rank <= HighScoreRanks; ++rank) {
        bytes += "slScore" + QByteArray::number(rank) + '=' + QByteArray::number(10000 - rank * 100) + "\r\n";
        bytes += "slName" + QByteArray::number(rank) + "=Spieler\r\nslTime" + QByteArray::number(rank)
            + "=00:10:00\r\nslLevel" + QByteArray::number(rank) + "=3\r\n";
    }
    return bytes;
}

// One run of one copy on the file: what the window does from its creation to its close.
inline bool RunOnce(const QString& fileName)
{
    const GameResult result{9050, 3, QStringLiteral("00:09:00")};
    SaveNameOnly prompt;
#if __has_include("ScoreBook.h")
    ScoreBook book(fileName);
    book.Load();
    book.Started({3, 5, 10, 1000});
    book.Enter(result, prompt);
    return book.Save({3, 5, 10, 1000});
#else
    SettingsStore store(fileName);
    Settings list;
    store.Load(list);
    RunChanges changes;
    changes.Started(list, {3, 5, 10, 1000});
    int32_t rank = -1;
    changes.EnterHighScore(list, result, prompt, rank);
    StoreGameSettings(list, 3, 5, 10, 1000);
    changes.Ending({3, 5, 10, 1000});
    return store.Save(list, changes, rank);
#endif
}

inline void RegisterSaveBenchmarks(const std::string& prefix)
{
    const std::pair<const char*, QString> places[] = {
        {"disk", QDir::tempPath()},
        {"memory", QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm") : QDir::tempPath()},
    };
    for (const auto& [name, folder] : places) {
        const std::string title = prefix + "OneCopySaves/" + name;
        benchmark::RegisterBenchmark(title.c_str(), [folder = folder, title](benchmark::State& state) {
            QTemporaryDir dir(folder + QStringLiteral("/zanto-bench-XXXXXX"));
            const QString fileName = dir.filePath(QStringLiteral("zanto3d.ini"));
            const QByteArray start = FullTableFile();
            for (auto _ : state) {
                state.PauseTiming();
                QFile file(fileName);
                if (!file.open(QIODevice::WriteOnly) || file.write(start) != start.size()) {
                    state.SkipWithError("cannot write the file");
                    break;
                }
                file.close();
                state.ResumeTiming();
                if (!RunOnce(fileName)) {
                    state.SkipWithError("the save failed");
                    break;
                }
            }
            QFile saved(fileName);
            RecordSavedFile(title, saved.open(QIODevice::ReadOnly) ? saved.readAll() : QByteArray());
        })->Unit(benchmark::kMicrosecond);
    }
}

} // namespace zanto::bench
