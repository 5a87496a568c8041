#pragma once

// What keeping results costs one copy, on a full table. A whole run (the file loaded, one
// result entered, the close) on a folder of the disk, where the syncs count, and on a memory
// file system, where only the program's own work does; then its parts: an entry, whose record
// is written and synced before the list shows it; a fold alone, of one and of twenty records
// waiting; and a start, and a start with its fold, beside 10,000 records. Included by
// bench_save.cpp for this tree and, with the namespace renamed, for an older checkout's code
// (bench_save_baseline.cpp), which measures the whole run only where it kept no records
// (ZANTO_BENCH_BEFORE_RECORDS).

#include "HighScores.h"
#include "SettingsStore.h"
#include "ScriptedPrompt.h"
#include "Settings.h"
#include "SettingsFile.h"
#ifndef ZANTO_BENCH_BEFORE_RECORDS
#include "Records.h"
#endif

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <unistd.h>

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

inline bool WriteFile(const QString& fileName, const QByteArray& bytes)
{
    QFile file(fileName);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

inline constexpr GameSettings PlainSettings{3, 5, 10, 1000};

// The close went through: an older checkout's close says so with a bool.
template <typename Result>
bool Folded(Result result)
{
    if constexpr (std::is_same_v<Result, bool>)
        return result;
    else
        return result == Result::Folded;
}

inline bool Enter(SettingsStore& store, int32_t score)
{
    test::ScriptedPrompt prompt(QStringLiteral("Spieler"));
    return store.Enter({score, 3, QStringLiteral("00:09:00")}, prompt);
}

// One run of one copy on the file: what the window does from its creation to its close.
inline bool RunOnce(const QString& fileName)
{
    SettingsStore store(fileName);
    store.Load();
    store.Started(PlainSettings);
    Enter(store, 9050);
    return Folded(store.Save(PlainSettings));
}

// The disk, and a memory file system where there is one.
inline std::vector<std::pair<std::string, QString>> Places()
{
    return {{"disk", QDir::tempPath()},
            {"memory", QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm") : QDir::tempPath()}};
}

#ifndef ZANTO_BENCH_BEFORE_RECORDS

// Removes the records beside the file, as a fold would, without one.
inline void RemoveRecords(const QString& folder)
{
    const SaveNames names("zanto3d.ini");
    const QStringList records = QDir(folder).entryList({QString::fromLatin1(names.RecordPrefix) + u'*'},
                                                       QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : records)
        QFile::remove(folder + u'/' + name);
}

// Other copies' results waiting beside the file, each a record as the store writes one, named
// in the order of their making; written without syncs, which only the making would cost.
inline bool LeaveRecords(const QString& folder, int count)
{
    const SaveNames names("zanto3d.ini");
    for (int i = 0; i < count; ++i) {
        Change change;
        change.Score = 100 + i % 9000;
        change.Entry = {QString::number(change.Score), QStringLiteral("Wartend"), QStringLiteral("00:05:00"),
                        QStringLiteral("2")};
        const QByteArray name = names.RecordPrefix + QByteArray::number(i + 1, 16).rightJustified(16, '0') + '-'
            + QByteArray::number(i * 7919 + 13, 16).rightJustified(16, '0');
        if (!WriteFile(folder + u'/' + QString::fromLatin1(name), RecordBytes(change)))
            return false;
    }
    return true;
}

// An entry: its record made, synced and named, the folder synced, the list changed.
inline void RegisterEntryBenchmarks(const std::string& prefix)
{
    for (const auto& [place, parent] : Places()) {
        benchmark::RegisterBenchmark((prefix + "Entry/" + place).c_str(), [parent = parent](benchmark::State& state) {
            QTemporaryDir dir(parent + QStringLiteral("/zanto-bench-XXXXXX"));
            const QString fileName = dir.filePath(QStringLiteral("zanto3d.ini"));
            if (!WriteFile(fileName, FullTableFile())) {
                state.SkipWithError("cannot write the file");
                return;
            }
            SettingsStore store(fileName);
            store.Load();
            store.Started(PlainSettings);
            for (auto _ : state) {
                if (!Enter(store, 9050)) {
                    state.SkipWithError("no entry was made");
                    break;
                }
                state.PauseTiming();
                RemoveRecords(dir.path());
                state.ResumeTiming();
            }
        })->Unit(benchmark::kMicrosecond);
    }
}

// A fold alone: the close of a copy that made no entry, with that many records waiting.
inline void RegisterFoldBenchmarks(const std::string& prefix)
{
    for (const auto& [place, parent] : Places()) {
        for (const int waiting : {1, 20}) {
            const std::string title = prefix + "Fold/" + place + '/' + std::to_string(waiting);
            benchmark::RegisterBenchmark(title.c_str(), [parent = parent, waiting](benchmark::State& state) {
                QTemporaryDir dir(parent + QStringLiteral("/zanto-bench-XXXXXX"));
                const QString fileName = dir.filePath(QStringLiteral("zanto3d.ini"));
                for (auto _ : state) {
                    state.PauseTiming();
                    std::optional<SettingsStore> store;
                    if (!WriteFile(fileName, FullTableFile()) || !LeaveRecords(dir.path(), waiting)) {
                        state.SkipWithError("cannot write the files");
                        break;
                    }
                    ::sync();
                    store.emplace(fileName);
                    store->Load();
                    store->Started(PlainSettings);
                    state.ResumeTiming();
                    if (!Folded(store->Save(PlainSettings))) {
                        state.SkipWithError("the close did not fold");
                        break;
                    }
                }
            })->Unit(benchmark::kMicrosecond);
        }
    }
}

// A start, and a start with its fold, with that many records beside a full table.
inline void RegisterManyRecordsBenchmarks(const std::string& prefix, int count)
{
    for (const bool fold : {false, true}) {
        const std::string title = prefix + (fold ? "StartAndFoldWithRecords/" : "StartWithRecords/") + std::to_string(count);
        benchmark::RegisterBenchmark(title.c_str(), [fold, count](benchmark::State& state) {
            // Made and removed with the clock stopped: 10,000 files take longer than the start.
            std::optional<QTemporaryDir> dir;
            for (auto _ : state) {
                state.PauseTiming();
                // A start writes nothing: its folder serves every round; a fold's is made anew.
                if (fold || !dir) {
                    dir.reset();
                    dir.emplace(QDir::tempPath() + QStringLiteral("/zanto-bench-XXXXXX"));
                    if (!WriteFile(dir->filePath(QStringLiteral("zanto3d.ini")), FullTableFile())
                        || !LeaveRecords(dir->path(), count)) {
                        state.SkipWithError("cannot write the files");
                        break;
                    }
                    ::sync();
                }
                const QString fileName = dir->filePath(QStringLiteral("zanto3d.ini"));
                state.ResumeTiming();
                SettingsStore store(fileName);
                store.Load();
                store.Started(PlainSettings);
                if (fold && !Folded(store.Save(PlainSettings))) {
                    state.SkipWithError("the close did not fold");
                    break;
                }
                benchmark::DoNotOptimize(store.List().Lines().size());
            }
        })->Unit(benchmark::kMillisecond)->Iterations(5);
    }
}

#endif

inline void RegisterSaveBenchmarks(const std::string& prefix)
{
#ifndef ZANTO_BENCH_BEFORE_RECORDS
    RegisterEntryBenchmarks(prefix);
    RegisterFoldBenchmarks(prefix);
    RegisterManyRecordsBenchmarks(prefix, 10000);
#endif
    for (const auto& [place, parent] : Places()) {
        const std::string title = prefix + "OneCopyRuns/" + place;
        benchmark::RegisterBenchmark(title.c_str(), [parent = parent, title](benchmark::State& state) {
            QTemporaryDir dir(parent + QStringLiteral("/zanto-bench-XXXXXX"));
            const QString fileName = dir.filePath(QStringLiteral("zanto3d.ini"));
            const QByteArray start = FullTableFile();
            for (auto _ : state) {
                state.PauseTiming();
                if (!WriteFile(fileName, start)) {
                    state.SkipWithError("cannot write the file");
                    break;
                }
                state.ResumeTiming();
                if (!RunOnce(fileName)) {
                    state.SkipWithError("the close did not fold");
                    break;
                }
            }
            QFile saved(fileName);
            RecordSavedFile(title, saved.open(QIODevice::ReadOnly) ? saved.readAll() : QByteArray());
        })->Unit(benchmark::kMicrosecond);
    }
}

} // namespace zanto::bench
