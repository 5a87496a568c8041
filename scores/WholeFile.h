#pragma once

#include "SettingsFile.h"

#include <QByteArray>
#include <QString>

#include <optional>

#include <sys/stat.h>
#include <sys/types.h>

namespace zanto {

class SettingsFolder;

// The whole-file read and the atomic write, inside a folder opened through the folder rule.
//
// A read sees one file whole: either the one before another copy's rename or the one after,
// never a mix, since files here are only ever replaced by rename. A write makes the new file
// without a name (or, where the file system cannot, under a temporary one), writes and syncs
// it, and only then gives it its name: a crash before that leaves the old file untouched and
// at most a temporary file, which the next save removes; after the rename the folder is
// synced, so a save reported done stays done across a power cut.

struct WholeFile {
    LoadResult Result = LoadResult::Missing;
    QByteArray Bytes;
    QString Problem; // for an unreadable file: why, as one German sentence part
    int Error = 0;
    struct stat Info = {};
};

// Only a regular file up to MaxSettingsFileSize, never through a link; a FIFO, a device or a
// folder is never opened and counts as unreadable. With unlessLocked, a file another process
// holds a write lock on (an older version's writer, still writing) counts as unreadable too.
WholeFile ReadWholeFile(int folderFd, const QByteArray& name, bool unlessLocked = false);

// Who a new file belongs to and its mode, always set through its descriptor, never left to
// the umask.
struct FileRights {
    uid_t Owner = 0;
    gid_t Group = 0;
    mode_t Mode = 0600;
};
// The settings file's: an existing one keeps its owner, group and mode (never set-id bits);
// a new one has the user's umask for others but is always the owner's to read and write, and
// made by root in a user's folder is that user's.
FileRights SettingsFileRights(const SettingsFolder& folder, const struct stat* existing);
// The save's own files beside it: the user's alone (the folder owner's when root makes them).
FileRights PrivateFileRights(const SettingsFolder& folder);

// A new file, written and synced but not yet in place.
class NewFile {
public:
    // Why a step failed, for the message.
    struct Failure {
        QString Why;
        int Error = 0;
    };

    // With sync, the bytes are on the disk before the file can have a name.
    static std::optional<NewFile> Write(const SettingsFolder& folder, const QByteArray& bytes, const FileRights& rights,
                                        const QByteArray& temporaryPrefix, Failure& failure, bool sync = true);
    ~NewFile();
    NewFile(NewFile&& other) noexcept;
    NewFile& operator=(NewFile&&) = delete;
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    // The descriptor, for a caller that keeps the file open once it has its name; the
    // temporary name, if any, goes.
    int Release();

    dev_t Device() const { return device_; }
    ino_t Inode() const { return inode_; }

    // Renamed over name. The caller holds the quit signals back around this and what it
    // records of the rename, so that a forced end sees the save wholly before or after it.
    bool Rename(const QByteArray& name, Failure& failure);
    // Given a fresh name of prefix and six letters or digits, never replacing a file.
    // Returns the name, or empty.
    QByteArray Publish(const QByteArray& prefix, Failure& failure);
    // Given exactly this name if no file has it (EEXIST in failure otherwise).
    bool LinkAs(const QByteArray& name, Failure& failure);

private:
    NewFile(int folderFd, int fd, QByteArray prefix, QByteArray temporaryName, dev_t device, ino_t inode);

    int folderFd_ = -1;
    int fd_ = -1;
    QByteArray prefix_;        // of the temporary name it gets before its rename
    QByteArray temporaryName_; // empty while it has no name
    dev_t device_ = 0;
    ino_t inode_ = 0;
};

// After a rename or a new name: the folder's entries on the disk, so that a save reported done
// stays done across a power cut.
bool SyncFolder(int folderFd);

// Six letters or digits, as mkstemp makes them.
QByteArray RandomSuffix();
// True for prefix followed by six letters or digits.
bool IsTemporaryName(const QByteArray& name, const QByteArray& prefix);

} // namespace zanto
