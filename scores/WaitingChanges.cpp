#include "WaitingChanges.h"

#include "ForcedEnd.h"
#include "SettingsFolder.h"

#include <QCryptographicHash>
#include <QList>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <tuple>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zanto {

namespace {

// A waiting file of an older version's writer that is still locked (ReadWholeFile sees to
// that), or empty and new, is still being written.
constexpr time_t FreshSeconds = 10;
// A temporary waiting file older than this was left by a copy that died writing it.
constexpr time_t DeadWriterSeconds = 600;

void ForEachName(int folderFd, const std::function<void(const QByteArray&)>& visit)
{
    const int fd = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
        ::close(fd);
        return;
    }
    while (const dirent* entry = ::readdir(dir))
        visit(QByteArray(entry->d_name));
    ::closedir(dir);
}

QByteArray Identity(dev_t device, ino_t inode)
{
    return QByteArray::number(static_cast<qulonglong>(device)) + ' ' + QByteArray::number(static_cast<qulonglong>(inode));
}

QByteArray ContentHash(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// A waiting file's writer holds a lock on it while it has a temporary name; without record
// locks only its age tells. The file is removed with the lock still held, so that a writer
// that made it a moment ago and locks it only now finds the lock taken and chooses another
// name, instead of finding its file gone.
void RemoveIfWriterGone(int folderFd, const QByteArray& name, time_t age)
{
    const int fd = ::openat(folderFd, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    struct flock lock = {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    const int locked = ::fcntl(fd, F_OFD_SETLK, &lock);
    const int error = errno;
    if (locked == 0 || (error != EAGAIN && error != EACCES && age > DeadWriterSeconds))
        ::unlinkat(folderFd, name.constData(), 0);
    ::close(fd);
}

void RemoveIfStill(int folderFd, const QByteArray& name, dev_t device, ino_t inode)
{
    struct stat now = {};
    if (::fstatat(folderFd, name.constData(), &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == device
        && now.st_ino == inode)
        ::unlinkat(folderFd, name.constData(), 0);
}

} // namespace

QByteArray LeaveWaiting(const SettingsFolder& folder, const SaveNames& names, const QByteArray& bytes,
                        const std::function<void()>& whenNamed, NewFile::Failure& failure)
{
    std::optional<NewFile> file =
        NewFile::Write(folder, bytes, PrivateFileRights(folder), names.WaitingTemporary, failure);
    if (!file)
        return {};
    QByteArray name;
    {
        const QuitSignalsHeld held;
        name = file->Publish(names.WaitingPrefix, failure);
        if (!name.isEmpty())
            whenNamed();
    }
    if (name.isEmpty())
        return {};
    // Handed over already: a folder that cannot be synced leaves the file in place all the same.
    SyncFolder(folder.Fd());
    return name;
}

std::vector<WaitingFile> ListWaiting(const SettingsFolder& folder, const SaveNames& names)
{
    std::vector<WaitingFile> found;
    const time_t now = std::time(nullptr);
    ForEachName(folder.Fd(), [&](const QByteArray& name) {
        if (!IsTemporaryName(name, names.WaitingPrefix))
            return;
        WholeFile file = ReadWholeFile(folder.Fd(), name, true);
        const uid_t owner = file.Info.st_uid;
        if (file.Result != LoadResult::Loaded || !(folder.Trusts(owner) || owner == 0))
            return;
        if (file.Bytes.isEmpty() && now - file.Info.st_mtim.tv_sec < FreshSeconds)
            return;
        found.push_back({name, std::move(file.Bytes), file.Info.st_dev, file.Info.st_ino, file.Info.st_mtim});
    });
    std::sort(found.begin(), found.end(), [](const WaitingFile& a, const WaitingFile& b) {
        return std::tie(a.Time.tv_sec, a.Time.tv_nsec, a.Name) < std::tie(b.Time.tv_sec, b.Time.tv_nsec, b.Name);
    });
    return found;
}

bool NoteTaken(const SettingsFolder& folder, const SaveNames& names, const NewFile& table, const QByteArray& tableBytes,
               const std::vector<WaitingFile>& taken, NewFile::Failure& failure)
{
    QByteArray journal = "zanto3d taken\ntable " + Identity(table.Device(), table.Inode()) + ' ' + ContentHash(tableBytes)
        + '\n';
    for (const WaitingFile& file : taken)
        journal += "file " + Identity(file.Device, file.Inode) + ' ' + file.Name + '\n';
    std::optional<NewFile> note = NewFile::Write(folder, journal, PrivateFileRights(folder), names.TemporaryPrefix, failure);
    return note && note->Rename(names.TakenJournal, failure) && SyncFolder(folder.Fd());
}

void FinishTaken(const SettingsFolder& folder, const SaveNames& names, const std::vector<WaitingFile>& taken)
{
    for (const WaitingFile& file : taken)
        RemoveIfStill(folder.Fd(), file.Name, file.Device, file.Inode);
    // The removals reach the disk before the journal that would repeat them goes.
    SyncFolder(folder.Fd());
    ::unlinkat(folder.Fd(), names.TakenJournal.constData(), 0);
}

void SettleTaken(const SettingsFolder& folder, const SaveNames& names)
{
    const WholeFile journal = ReadWholeFile(folder.Fd(), names.TakenJournal);
    if (journal.Result == LoadResult::Missing)
        return;
    const QList<QByteArray> lines = journal.Bytes.split('\n');
    const bool ours = journal.Result == LoadResult::Loaded && folder.Trusts(journal.Info.st_uid)
        && lines.size() >= 2 && lines[0] == "zanto3d taken";
    if (ours) {
        const QList<QByteArray> table = lines[1].split(' ');
        const WholeFile now = ReadWholeFile(folder.Fd(), names.File);
        const bool renamed = table.size() == 4 && table[0] == "table" && now.Result == LoadResult::Loaded
            && Identity(now.Info.st_dev, now.Info.st_ino) == table[1] + ' ' + table[2]
            && ContentHash(now.Bytes) == table[3];
        for (qsizetype i = 2; renamed && i < lines.size(); ++i) {
            // "file", device, inode, then the name, which may hold blanks of its own.
            const QList<QByteArray> file = lines[i].split(' ');
            if (file.size() < 4 || file[0] != "file")
                continue;
            const QByteArray name = lines[i].mid(file[0].size() + file[1].size() + file[2].size() + 3);
            if (IsTemporaryName(name, names.WaitingPrefix))
                RemoveIfStill(folder.Fd(), name, static_cast<dev_t>(file[1].toULongLong()),
                              static_cast<ino_t>(file[2].toULongLong()));
        }
        if (renamed)
            SyncFolder(folder.Fd());
    }
    ::unlinkat(folder.Fd(), names.TakenJournal.constData(), 0);
    SyncFolder(folder.Fd());
}

void RemoveLeftovers(const SettingsFolder& folder, const SaveNames& names)
{
    const time_t now = std::time(nullptr);
    ForEachName(folder.Fd(), [&](const QByteArray& name) {
        const bool temporary = IsTemporaryName(name, names.TemporaryPrefix);
        if (!temporary && !IsTemporaryName(name, names.WaitingTemporary))
            return;
        struct stat info = {};
        if (::fstatat(folder.Fd(), name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode))
            return;
        // A temporary name of a file that has its own name already is only a name too many.
        if (temporary || info.st_nlink > 1)
            ::unlinkat(folder.Fd(), name.constData(), 0);
        else
            RemoveIfWriterGone(folder.Fd(), name, now - info.st_mtim.tv_sec);
    });
}

} // namespace zanto
