#pragma once

// What the tests of the save share: paths as the system takes them, a folder's names, the
// records kept beside a file, what the process says on stderr, the users they act as and the
// settings a plain run ends with.
#include "FileBytes.h"
#include "Settings.h"
#include "SettingsText.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <csignal>
#include <cstdio>

#include <sys/resource.h>
#include <sys/types.h>
#include <unistd.h>

namespace zanto::test {

// An ordinary user the tests become, and one whose files they plant.
inline constexpr uid_t Nobody = 65534;
inline constexpr uid_t Player = 4321;
// The settings a run with the defaults ends with.
inline constexpr GameSettings Plain{3, 5, 10, 1000};

inline QByteArray Native(const QString& path)
{
    return QFile::encodeName(path);
}

// Every name in the folder, hidden ones included: what a save leaves beside its file.
inline QStringList Entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// The records kept beside the file, oldest first (their names sort by the time they were made).
inline QStringList RecordNames(const QString& fileName)
{
    const QFileInfo file(fileName);
    QStringList names = QDir(file.absolutePath())
                            .entryList({QLatin1Char('.') + file.fileName() + QStringLiteral(".rec-*")},
                                       QDir::Files | QDir::Hidden | QDir::System);
    names.sort();
    return names;
}

// The folder as a fold leaves it: the file and its lock, nothing else.
inline QStringList FoldedFolder(const QString& fileName = QStringLiteral("zanto3d.ini"))
{
    return {fileName, fileName + QStringLiteral(".lock")};
}

// The file alone, as a list.
inline Settings FileList(const QString& fileName)
{
    Settings list;
    ParseSettings(list, ReadBytes(fileName));
    return list;
}

// What the process writes to stderr while it lives; the save reports its problems there.
class StderrCapture {
public:
    StderrCapture()
    {
        std::fflush(stderr);
        saved_ = ::dup(2);
        file_ = std::tmpfile();
        if (file_ != nullptr)
            ::dup2(::fileno(file_), 2);
    }
    ~StderrCapture()
    {
        Restore();
        if (file_ != nullptr)
            std::fclose(file_);
    }
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    // Everything said so far; the capture ends with the first look.
    QByteArray Text()
    {
        Restore();
        QByteArray text;
        if (file_ == nullptr)
            return "<stderr not captured>";
        std::rewind(file_);
        char chunk[4096];
        size_t got = 0;
        while ((got = std::fread(chunk, 1, sizeof chunk, file_)) > 0)
            text.append(chunk, static_cast<qsizetype>(got));
        return text;
    }

private:
    void Restore()
    {
        if (saved_ < 0)
            return;
        std::fflush(stderr);
        ::dup2(saved_, 2);
        ::close(saved_);
        saved_ = -1;
    }

    int saved_ = -1;
    std::FILE* file_ = nullptr;
};

// Lowers the soft limit on the size of any file this process writes, as a disk that fills up
// in the middle of a write would, for as long as it lives. Writes beyond it fail instead of raising SIGXFSZ.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = old_;
        lowered.rlim_cur = bytes;
        active_ = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool Active() const { return active_; }

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
    bool active_ = false;
};

} // namespace zanto::test
