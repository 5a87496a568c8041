/*
 * Reads, writes, locks and removes files by name, relative to an open folder descriptor. Writing
 * goes through NewFile: Write makes a file under a random name, locks it, sets its rights, fills
 * and syncs it, and Rename then puts it in place. The lock ties writers to RemoveAbandoned: a file
 * whose lock is held is in use, one whose lock can be had was left behind. Both sides compare
 * descriptor and name after locking, since the name may have gone or passed to another file
 * meanwhile.
 */
#include "FolderFiles.h"

#include "SaveMessages.h"
#include "SettingsFolder.h"

#include <QRandomGenerator>

#include <algorithm>
#include <array>
#include <cerrno>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace zanto {

namespace {

mode_t CurrentUmask()
{
    // umask(2) has no plain read: the mask is learned by setting another, then put back.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// One bounded loop: a file that grows while it is read is held to the same limit. Returns
// the read's error, EFBIG past the limit, 0 at the end of the file.
int ReadBounded(int fd, QByteArray& bytes, qint64 maxSize)
{
    std::array<char, 65536> chunk{};
    for (;;) {
        const ssize_t got = ::read(fd, chunk.data(), chunk.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return got < 0 ? errno : 0;
        // Checked before appending, so bytes that start empty never exceed maxSize. With a limit
        // of 100000, reads of 65536 and 34464 still fit; one byte more gives EFBIG.
        if (bytes.size() + got > maxSize)
            return EFBIG;
        bytes.append(chunk.data(), got);
    }
}

// File systems without owners or modes (FAT, exFAT) refuse to set them; the file keeps what
// the mount gives every file.
bool NoRightsHere(int error)
{
    return error == ENOSYS || error == EPERM || error == EOPNOTSUPP;
}

bool SameFile(const struct stat& a, const struct stat& b)
{
    // An inode number is unique only within its device, so both must match.
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

FileRead ReadFolderFile(int folderFd, const QByteArray& name, qint64 maxSize)
{
    FileRead file;
    // Drops the bytes read so far, so a caller never takes part of a file for the whole.
    auto unreadable = [&file](const QString& why, int error) {
        file.Result = LoadResult::Unreadable;
        file.Problem = why;
        file.Error = error;
        file.Bytes.clear();
        return file;
    };
    struct stat seen = {};
    if (::fstatat(folderFd, name.constData(), &seen, AT_SYMLINK_NOFOLLOW) != 0) {
        // Result starts as Missing, so returning file untouched reports that there is none.
        if (errno == ENOENT || errno == ENOTDIR)
            return file;
        return unreadable(QStringLiteral("ist nicht erreichbar"), errno);
    }
    // A FIFO or a device is never opened: opening alone may block or do something.
    if (!S_ISREG(seen.st_mode))
        return unreadable(QStringLiteral("ist keine gewöhnliche Datei"), 0);
    // The name may have changed since fstatat: O_NOFOLLOW makes a link fail with ELOOP, and
    // O_NONBLOCK keeps a FIFO from blocking the open.
    const int fd = ::openat(folderFd, name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT)
            return file; // removed since it was looked at
        return unreadable(errno == ELOOP ? QStringLiteral("ist keine gewöhnliche Datei") : QStringLiteral("ist nicht lesbar"),
                          errno == ELOOP ? 0 : errno);
    }
    // The type is judged again on the descriptor, so Info describes the very file whose bytes are
    // read.
    if (::fstat(fd, &file.Info) != 0 || !S_ISREG(file.Info.st_mode)) {
        const int error = errno;
        ::close(fd);
        return unreadable(QStringLiteral("ist keine gewöhnliche Datei"), S_ISREG(file.Info.st_mode) ? error : 0);
    }
    const int error = ReadBounded(fd, file.Bytes, maxSize);
    ::close(fd);
    if (error == EFBIG)
        return unreadable(QStringLiteral("ist größer als %1 KiB").arg(maxSize / 1024), EFBIG);
    if (error != 0)
        return unreadable(QStringLiteral("ist nicht lesbar"), error);
    file.Result = LoadResult::Loaded;
    return file;
}

FileRights SettingsFileRights(const SettingsFolder& folder, const struct stat* existing)
{
    // The mask 0777 drops the file type and the set-id and sticky bits.
    if (existing != nullptr)
        return {existing->st_uid, existing->st_gid, static_cast<mode_t>(existing->st_mode & 0777)};
    // Umask 027 gives 0640. Umask 0277 would leave 0400, which the added 0600 turns into 0600.
    FileRights rights = PrivateFileRights(folder);
    // A umask that takes the owner's own write bit would make the next fold refuse the file.
    rights.Mode = (0666 & ~CurrentUmask()) | 0600;
    return rights;
}

FileRights PrivateFileRights(const SettingsFolder& folder)
{
    if (::geteuid() == 0 && folder.Owner() != 0)
        return {folder.Owner(), folder.Group(), 0600};
    return {::geteuid(), ::getegid(), 0600};
}

QByteArray RandomHex(int digits)
{
    QByteArray hex;
    // Each round adds 16 digits, padded so that leading zeros count. For 20 digits, two rounds
    // make 32 and the rest is cut off.
    while (hex.size() < digits)
        hex += QByteArray::number(QRandomGenerator::system()->generate64(), 16).rightJustified(16, '0');
    return hex.left(digits);
}

bool SyncFolder(int folderFd)
{
    return ::fsync(folderFd) == 0 || errno == EINVAL; // some file systems cannot sync a folder
}

LockResult TryWriteLock(int fd)
{
    // Start and length stay 0, which covers the file to its end however far it grows; the zeroed
    // l_pid is required by this kind of lock.
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    for (;;) {
        // An open file description lock belongs to this opening, not to the process: a second
        // opening in the same program is refused too. fd must be open for writing.
        if (::fcntl(fd, F_OFD_SETLK, &lock) == 0)
            return LockResult::Locked;
        if (errno == EINTR)
            continue;
        if (errno == ENOLCK || errno == EINVAL || errno == EOPNOTSUPP)
            return LockResult::Unsupported;
        // Every other error counts as Busy, so a caller does not go on as if it held the lock.
        return LockResult::Busy;
    }
}

NewFile::NewFile(int folderFd, int fd, QByteArray name) : folderFd_(folderFd), fd_(fd), name_(std::move(name)) {}

NewFile::~NewFile()
{
    // Unlinked before the close, so the lock is still held while the name disappears.
    if (!name_.isEmpty())
        ::unlinkat(folderFd_, name_.constData(), 0);
    if (fd_ >= 0)
        ::close(fd_);
}

// The source is left with fd -1 and an empty name, so its destructor neither closes nor unlinks
// what has moved here.
NewFile::NewFile(NewFile&& other) noexcept
    : folderFd_(other.folderFd_), fd_(std::exchange(other.fd_, -1)), name_(std::exchange(other.name_, {}))
{
}

std::optional<NewFile> NewFile::Write(const SettingsFolder& folder, const SaveNames& names, const QByteArray& bytes,
                                      const FileRights& rights, Failure& failure)
{
    std::optional<NewFile> file;
    for (int attempt = 0; !file && attempt < 10; ++attempt) {
        QByteArray name = names.NewPrefix + RandomHex(16);
        const int fd = ::openat(folder.Fd(), name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0) {
            failure = {QStringLiteral("ist nicht beschreibbar, im Ordner lässt sich keine Datei anlegen"), errno};
            return std::nullopt;
        }
        // A fold that locked it between the making and this lock is removing it, or has:
        // another name. Once locked here, no fold takes it.
        struct stat own = {};
        struct stat named = {};
        // Only Busy rejects the file; Unsupported goes on without a lock, or nothing could be
        // saved on such a file system.
        if (TryWriteLock(fd) == LockResult::Busy || ::fstat(fd, &own) != 0
            || ::fstatat(folder.Fd(), name.constData(), &named, AT_SYMLINK_NOFOLLOW) != 0 || !SameFile(own, named)) {
            ::close(fd);
            continue;
        }
        // From here the object owns descriptor and name, so each early return below also removes
        // the unfinished file.
        file.emplace(NewFile(folder.Fd(), fd, std::move(name)));
    }
    if (!file) {
        failure = {QStringLiteral("ist nicht beschreibbar, im Ordner lässt sich keine Datei anlegen"), EEXIST};
        return std::nullopt;
    }
    const int fd = file->fd_;
    struct stat made = {};
    ::fstat(fd, &made);
    // A refused change matters only if the owner would be wrong. If just the group differs, the
    // file keeps the group it was made with.
    if ((made.st_uid != rights.Owner || made.st_gid != rights.Group) && ::fchown(fd, rights.Owner, rights.Group) != 0
        && rights.Owner != made.st_uid && !NoRightsHere(errno)) {
        failure = {QStringLiteral("behielte nicht seinen Besitzer"), errno};
        return std::nullopt;
    }
    if (::fchmod(fd, rights.Mode) != 0 && !NoRightsHere(errno)) {
        failure = {QStringLiteral("behielte nicht seine Zugriffsrechte"), errno};
        return std::nullopt;
    }
    if (!WriteAll(fd, bytes.constData(), bytes.size())) {
        failure = {QStringLiteral("ließ sich nicht schreiben"), errno};
        return std::nullopt;
    }
    // Must come before Rename: otherwise a power cut could leave the final name on a file whose
    // contents never reached the disk.
    if (::fsync(fd) != 0) {
        failure = {QStringLiteral("ließ sich nicht auf die Platte schreiben"), errno};
        return std::nullopt;
    }
    return file;
}

bool NewFile::Rename(const QByteArray& name, Failure& failure)
{
    if (::renameat(folderFd_, name_.constData(), folderFd_, name.constData()) != 0) {
        failure = {QStringLiteral("ließ sich nicht ersetzen"), errno};
        return false;
    }
    // The destructor now has nothing to unlink; after a failed rename the name stays set and the
    // new file is removed. The descriptor and its lock last until destruction in both cases.
    name_.clear();
    return true;
}

std::vector<QByteArray> NamesBeginning(int folderFd, const QByteArray& prefix)
{
    std::vector<QByteArray> found;
    // Opened anew because fdopendir takes over the descriptor and closedir closes it; folderFd
    // stays open for the caller.
    const int fd = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* folder = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (folder == nullptr) {
        if (fd >= 0)
            ::close(fd);
        // A folder that cannot be listed looks the same to the caller as one without matches.
        return found;
    }
    while (const dirent* entry = ::readdir(folder)) {
        const QByteArray name(entry->d_name);
        if (name.startsWith(prefix))
            found.push_back(name);
    }
    ::closedir(folder);
    // readdir gives no particular order.
    std::sort(found.begin(), found.end());
    return found;
}

void RemoveAbandoned(const SettingsFolder& folder, const SaveNames& names)
{
    // The list is complete before the first removal, so unlinking does not disturb the listing.
    for (const QByteArray& name : NamesBeginning(folder.Fd(), names.NewPrefix)) {
        // Opened for writing because the write lock demands it. A file that cannot be opened is
        // passed over.
        const int fd = ::openat(folder.Fd(), name.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            continue;
        // Locked is required here, and Unsupported is not enough: without locks a living writer's
        // file cannot be told from an abandoned one, so it stays.
        struct stat own = {};
        struct stat named = {};
        // Held by its lock while this removes it: a writer that comes now finds it taken.
        if (::fstat(fd, &own) == 0 && S_ISREG(own.st_mode) && folder.Trusts(own.st_uid)
            && TryWriteLock(fd) == LockResult::Locked
            && ::fstatat(folder.Fd(), name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(own, named))
            ::unlinkat(folder.Fd(), name.constData(), 0);
        ::close(fd);
    }
}

} // namespace zanto
