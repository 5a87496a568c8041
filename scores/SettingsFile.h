#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <utility>

#include <sys/types.h>

namespace zanto {

class Settings;

// The executable's path with its extension replaced by ".ini", or ".ini" appended. The window
// passes QCoreApplication::applicationFilePath(); choosing another place for the file later
// means changing only what goes in here.
QString SettingsFileName(const QString& executablePath);

// The file's bytes are Windows-1252; this is the only place where they meet QString.
QString DecodeWindows1252(const QByteArray& bytes);
QByteArray EncodeWindows1252(const QString& text);

// CR LF, lone CR and lone LF end lines; a NUL ends the text.
QStringList SplitSettingsLines(const QString& text);

enum class LoadResult {
    Loaded,
    Missing,    // no file: the defaults apply and the save may create it
    Unreadable, // a file exists but could not be read: it must not be overwritten
};

// Far above any real table (twenty entries and four settings take well under a kilobyte);
// anything larger is no settings file and is not read into memory.
inline constexpr qint64 MaxSettingsFileSize = 16 * 1024 * 1024;

// The file's bytes and the list's lines, without any file: what load and save do in between.
void ParseSettings(Settings& settings, const QByteArray& bytes);
QByteArray SettingsBytes(const Settings& settings);

// The path a settings file name stands for: the name itself, or the target of a symbolic link
// that the user running the program made to a regular file of their own (people keep their
// configuration in repositories of their own). Empty for any other link: it is not followed.
QString ResolveSettingsPath(const QString& fileName);

struct SettingsFileBytes {
    LoadResult Result = LoadResult::Missing;
    QByteArray Bytes;
};

// Only a regular file up to MaxSettingsFileSize is read; a FIFO, a device or a folder is
// never opened and counts as unreadable.
SettingsFileBytes ReadSettingsFile(const QString& fileName);

LoadResult LoadSettingsFile(Settings& settings, const QString& fileName);

// How the save writes to the new file; ::write unless a test makes the disk fail.
using WriteCall = ssize_t (*)(int fd, const void* data, size_t size);

// Atomic: the file is replaced completely or not at all. Every write, the flush to the disk
// and the rename are checked; the new file keeps the old one's owner, group and mode, and
// where it cannot, nothing is written. A failure is reported on stderr; returns false.
bool WriteSettingsFile(const QByteArray& bytes, const QString& fileName, WriteCall write = nullptr);
bool SaveSettingsFile(const Settings& settings, const QString& fileName, WriteCall write = nullptr);

// Only a file that was read, or that did not exist, may be written over at the end.
bool ShouldSaveSettings(LoadResult result);

// The file of one run: remembers how loading went so that the save can refuse to replace
// a file whose content never reached the list.
class RunChanges;

class SettingsStore {
public:
    explicit SettingsStore(QString fileName) : fileName_(std::move(fileName)) {}

    LoadResult Load(Settings& settings);
    // False when the file was not loaded first, was unreadable, or could not be written.
    // Another copy of the game may have saved the same file since it was loaded or last
    // saved: under a lock file the file is read again, and if it changed, this run's changes
    // since then are applied to what is on the disk now instead of writing this run's list
    // over it; settings then holds the merged list, and newRank follows this run's last entry
    // there (RunChanges::Saved). Unchanged, the list is written as it stands. After a save,
    // what it wrote is what the next one compares with.
    bool Save(Settings& settings, RunChanges& changes, int32_t& newRank);
    // For a caller that keeps no record of its changes: the list is written as it stands.
    bool Save(const Settings& settings) const;

    const QString& FileName() const { return fileName_; }
    void SetWriteCall(WriteCall write) { write_ = write; }

private:
    QString fileName_;
    std::optional<LoadResult> loaded_;
    QByteArray loadedBytes_;
    WriteCall write_ = nullptr;
};

} // namespace zanto
