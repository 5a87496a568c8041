#pragma once

#include <QByteArray>
#include <QString>

namespace zanto {

// The settings file's name and the names of the files kept beside it (SAVING.md).

// The executable's path with its extension replaced by ".ini", or ".ini" appended; a program
// whose own name ends in ".ini" gets another ".ini", so it never takes itself for its file.
QString SettingsFileName(const QString& executablePath);

enum class LoadResult {
    Loaded,
    Missing,    // no file: the defaults apply and a fold may create it
    Unreadable, // a file exists but could not be read: it must not be replaced
};

// Far above any real table (twenty entries and four settings take well under a kilobyte);
// anything larger is no settings file and is not read into memory.
inline constexpr qint64 MaxSettingsFileSize = 16 * 1024 * 1024;
// A record holds one change: at most twenty entries of four short texts.
inline constexpr qint64 MaxRecordSize = 64 * 1024;

// All in the file's folder, so that renames stay on one file system, and all within the
// system's limit for a name however long the file's own name is.
struct SaveNames {
    explicit SaveNames(const QByteArray& fileName);

    QByteArray File;          // the settings file
    QByteArray Lock;          // the record lock every fold holds
    QByteArray RecordPrefix;  // a kept change, then its time and a random part
    QByteArray NewPrefix;     // a file being written, then a random part
    QByteArray Journal;       // which records the table in place holds
};

} // namespace zanto
