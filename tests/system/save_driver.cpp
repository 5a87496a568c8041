// One whole copy of the game's save, for kill_sweep.py, which runs it under strace and kills
// it at every file call of the save.
//
//   save_driver <file> play <score> <name> [patienceMs]
//       Load, Started, Enter the result under the name, Save; prints one word on stdout:
//       "kept" (the result is in the file), "waiting" (left beside the file for the next save)
//       or "failed". The save's stderr lines are passed on to stderr.
//   save_driver <file> rows
//       The table as "name:score" lines, best first.
//
// With ZANTO_TEST_NAMED_FILES set, new files are made as where the file system has no
// unnamed ones.
//
// The save lies between two access() calls on paths that cannot exist, SaveBegins and
// SaveEnds: in a trace they mark exactly which calls belong to the save.
#include "HighScores.h"
#include "RunChanges.h"
#include "ScoreBook.h"
#include "ScriptedPrompt.h"
#include "Settings.h"
#include "SettingsFileTestSeam.h"
#include "TableRows.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/mman.h>
#include <unistd.h>

namespace {

constexpr const char* SaveBegins = "/-save_driver-begins-";
constexpr const char* SaveEnds = "/-save_driver-ends-";
// What a save writes on stderr when it left its changes beside the file.
constexpr const char* WaitingText = "bereit und kommen mit dem nächsten Speichern";

const zanto::GameSettings Plain{3, 5, 10, 1000};

int Usage()
{
    std::fputs("usage: save_driver <file> play <score> <name> [patienceMs]\n"
               "       save_driver <file> rows\n",
               stderr);
    return 2;
}

void WriteWhole(int fd, const QByteArray& bytes)
{
    const char* data = bytes.constData();
    auto left = static_cast<size_t>(bytes.size());
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written <= 0)
            return;
        data += written;
        left -= static_cast<size_t>(written);
    }
}

// The save's stderr goes to a file in memory while it runs, so that its lines can be read
// back; a pipe could fill up and stop the save.
class CaughtStderr {
public:
    CaughtStderr()
    {
        std::fflush(stderr);
        caught_ = ::memfd_create("save_driver-stderr", MFD_CLOEXEC);
        original_ = ::dup(STDERR_FILENO);
        if (caught_ >= 0 && original_ >= 0)
            ::dup2(caught_, STDERR_FILENO);
    }
    ~CaughtStderr()
    {
        if (original_ >= 0) {
            ::dup2(original_, STDERR_FILENO);
            ::close(original_);
        }
        if (caught_ >= 0)
            ::close(caught_);
    }
    CaughtStderr(const CaughtStderr&) = delete;
    CaughtStderr& operator=(const CaughtStderr&) = delete;

    // Gives stderr back and passes on what was written meanwhile.
    QByteArray Release()
    {
        std::fflush(stderr);
        QByteArray text;
        if (caught_ < 0)
            return text;
        char chunk[4096];
        ssize_t got = 0;
        for (off_t at = 0; (got = ::pread(caught_, chunk, sizeof chunk, at)) > 0; at += got)
            text.append(chunk, got);
        if (original_ >= 0)
            WriteWhole(original_, text);
        return text;
    }

private:
    int caught_ = -1;
    int original_ = -1;
};

int Play(const QString& fileName, int32_t score, const QString& name)
{
    zanto::ScoreBook book(fileName);
    book.Load();
    book.Started(Plain);
    zanto::test::ScriptedPrompt prompt(name);
    book.Enter({score, 2, QStringLiteral("00:01:00")}, prompt);

    CaughtStderr caught;
    ::access(SaveBegins, F_OK);
    const bool kept = book.Save(Plain);
    ::access(SaveEnds, F_OK);
    const QByteArray text = caught.Release();

    const char* word = kept ? "kept" : text.contains(WaitingText) ? "waiting" : "failed";
    std::printf("%s\n", word);
    return 0;
}

int Rows(const QString& fileName)
{
    zanto::Settings list;
    if (zanto::LoadSettingsFile(list, fileName) == zanto::LoadResult::Unreadable) {
        std::fputs("save_driver: the file is unreadable\n", stderr);
        return 1;
    }
    for (const QString& row : zanto::test::TableRows(list))
        std::printf("%s\n", row.toUtf8().constData());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return Usage();
    const QString fileName = QString::fromLocal8Bit(argv[1]);
    const QByteArray command = argv[2];
    if (command == "rows" && argc == 3)
        return Rows(fileName);
    if (command != "play" || argc < 5 || argc > 6)
        return Usage();
    char* end = nullptr;
    const long score = std::strtol(argv[3], &end, 10);
    if (*end != '\0' || score < 0 || score > 99999999)
        return Usage();
    if (argc == 6) {
        const long patience = std::strtol(argv[5], &end, 10);
        if (*end != '\0' || patience < 0)
            return Usage();
        zanto::test::SetLockPatience(std::chrono::milliseconds(patience));
    }
    // As on a file system without unnamed files (NFS): every new file has a name from the start.
    if (qEnvironmentVariableIsSet("ZANTO_TEST_NAMED_FILES"))
        zanto::test::SetUnnamedFilesAllowed(false);
    return Play(fileName, static_cast<int32_t>(score), QString::fromLocal8Bit(argv[4]));
}
