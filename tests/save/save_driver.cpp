// One copy of the game's keeping of results as a program of its own, for the tests that run
// it under strace (kill sweeps, injected faults) or on other file systems.
//
//   save_driver <file> enter <score> <name>   Load, Enter: "kept" when the record is on the
//                                             disk, "memory" when it stayed in memory only
//   save_driver <file> clear                  Load, Clear: "kept" or "memory"
//   save_driver <file> close [waitMs]         Load, Started, Save with the plain settings:
//                                             "folded", "waiting" or "failed"
//   save_driver <file> play <score> <name> [waitMs]
//                                             Load, Started, Enter, Save: the entry's word,
//                                             then the close's
//   save_driver <file> hold <seconds>         holds the fold's lock: "held", then sleeps
//   save_driver <file> rows                   what a start shows, "name:score" best first
//   save_driver <file> filerows               the file alone
//
// The step under test lies between two access() calls on paths that cannot exist, Begins and
// Ends: in a trace they mark exactly which calls belong to it. The store's stderr lines go to
// stderr.
#include "Fold.h"
#include "SettingsStore.h"
#include "ScriptedPrompt.h"
#include "SettingsFolder.h"
#include "TableRows.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <unistd.h>

namespace {

constexpr const char* Begins = "/-save_driver-begins-";
constexpr const char* Ends = "/-save_driver-ends-";

const zanto::GameSettings Plain{3, 5, 10, 1000};

int Usage()
{
    std::fputs("usage: save_driver <file> enter <score> <name> | clear | close [waitMs]\n"
               "                   | play <score> <name> [waitMs] | hold <seconds> | rows | filerows\n",
               stderr);
    return 2;
}

std::optional<long> Number(const char* text)
{
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (*end != '\0' || value < 0 || value > 99999999)
        return std::nullopt;
    return value;
}

// The store keeps a change in memory only where its record could not be written: it says so.
bool OnlyInMemory(const QString& fileName, const std::function<void()>& step)
{
    std::fflush(stderr);
    char path[] = "/tmp/save_driver-stderr-XXXXXX";
    const int caught = ::mkstemp(path);
    const int original = ::dup(STDERR_FILENO);
    ::unlink(path);
    ::dup2(caught, STDERR_FILENO);
    ::access(Begins, F_OK);
    step();
    ::access(Ends, F_OK);
    std::fflush(stderr);
    ::dup2(original, STDERR_FILENO);
    QByteArray text;
    char chunk[4096];
    ssize_t got = 0;
    for (off_t at = 0; (got = ::pread(caught, chunk, sizeof chunk, at)) > 0; at += got)
        text.append(chunk, got);
    ::close(caught);
    ::close(original);
    [[maybe_unused]] const ssize_t passed = ::write(STDERR_FILENO, text.constData(), static_cast<size_t>(text.size()));
    Q_UNUSED(fileName);
    return text.contains("noch nicht gespeichert");
}

const char* Word(zanto::SaveResult result)
{
    switch (result) {
    case zanto::SaveResult::Folded:
        return "folded";
    case zanto::SaveResult::Waiting:
        return "waiting";
    case zanto::SaveResult::Failed:
        break;
    }
    return "failed";
}

int Hold(const QString& fileName, long seconds)
{
    zanto::FolderProblem problem;
    const std::optional<zanto::SettingsPlace> place = zanto::FindSettingsPlace(fileName, problem);
    if (!place)
        return 1;
    const zanto::SaveNames names(place->Name);
    const zanto::FoldLock lock(place->Folder, names, std::chrono::milliseconds(0));
    if (lock.Result() != zanto::LockResult::Locked)
        return 1;
    std::printf("held\n");
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return Usage();
    const QString fileName = QString::fromLocal8Bit(argv[1]);
    const QByteArray command = argv[2];
    const auto rows = [](const QStringList& list) {
        for (const QString& row : list)
            std::printf("%s\n", row.toUtf8().constData());
        return 0;
    };
    if (command == "rows" && argc == 3)
        return rows(zanto::test::TableRows(fileName));
    if (command == "filerows" && argc == 3)
        return rows(zanto::test::FileRows(fileName));
    if (command == "hold" && argc == 4 && Number(argv[3]))
        return Hold(fileName, *Number(argv[3]));

    zanto::SettingsStore store(fileName);
    store.Load();
    store.Started(Plain);
    const bool entering = command == "enter" || command == "play";
    if (entering && (argc < 5 || !Number(argv[3])))
        return Usage();
    if (entering) {
        zanto::test::ScriptedPrompt prompt(QString::fromLocal8Bit(argv[4]));
        const zanto::GameResult result{static_cast<int32_t>(*Number(argv[3])), 2, QStringLiteral("00:01:00")};
        const bool memory = OnlyInMemory(fileName, [&] { store.Enter(result, prompt); });
        std::printf("%s\n", memory ? "memory" : "kept");
        std::fflush(stdout);
        if (command == "enter")
            return argc == 5 ? 0 : Usage();
    } else if (command == "clear" && argc == 3) {
        const bool memory = OnlyInMemory(fileName, [&] { store.Clear(); });
        std::printf("%s\n", memory ? "memory" : "kept");
        return 0;
    } else if (command != "close") {
        return Usage();
    }
    const int waitAt = command == "close" ? 3 : 5;
    if (argc > waitAt + 1)
        return Usage();
    std::chrono::milliseconds wait = zanto::DefaultFoldWait;
    if (argc == waitAt + 1) {
        if (!Number(argv[waitAt]))
            return Usage();
        wait = std::chrono::milliseconds(*Number(argv[waitAt]));
    }
    zanto::SaveResult result = zanto::SaveResult::Failed;
    OnlyInMemory(fileName, [&] { result = store.Save(Plain, wait); });
    std::printf("%s\n", Word(result));
    return 0;
}
