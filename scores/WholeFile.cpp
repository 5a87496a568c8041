#include "WholeFile.h"

#include "SaveMessages.h"
#include "SettingsFileTestSeam.h"
#include "SettingsFolder.h"

#include <QRandomGenerator>

#include <algorithm>
#include <array>
#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace zanto {

namespace {

mode_t CurrentUmask()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

bool IsNameLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

QByteArray ProcPath(int fd)
{
    return "/proc/self/fd/" + QByteArray::number(fd);
}

// An unnamed file in the folder, where the file system and /proc allow giving it a name later.
int OpenUnnamed(int folderFd)
{
    if (!test::UnnamedFilesAllowed() || ::access("/proc/self/fd", X_OK) != 0)
        return -1;
    return ::openat(folderFd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
}

// False where someone else holds a lock on the file; true where it is locked now, and where
// the file system has no locks.
bool LockWhileNamed(int fd)
{
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0 || (errno != EAGAIN && errno != EACCES);
}

// One bounded loop: a file that grows while it is read is held to the same limit. Returns
// the read's error, EFBIG past the limit, 0 at the end of the file.
int ReadBounded(int fd, QByteArray& bytes)
{
    std::array<char, 65536> chunk{};
    for (;;) {
        const ssize_t got = ::read(fd, chunk.data(), chunk.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return got < 0 ? errno : 0;
        if (bytes.size() + got > MaxSettingsFileSize)
            return EFBIG;
        bytes.append(chunk.data(), got);
    }
}

} // namespace

QByteArray RandomSuffix()
{
    static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // Unique, not secret: only the user may add names to the folder (the folder rule), and
    // every name is taken without replacing anything. One number gives all six letters.
    QByteArray suffix(6, 'x');
    quint64 number = QRandomGenerator::global()->generate64();
    for (char& c : suffix) {
        c = Letters[number % 62];
        number /= 62;
    }
    return suffix;
}

bool IsTemporaryName(const QByteArray& name, const QByteArray& prefix)
{
    return name.size() == prefix.size() + 6 && name.startsWith(prefix)
        && std::all_of(name.begin() + prefix.size(), name.end(), IsNameLetter);
}

bool SyncFolder(int folderFd)
{
    return ::fsync(folderFd) == 0 || errno == EINVAL; // some file systems cannot sync a folder
}

WholeFile ReadWholeFile(int folderFd, const QByteArray& name, bool unlessLocked)
{
    WholeFile file;
    auto unreadable = [&file](const QString& why, int error) {
        file.Result = LoadResult::Unreadable;
        file.Problem = why;
        file.Error = error;
        file.Bytes.clear();
        return file;
    };
    struct stat seen = {};
    if (::fstatat(folderFd, name.constData(), &seen, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return file;
        return unreadable(QStringLiteral("ist nicht erreichbar"), errno);
    }
    // A FIFO or a device is never opened: opening alone may block or do something.
    if (!S_ISREG(seen.st_mode))
        return unreadable(QStringLiteral("ist keine gewöhnliche Datei"), 0);
    const int fd = ::openat(folderFd, name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT)
            return file; // removed since it was looked at
        return unreadable(errno == ELOOP ? QStringLiteral("ist keine gewöhnliche Datei") : QStringLiteral("ist nicht lesbar"),
                          errno == ELOOP ? 0 : errno);
    }
    if (::fstat(fd, &file.Info) != 0 || !S_ISREG(file.Info.st_mode)) {
        const int error = errno;
        ::close(fd);
        return unreadable(QStringLiteral("ist keine gewöhnliche Datei"), S_ISREG(file.Info.st_mode) ? error : 0);
    }
    if (unlessLocked) {
        struct flock lock = {};
        lock.l_type = F_RDLCK;
        lock.l_whence = SEEK_SET;
        if (::fcntl(fd, F_OFD_SETLK, &lock) != 0 && (errno == EAGAIN || errno == EACCES)) {
            ::close(fd);
            return unreadable(QStringLiteral("wird gerade geschrieben"), 0);
        }
    }
    const int error = ReadBounded(fd, file.Bytes);
    ::close(fd);
    if (error == EFBIG)
        return unreadable(QStringLiteral("ist größer als 16 MiB"), EFBIG);
    if (error != 0)
        return unreadable(QStringLiteral("ist nicht lesbar"), error);
    file.Result = LoadResult::Loaded;
    return file;
}

FileRights SettingsFileRights(const SettingsFolder& folder, const struct stat* existing)
{
    if (existing != nullptr)
        return {existing->st_uid, existing->st_gid, static_cast<mode_t>(existing->st_mode & 0777)};
    FileRights rights = PrivateFileRights(folder);
    // A umask that takes the owner's own write bit would make the next save refuse the file.
    rights.Mode = (0666 & ~CurrentUmask()) | 0600;
    return rights;
}

FileRights PrivateFileRights(const SettingsFolder& folder)
{
    if (::geteuid() == 0 && folder.Owner() != 0)
        return {folder.Owner(), folder.Group(), 0600};
    return {::geteuid(), ::getegid(), 0600};
}

NewFile::NewFile(int folderFd, int fd, QByteArray prefix, QByteArray temporaryName, dev_t device, ino_t inode)
    : folderFd_(folderFd)
    , fd_(fd)
    , prefix_(std::move(prefix))
    , temporaryName_(std::move(temporaryName))
    , device_(device)
    , inode_(inode)
{
}

NewFile::~NewFile()
{
    if (fd_ >= 0)
        ::close(fd_);
    if (!temporaryName_.isEmpty())
        ::unlinkat(folderFd_, temporaryName_.constData(), 0);
}

NewFile::NewFile(NewFile&& other) noexcept
    : folderFd_(other.folderFd_)
    , fd_(std::exchange(other.fd_, -1))
    , prefix_(std::move(other.prefix_))
    , temporaryName_(std::exchange(other.temporaryName_, {}))
    , device_(other.device_)
    , inode_(other.inode_)
{
}

std::optional<NewFile> NewFile::Write(const SettingsFolder& folder, const QByteArray& bytes, const FileRights& rights,
                                      const QByteArray& temporaryPrefix, Failure& failure, bool sync)
{
    QByteArray temporaryName;
    int fd = OpenUnnamed(folder.Fd());
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temporaryName = temporaryPrefix + RandomSuffix();
        fd = ::openat(folder.Fd(), temporaryName.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            break;
        // Locked while it has a temporary name: a clean-up takes only those no one writes. One
        // that came between the making and the lock holds the file while it removes it: the
        // file is given up for another name.
        if (fd >= 0 && !LockWhileNamed(fd)) {
            ::close(fd);
            fd = -1;
        }
    }
    if (fd < 0) {
        failure = {QStringLiteral("ist nicht beschreibbar, im Ordner lässt sich keine Datei anlegen"), errno};
        return std::nullopt;
    }
    struct stat made = {};
    ::fstat(fd, &made);
    NewFile file(folder.Fd(), fd, temporaryPrefix, temporaryName, made.st_dev, made.st_ino);
    if ((made.st_uid != rights.Owner || made.st_gid != rights.Group) && ::fchown(fd, rights.Owner, rights.Group) != 0) {
        // The user's own file keeps the user; a group the user is not in cannot be kept.
        if (rights.Owner != made.st_uid) {
            failure = {QStringLiteral("behielte nicht seinen Besitzer"), errno};
            return std::nullopt;
        }
    }
    if (::fchmod(fd, rights.Mode) != 0) {
        failure = {QStringLiteral("behielte nicht seine Zugriffsrechte"), errno};
        return std::nullopt;
    }
    if (!WriteAll(fd, bytes.constData(), bytes.size())) {
        failure = {QStringLiteral("ließ sich nicht schreiben"), errno};
        return std::nullopt;
    }
    if (sync && ::fsync(fd) != 0) {
        failure = {QStringLiteral("ließ sich nicht auf die Platte schreiben"), errno};
        return std::nullopt;
    }
    return file;
}

int NewFile::Release()
{
    if (!temporaryName_.isEmpty())
        ::unlinkat(folderFd_, temporaryName_.constData(), 0);
    temporaryName_.clear();
    return std::exchange(fd_, -1);
}

bool NewFile::LinkAs(const QByteArray& name, Failure& failure)
{
    if (!temporaryName_.isEmpty()) {
        if (::linkat(folderFd_, temporaryName_.constData(), folderFd_, name.constData(), 0) == 0)
            return true;
        failure = {QStringLiteral("ließ sich nicht anlegen"), errno};
        return false;
    }
    // Root may link the descriptor itself; everyone else goes through /proc.
    if (::linkat(fd_, "", folderFd_, name.constData(), AT_EMPTY_PATH) == 0)
        return true;
    if (::linkat(AT_FDCWD, ProcPath(fd_).constData(), folderFd_, name.constData(), AT_SYMLINK_FOLLOW) == 0)
        return true;
    failure = {QStringLiteral("ließ sich nicht anlegen"), errno};
    return false;
}

bool NewFile::Rename(const QByteArray& name, Failure& failure)
{
    if (temporaryName_.isEmpty()) {
        for (int attempt = 0; attempt < 100 && temporaryName_.isEmpty(); ++attempt) {
            const QByteArray candidate = prefix_ + RandomSuffix();
            if (LinkAs(candidate, failure))
                temporaryName_ = candidate;
            else if (failure.Error != EEXIST)
                return false;
        }
    }
    test::Step("before rename");
    if (::renameat(folderFd_, temporaryName_.constData(), folderFd_, name.constData()) != 0) {
        failure = {QStringLiteral("ließ sich nicht ersetzen"), errno};
        return false;
    }
    temporaryName_.clear();
    return true;
}

QByteArray NewFile::Publish(const QByteArray& prefix, Failure& failure)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray candidate = prefix + RandomSuffix();
        // A link, not a rename: a name that another file took meanwhile is never replaced.
        if (LinkAs(candidate, failure)) {
            if (!temporaryName_.isEmpty())
                ::unlinkat(folderFd_, temporaryName_.constData(), 0);
            temporaryName_.clear();
            return candidate;
        }
        if (failure.Error != EEXIST)
            return {};
    }
    return {};
}

} // namespace zanto
