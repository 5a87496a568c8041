#pragma once

#include <QByteArray>
#include <QString>

namespace zanto {

// The settings file's name and the names of the files the save keeps beside it. How they are
// used, step by step, is written down in SAVING.md beside this file.

// The executable's path with its extension replaced by ".ini", or ".ini" appended; a program
// whose own name ends in ".ini" gets another ".ini", so it never takes itself for its file.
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

// The names beside the settings file, all in its folder so that renames stay on one file
// system, all within the system's limit for a name however long the file's own name is.
struct SaveNames {
    explicit SaveNames(const QByteArray& fileName);

    QByteArray File;             // the settings file
    QByteArray Lock;             // the record lock every save holds
    QByteArray HeldMark;         // the lock where the file system has no record locks
    QByteArray TemporaryPrefix;  // a new file before its rename, and six letters
    QByteArray WaitingPrefix;    // changes waiting for the next save, and six letters
    QByteArray WaitingTemporary; // a waiting file being written without an unnamed file
    QByteArray TakenJournal;     // which waiting files a save is taking in
};

} // namespace zanto
