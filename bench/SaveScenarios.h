#pragma once

// One copy's save at the end of a run, on a full table: the file loaded, one result entered,
// the settings put in and the file written under its lock. On a folder of the disk, where the
// flush to the disk counts, and on a memory file system, where only the program's own work
// does. Included by bench_save.cpp for this tree and, with the namespace renamed, for an older
// checkout's code (bench_save_baseline.cpp), whose classes differ: the score book where there
// is one, the store with its record of changes before.

#include "HighScores.h"
#include "ScriptedPrompt.h"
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

#include <optional>
#include <string>
#include <utility>

// What the last run of a benchmark left in the file, for bench_save to compare this tree's with
// the older checkout's: one copy's file must come out byte for byte the same.
void RecordSavedFile(const std::string& benchmark, const QByteArray& bytes);

namespace zanto::bench {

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
    test::ScriptedPrompt prompt(QStringLiteral("Spieler"));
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

// Other copies' results left waiting beside the file, each in a file of its own.
inline bool LeaveWaitingFiles(const QString& folder, int count)
{
    static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int i = 0; i < count; ++i) {
        QByteArray suffix(6, 'a');
        for (int at = 0, rest = i; at < 6; ++at, rest /= 62)
            suffix[at] = Letters[rest % 62];
        QFile file(folder + QStringLiteral("/.zanto3d.ini.pending-") + QString::fromLatin1(suffix));
        const QByteArray changes = R"({"changes":[{"entered":[")" + QByteArray::number(100 + i % 9000)
            + R"(","Wartend","00:05:00","2"],"score":)" + QByteArray::number(100 + i % 9000) + R"(}],"settings":{}})";
        if (!file.open(QIODevice::WriteOnly) || file.write(changes) != changes.size())
            return false;
    }
    return true;
}

// A start, and a start with its save, with that many waiting files beside a full table.
inline void RegisterWaitingBenchmarks(const std::string& prefix, int count)
{
    for (const bool save : {false, true}) {
        const std::string title = prefix + (save ? "StartAndSaveWithWaiting/" : "StartWithWaiting/") + std::to_string(count);
        benchmark::RegisterBenchmark(title.c_str(), [save, count](benchmark::State& state) {
            // Made and removed with the clock stopped: 10,000 files take longer than the start.
            std::optional<QTemporaryDir> dir;
            for (auto _ : state) {
                state.PauseTiming();
                dir.reset();
                dir.emplace(QDir::tempPath() + QStringLiteral("/zanto-bench-XXXXXX"));
                const QString fileName = dir->filePath(QStringLiteral("zanto3d.ini"));
                QFile file(fileName);
                if (!file.open(QIODevice::WriteOnly) || file.write(FullTableFile()) < 0 || !LeaveWaitingFiles(dir->path(), count)) {
                    state.SkipWithError("cannot write the files");
                    break;
                }
                file.close();
                state.ResumeTiming();
                ScoreBook book(fileName);
                book.Load();
                book.Started({3, 5, 10, 1000});
                if (save && !book.Save({3, 5, 10, 1000})) {
                    state.SkipWithError("the save failed");
                    break;
                }
                benchmark::DoNotOptimize(book.List().Lines().size());
            }
        })->Unit(benchmark::kMillisecond)->Iterations(5);
    }
}

inline void RegisterSaveBenchmarks(const std::string& prefix)
{
#if __has_include("ScoreBook.h")
    RegisterWaitingBenchmarks(prefix, 10000);
#endif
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
