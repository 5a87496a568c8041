#pragma once

#include "SettingsFile.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

#include <sys/stat.h>
#include <sys/types.h>

namespace zanto {

class SettingsFolder;

// Reading, writing and locking files inside a folder opened through the folder rule, by its
// descriptor only. Files there are only ever replaced by rename, so a read sees one whole file.

struct FileRead {
    LoadResult Result = LoadResult::Missing;
    QByteArray Bytes;
    QString Problem; // for an unreadable file: why, as one German sentence part
    int Error = 0;
    struct stat Info = {};
};

// Only a regular file of at most maxSize, never through a link; a FIFO, a device or a folder
// is never opened and counts as unreadable.
FileRead ReadFolderFile(int folderFd, const QByteArray& name, qint64 maxSize);

// Who a new file belongs to and its mode, set through its descriptor, never left to the umask.
struct FileRights {
    uid_t Owner = 0;
    gid_t Group = 0;
    mode_t Mode = 0600;
};
// The settings file's: an existing one keeps its owner, group and mode; a new one has the
// user's umask for others but is always the owner's to read and write, and made by root in a
// user's folder is that user's.
FileRights SettingsFileRights(const SettingsFolder& folder, const struct stat* existing);
// The files beside it: the user's alone (the folder owner's when root makes them).
FileRights PrivateFileRights(const SettingsFolder& folder);

// A file written whole and synced under a "new" name, locked by its writer while it has that
// name; the name goes with the object unless it was renamed.
class NewFile {
public:
    struct Failure {
        QString Why;
        int Error = 0;
    };

    static std::optional<NewFile> Write(const SettingsFolder& folder, const SaveNames& names, const QByteArray& bytes,
                                        const FileRights& rights, Failure& failure);
    ~NewFile();
    NewFile(NewFile&& other) noexcept;
    NewFile& operator=(NewFile&&) = delete;
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    // Renamed over name; a file already there is replaced.
    bool Rename(const QByteArray& name, Failure& failure);

private:
    NewFile(int folderFd, int fd, QByteArray name);

    int folderFd_ = -1;
    int fd_ = -1;
    QByteArray name_; // empty once renamed
};

// After a rename: the folder's entries on the disk, so that what was reported kept stays kept
// across a power cut. Where a file system cannot sync a folder, true.
bool SyncFolder(int folderFd);

// The names in the folder that begin with prefix, in byte order.
std::vector<QByteArray> NamesBeginning(int folderFd, const QByteArray& prefix);
// Random hex digits: unique, not secret (only the user may add names to the folder).
QByteArray RandomHex(int digits);

enum class LockResult { Locked, Busy, Unsupported };
// A write lock on the whole file, not waiting; Unsupported where the file system has none.
LockResult TryWriteLock(int fd);

// Under the fold's lock: "new" files that no one holds locked are what a killed writer left.
void RemoveAbandoned(const SettingsFolder& folder, const SaveNames& names);

} // namespace zanto
