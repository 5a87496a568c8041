#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <vector>

#include <sys/types.h>

namespace zanto {

// The settings file on the disk: reading it, replacing it atomically, the link and owner
// rules, the lock that keeps two copies' saves apart and the changes one copy leaves beside
// the file for the next save. It knows bytes, not the list in them.

// The executable's path with its extension replaced by ".ini", or ".ini" appended. The window
// passes QCoreApplication::applicationFilePath(); choosing another place for the file later
// means changing only what goes in here.
QString SettingsFileName(const QString& executablePath);

enum class LoadResult {
    Loaded,
    Missing,    // no file: the defaults apply and the save may create it
    Unreadable, // a file exists but could not be read: it must not be overwritten
};

// Far above any real table (twenty entries and four settings take well under a kilobyte);
// anything larger is no settings file and is not read into memory.
inline constexpr qint64 MaxSettingsFileSize = 16 * 1024 * 1024;

// Only a file that was read, or that did not exist, may be written over at the end.
inline bool ShouldSaveSettings(LoadResult result)
{
    return result != LoadResult::Unreadable;
}

// One German line on stderr: the program's name, the sentence, and the system's own words for
// the error in parentheses where there is one. A closed or broken stderr costs the line, never
// the program: SIGPIPE is held back while it is written.
void ReportSettingsProblem(const QString& sentence, int error = 0);

// The path a settings file name stands for: the name itself, or, for a symbolic link, where
// its chain ends, when every link of the chain and every folder on the way belong to the user
// or to root and no one else may change them, and the end is a regular file of the user's.
// Empty for any other link: it is not followed.
QString ResolveSettingsPath(const QString& fileName);

struct SettingsFileBytes {
    LoadResult Result = LoadResult::Missing;
    QByteArray Bytes;
    // For an unreadable file: why, as one German sentence part, and the system's error if any.
    QString Problem;
    int Error = 0;
};

// Only a regular file up to MaxSettingsFileSize is read; a FIFO, a device or a folder is
// never opened and counts as unreadable. A file replaced by another copy's save while it is
// read is read again.
SettingsFileBytes ReadSettingsFile(const QString& fileName);

// Atomic: the file at path (a resolved path) is replaced completely or not at all. Every
// write, the flush to the disk and the rename are checked. The new file keeps the old one's
// owner and mode and, where it can, its group; a new file in another user's folder, made by
// root, is given to that user. A failure is reported on stderr; returns false.
bool WriteSettingsFile(const QByteArray& bytes, const QString& path);

// The lock every save of the file holds while it reads and replaces it: a record lock of the
// kernel on a lock file beside it, so that it goes with the process that held it, and of
// the open file, so that two books in one process exclude each other too.
class SettingsLock {
public:
    enum class State { Held, HeldElsewhere, Failed };

    // Waits while other copies' saves hold the lock, as long as the lock changes hands; a
    // holder that keeps it for longer than patience has stopped or hung.
    SettingsLock(const QString& path, std::chrono::milliseconds patience);
    ~SettingsLock();
    SettingsLock(const SettingsLock&) = delete;
    SettingsLock& operator=(const SettingsLock&) = delete;

    State Result() const { return state_; }
    const QString& LockName() const { return name_; }
    // Why the lock could not be had, for the report.
    int Error() const { return error_; }

private:
    QString name_;
    int fd_ = -1;
    int error_ = 0;
    State state_ = State::Failed;
};

// How long a save waits for a lock that does not change hands; a save takes milliseconds.
inline constexpr std::chrono::milliseconds SettingsLockPatience{5000};
// The wait saves use: SettingsLockPatience unless a test chose another.
std::chrono::milliseconds SettingsLockWait();

// Under the lock: temporary files that dead saves left beside the file go.
void RemoveLeftovers(const QString& path);

// This run's changes, kept beside the file while another copy holds its lock; the name of the
// file written, or empty when even that failed, with the system's error.
QString WritePendingChanges(const QString& path, const QByteArray& bytes, int& error);

struct PendingChanges {
    QString Name;
    QByteArray Bytes;
};
// Under the lock: what other copies left, finished files only, oldest first.
std::vector<PendingChanges> ReadPendingChanges(const QString& path);
void RemovePendingChanges(const std::vector<PendingChanges>& taken);

// Beside the file, so on the same file system: a name that starts with a dot and stays within
// the system's limit for a name however long the file's own name is.
QString AuxiliaryName(const QString& path, const QString& suffix);

} // namespace zanto
