#include "SettingsFile.h"

#include "SettingsFileTestSeam.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>
#include <tuple>

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zanto {

namespace {

test::WriteCall writeCall = nullptr;
std::chrono::milliseconds lockPatience = SettingsLockPatience;

QByteArray Native(const QString& path)
{
    return QFile::encodeName(path);
}

QString FolderOf(const QString& path)
{
    return QFileInfo(path).absolutePath();
}

// Also a path whose folder is a file: nothing lies there.
bool NoSuchFile(int error)
{
    return error == ENOENT || error == ENOTDIR;
}

mode_t CurrentUmask()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

int OpenForReading(const QString& path)
{
    // Should the name have been swapped for a FIFO, a device or a link since it was looked
    // at, the open neither blocks nor follows it.
    return ::open(Native(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
}

bool TryRecordLock(int fd, short type)
{
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    // Of the open file, not of the process: two books in one process exclude each other, and
    // closing some other descriptor of the file does not drop it.
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

// A file root makes in another user's folder is that user's, so the user can go on using it.
void GiveToFolderOwner(int fd, const QString& folder)
{
    if (::geteuid() != 0)
        return;
    struct stat info = {};
    if (::stat(Native(folder).constData(), &info) != 0 || info.st_uid == 0)
        return;
    [[maybe_unused]] const int ignored = ::fchown(fd, info.st_uid, info.st_gid);
}

bool WriteAll(int fd, const QByteArray& bytes, test::WriteCall write)
{
    const char* data = bytes.constData();
    auto left = static_cast<size_t>(bytes.size());
    while (left > 0) {
        const ssize_t written = write(fd, data, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            if (written == 0)
                errno = ENOSPC;
            return false;
        }
        data += written;
        left -= static_cast<size_t>(written);
    }
    return true;
}

// Folders on the way to a followed link or its end: the user's or root's, and either closed
// to others or sticky, where others may add names but not replace the user's.
bool FolderIsSafe(const QString& folder)
{
    char* resolved = ::realpath(Native(folder).constData(), nullptr);
    if (resolved == nullptr)
        return false;
    QByteArray path(resolved);
    std::free(resolved);
    const uid_t user = ::geteuid();
    for (;;) {
        struct stat info = {};
        if (::lstat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode))
            return false;
        if (info.st_uid != user && info.st_uid != 0)
            return false;
        if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (info.st_mode & S_ISVTX) == 0)
            return false;
        if (path == "/")
            return true;
        const qsizetype slash = path.lastIndexOf('/');
        path = slash <= 0 ? QByteArray("/") : path.left(slash);
    }
}

// Closes the descriptor and removes the unfinished temporary file on every way out but one.
class TemporaryFile {
public:
    explicit TemporaryFile(const QString& target)
        : name_(Native(AuxiliaryName(target, QStringLiteral(".XXXXXX"))))
    {
        fd_ = ::mkostemp(name_.data(), O_CLOEXEC);
        created_ = fd_ >= 0;
    }
    ~TemporaryFile()
    {
        if (fd_ >= 0)
            ::close(fd_);
        if (created_ && !renamed_)
            ::unlink(name_.constData());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    bool Created() const { return created_; }
    int Fd() const { return fd_; }
    const char* Name() const { return name_.constData(); }
    // The close is checked as well: some file systems report a failed write only here.
    bool Close()
    {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }
    void Renamed() { renamed_ = true; }

private:
    QByteArray name_;
    int fd_ = -1;
    bool created_ = false;
    bool renamed_ = false;
};

QString Shown(const QString& path)
{
    return QStringLiteral("\u201E") + path + QStringLiteral("\u201C");
}

void ReportNotSaved(const QString& path, const QString& why, int error)
{
    ReportSettingsProblem(QStringLiteral("Einstellungen nicht gespeichert: %1 %2").arg(Shown(path), why), error);
}

// FNV-1a of the name's bytes: short, stable, and the same in every copy.
QString NameHash(const QByteArray& name)
{
    quint64 hash = 14695981039346656037ull;
    for (const char c : name)
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return QStringLiteral("%1").arg(hash, 16, 16, QLatin1Char('0'));
}

// The longest suffix any name beside the file carries.
constexpr int LongestSuffix = 15; // ".pending-XXXXXX"

QString AuxiliaryBase(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    const QByteArray bytes = Native(name);
    if (bytes.size() + 1 + LongestSuffix <= NAME_MAX)
        return name;
    return QStringLiteral("zanto3d-") + NameHash(bytes);
}

QString PendingPrefix(const QString& path)
{
    return QStringLiteral(".") + AuxiliaryBase(path) + QStringLiteral(".pending-");
}

// Names of mkostemp's pattern: the prefix and six letters or digits.
bool IsTemporaryName(const QByteArray& name, const QByteArray& prefix)
{
    if (name.size() != prefix.size() + 6 || !name.startsWith(prefix))
        return false;
    return std::all_of(name.begin() + prefix.size(), name.end(),
                       [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); });
}

template <typename Visit>
void ForEachName(const QString& folder, Visit visit)
{
    DIR* dir = ::opendir(Native(folder).constData());
    if (dir == nullptr)
        return;
    while (const dirent* entry = ::readdir(dir))
        visit(QByteArray(entry->d_name));
    ::closedir(dir);
}

} // namespace

namespace test {

void SetWriteCall(WriteCall write)
{
    writeCall = write;
}

void SetLockPatience(std::chrono::milliseconds patience)
{
    lockPatience = patience;
}

} // namespace test

std::chrono::milliseconds SettingsLockWait()
{
    return lockPatience;
}

QString SettingsFileName(const QString& executablePath)
{
    const qsizetype nameStart = executablePath.lastIndexOf(u'/') + 1;
    const qsizetype dot = executablePath.lastIndexOf(u'.');
    if (dot >= nameStart)
        return executablePath.left(dot) + QStringLiteral(".ini");
    return executablePath + QStringLiteral(".ini");
}

void ReportSettingsProblem(const QString& sentence, int error)
{
    QString text = QStringLiteral("3d-Zanto: ") + sentence;
    if (error != 0)
        text += QStringLiteral(" (") + QString::fromLocal8Bit(std::strerror(error)) + u')';
    const QByteArray line = text.toLocal8Bit() + '\n';

    // A reader of stderr that went away must not end the program with SIGPIPE: the signal is
    // held back for this write and, if the write raised it, taken back.
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    sigset_t before;
    sigset_t pending;
    ::pthread_sigmask(SIG_BLOCK, &pipeSignal, &before);
    sigpending(&pending);
    const bool alreadyPending = sigismember(&pending, SIGPIPE) == 1;
    // A line that does not get through is lost; there is nowhere else to say so.
    [[maybe_unused]] const bool written = WriteAll(STDERR_FILENO, line, ::write);
    if (!alreadyPending) {
        sigpending(&pending);
        if (sigismember(&pending, SIGPIPE) == 1) {
            const timespec now = {};
            ::sigtimedwait(&pipeSignal, nullptr, &now);
        }
    }
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

QString AuxiliaryName(const QString& path, const QString& suffix)
{
    return FolderOf(path) + QStringLiteral("/.") + AuxiliaryBase(path) + suffix;
}

QString ResolveSettingsPath(const QString& fileName)
{
    const uid_t user = ::geteuid();
    QString current = QFileInfo(fileName).absoluteFilePath();
    // As many links as the system itself follows.
    for (int hop = 0; hop < 40; ++hop) {
        struct stat info = {};
        if (::lstat(Native(current).constData(), &info) != 0) {
            if (hop == 0)
                return fileName;
            return {}; // dangling: following it would create a file elsewhere
        }
        if (!S_ISLNK(info.st_mode)) {
            if (hop == 0)
                return fileName;
            if (!S_ISREG(info.st_mode) || info.st_uid != user || !FolderIsSafe(FolderOf(current)))
                return {};
            return current;
        }
        // Someone else's link, or one in a folder where someone else could have put it, could
        // point anywhere the user may write.
        if ((info.st_uid != user && info.st_uid != 0) || !FolderIsSafe(FolderOf(current)))
            return {};
        QByteArray target(static_cast<qsizetype>(PATH_MAX), '\0');
        const ssize_t size = ::readlink(Native(current).constData(), target.data(), static_cast<size_t>(target.size()));
        if (size <= 0 || size >= target.size())
            return {};
        target.truncate(size);
        const QString next = QFile::decodeName(target);
        current = QFileInfo(next).isAbsolute() ? next : FolderOf(current) + u'/' + next;
    }
    return {};
}

SettingsFileBytes ReadSettingsFile(const QString& fileName)
{
    // Another copy's save renames its new file over this one at any moment: a file that is
    // not the one looked at is looked at again.
    for (int attempt = 0; attempt < 20; ++attempt) {
        const QString path = ResolveSettingsPath(fileName);
        if (path.isEmpty())
            return {LoadResult::Unreadable, {}, QStringLiteral("ist ein Verweis, dem nicht gefolgt wird"), 0};
        struct stat before = {};
        if (::lstat(Native(path).constData(), &before) != 0) {
            if (NoSuchFile(errno))
                return {LoadResult::Missing, {}, {}, 0};
            return {LoadResult::Unreadable, {}, QStringLiteral("ist nicht erreichbar"), errno};
        }
        if (S_ISLNK(before.st_mode))
            continue; // made a link since it was resolved
        if (!S_ISREG(before.st_mode))
            return {LoadResult::Unreadable, {}, QStringLiteral("ist keine gewöhnliche Datei"), 0};
        if (before.st_size > MaxSettingsFileSize)
            return {LoadResult::Unreadable, {}, QStringLiteral("ist größer als 16 MiB"), EFBIG};

        const int fd = OpenForReading(path);
        if (fd < 0) {
            if (NoSuchFile(errno) || errno == ELOOP)
                continue;
            return {LoadResult::Unreadable, {}, QStringLiteral("ist nicht lesbar"), errno};
        }
        struct stat opened = {};
        if (::fstat(fd, &opened) != 0) {
            const int error = errno;
            ::close(fd);
            return {LoadResult::Unreadable, {}, QStringLiteral("ist nicht lesbar"), error};
        }
        if (!S_ISREG(opened.st_mode)) {
            ::close(fd);
            return {LoadResult::Unreadable, {}, QStringLiteral("ist keine gewöhnliche Datei"), 0};
        }
        if (opened.st_dev != before.st_dev || opened.st_ino != before.st_ino) {
            ::close(fd);
            continue;
        }
        QByteArray bytes;
        bytes.reserve(static_cast<qsizetype>(opened.st_size));
        std::array<char, 65536> chunk{};
        int error = 0;
        bool tooLarge = false;
        for (;;) {
            const ssize_t got = ::read(fd, chunk.data(), chunk.size());
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0) {
                error = errno;
                break;
            }
            if (got == 0)
                break;
            bytes.append(chunk.data(), got);
            // A file that grows while it is read is held to the same limit.
            if (bytes.size() > MaxSettingsFileSize) {
                tooLarge = true;
                break;
            }
        }
        ::close(fd);
        if (tooLarge)
            return {LoadResult::Unreadable, {}, QStringLiteral("ist größer als 16 MiB"), EFBIG};
        if (error != 0)
            return {LoadResult::Unreadable, {}, QStringLiteral("ist nicht lesbar"), error};
        return {LoadResult::Loaded, std::move(bytes), {}, 0};
    }
    return {LoadResult::Unreadable, {}, QStringLiteral("wird ständig ersetzt"), 0};
}

bool WriteSettingsFile(const QByteArray& bytes, const QString& fileName)
{
    const test::WriteCall write = writeCall != nullptr ? writeCall : ::write;
    const QString path = ResolveSettingsPath(fileName);
    if (path.isEmpty()) {
        ReportNotSaved(fileName, QStringLiteral("ist ein Verweis, dem nicht gefolgt wird"), 0);
        return false;
    }

    struct stat old = {};
    const bool exists = ::lstat(Native(path).constData(), &old) == 0;
    if (!exists && !NoSuchFile(errno)) {
        ReportNotSaved(path, QStringLiteral("ist nicht erreichbar"), errno);
        return false;
    }
    if (exists && !S_ISREG(old.st_mode)) {
        ReportNotSaved(path, QStringLiteral("ist keine gewöhnliche Datei"), 0);
        return false;
    }

    // The new content goes to a temporary file beside the old one and replaces it only once
    // it is complete and on the disk; without write access to the folder the save gives up
    // rather than truncating the old file in place.
    TemporaryFile temporary(path);
    if (!temporary.Created()) {
        ReportNotSaved(path, QStringLiteral("ist nicht beschreibbar, im Ordner lässt sich keine Datei anlegen"), errno);
        return false;
    }
    // Marks the file as a live save's: a later save removes only unlocked ones.
    TryRecordLock(temporary.Fd(), F_WRLCK);
    struct stat made = {};
    if (::fstat(temporary.Fd(), &made) != 0) {
        ReportNotSaved(path, QStringLiteral("lässt sich nicht prüfen"), errno);
        return false;
    }
    // The replacement belongs to whom the old file belonged, with its mode, never with set-id
    // bits; a run as root must not leave the user a file that only root may change. A new
    // file gets the usual mode for the user's umask and, made by root in a user's folder,
    // that user as owner.
    uid_t owner = made.st_uid;
    gid_t group = made.st_gid;
    mode_t mode = 0666 & ~CurrentUmask();
    if (exists) {
        owner = old.st_uid;
        group = old.st_gid;
        mode = old.st_mode & 0777;
    } else if (::geteuid() == 0) {
        struct stat folder = {};
        if (::stat(Native(FolderOf(path)).constData(), &folder) == 0 && folder.st_uid != 0) {
            owner = folder.st_uid;
            group = folder.st_gid;
        }
    }
    if ((made.st_uid != owner || made.st_gid != group) && ::fchown(temporary.Fd(), owner, group) != 0) {
        // The user's own file keeps the user; a group the user is not in cannot be kept.
        if (owner != made.st_uid) {
            ReportNotSaved(path, QStringLiteral("behielte nicht seinen Besitzer"), errno);
            return false;
        }
    }
    if (::fchmod(temporary.Fd(), mode) != 0) {
        ReportNotSaved(path, QStringLiteral("behielte nicht seine Zugriffsrechte"), errno);
        return false;
    }
    if (!WriteAll(temporary.Fd(), bytes, write)) {
        ReportNotSaved(path, QStringLiteral("ließ sich nicht schreiben"), errno);
        return false;
    }
    if (::fsync(temporary.Fd()) != 0) {
        ReportNotSaved(path, QStringLiteral("ließ sich nicht auf die Platte schreiben"), errno);
        return false;
    }
    if (!temporary.Close()) {
        ReportNotSaved(path, QStringLiteral("ließ sich nicht schließen"), errno);
        return false;
    }
    if (::rename(temporary.Name(), Native(path).constData()) != 0) {
        ReportNotSaved(path, QStringLiteral("ließ sich nicht ersetzen"), errno);
        return false;
    }
    temporary.Renamed();
    return true;
}

SettingsLock::SettingsLock(const QString& path, std::chrono::milliseconds patience)
{
    const QString fileName = QFileInfo(path).fileName();
    name_ = Native(fileName).size() + 5 <= NAME_MAX ? path + QStringLiteral(".lock")
                                                    : AuxiliaryName(path, QStringLiteral(".lock"));
    const QByteArray name = Native(name_);
    using Clock = std::chrono::steady_clock;
    auto changed = Clock::now();
    std::tuple<dev_t, ino_t, time_t, long> holder{};
    int removed = 0;
    // Saves make their locks for the user, or for the folder's owner when root saves there.
    struct stat folder = {};
    const uid_t folderOwner = ::stat(Native(FolderOf(path)).constData(), &folder) == 0 ? folder.st_uid : ::geteuid();
    for (;;) {
        int fd = -1;
        struct stat seen = {};
        if (::lstat(name.constData(), &seen) != 0) {
            if (errno != ENOENT) {
                error_ = errno;
                return;
            }
            fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
            if (fd < 0) {
                if (errno == EEXIST)
                    continue;
                error_ = errno;
                return;
            }
            GiveToFolderOwner(fd, FolderOf(path));
        } else if (S_ISREG(seen.st_mode) && (seen.st_uid == ::geteuid() || seen.st_uid == folderOwner)) {
            fd = ::open(name.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
            if (fd < 0 && (errno == ENOENT || errno == ELOOP))
                continue; // replaced since it was looked at
        }
        if (fd < 0) {
            // A FIFO, a device, a link, someone else's file or one this user cannot open is
            // nobody's lock: locks are regular files the saves make for themselves. It is
            // never opened; it goes.
            if (::unlink(name.constData()) != 0 && errno != ENOENT) {
                error_ = errno;
                return;
            }
            if (++removed > 100) {
                error_ = EBUSY;
                return;
            }
            continue;
        }
        struct stat opened = {};
        if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
            ::close(fd);
            continue;
        }
        if (TryRecordLock(fd, F_WRLCK)) {
            // The holder before removes the file as it lets go: a lock on a file that is no
            // longer the name's is no lock.
            struct stat now = {};
            if (::lstat(name.constData(), &now) == 0 && now.st_dev == opened.st_dev && now.st_ino == opened.st_ino) {
                fd_ = fd;
                state_ = State::Held;
                return;
            }
            ::close(fd);
            continue;
        }
        const int error = errno;
        ::close(fd);
        if (error != EAGAIN && error != EACCES) {
            error_ = error;
            return;
        }
        // Every save makes a new lock file: while they change, the saves ahead are moving.
        const std::tuple<dev_t, ino_t, time_t, long> now{opened.st_dev, opened.st_ino, opened.st_ctim.tv_sec,
                                                        opened.st_ctim.tv_nsec};
        if (now != holder) {
            holder = now;
            changed = Clock::now();
        } else if (Clock::now() - changed >= patience) {
            state_ = State::HeldElsewhere;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2 + QRandomGenerator::global()->bounded(8)));
    }
}

SettingsLock::~SettingsLock()
{
    if (fd_ < 0)
        return;
    // Removed while still held, so no one who waits takes a lock on a file that is gone.
    ::unlink(Native(name_).constData());
    ::close(fd_);
}

void RemoveLeftovers(const QString& path)
{
    const QString folder = FolderOf(path);
    const QByteArray prefix = Native(QStringLiteral(".") + AuxiliaryBase(path) + u'.');
    ForEachName(folder, [&](const QByteArray& name) {
        if (!IsTemporaryName(name, prefix))
            return;
        // Only a save under this lock makes these; one that is not locked was left by a
        // save that died.
        const QByteArray full = Native(folder) + '/' + name;
        const int fd = OpenForReading(QFile::decodeName(full));
        if (fd >= 0) {
            struct stat info = {};
            const bool unlocked = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && TryRecordLock(fd, F_RDLCK);
            ::close(fd);
            if (!unlocked)
                return;
        }
        ::unlink(full.constData());
    });
}

QString WritePendingChanges(const QString& path, const QByteArray& bytes, int& error)
{
    QByteArray name = Native(FolderOf(path) + u'/' + PendingPrefix(path) + QStringLiteral("XXXXXX"));
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return {};
    }
    // Locked while it is written: a save that finds it unlocked and empty knows it is left over.
    TryRecordLock(fd, F_WRLCK);
    GiveToFolderOwner(fd, FolderOf(path));
    const bool written = ::fchmod(fd, 0600) == 0 && WriteAll(fd, bytes, writeCall != nullptr ? writeCall : ::write)
        && ::fsync(fd) == 0;
    error = written ? 0 : errno;
    if (::close(fd) != 0 && written)
        error = errno;
    if (error != 0) {
        ::unlink(name.constData());
        return {};
    }
    return QFile::decodeName(name);
}

std::vector<PendingChanges> ReadPendingChanges(const QString& path)
{
    const QString folder = FolderOf(path);
    const QByteArray prefix = Native(PendingPrefix(path));
    struct stat folderInfo = {};
    ::stat(Native(folder).constData(), &folderInfo);
    const uid_t user = ::geteuid();
    struct Found {
        timespec Time;
        PendingChanges Changes;
    };
    std::vector<Found> found;
    ForEachName(folder, [&](const QByteArray& name) {
        if (!IsTemporaryName(name, prefix))
            return;
        const QString full = folder + u'/' + QFile::decodeName(name);
        const int fd = OpenForReading(full);
        if (fd < 0)
            return;
        struct stat info = {};
        QByteArray bytes;
        const bool usable = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)
            && (info.st_uid == user || info.st_uid == 0 || info.st_uid == folderInfo.st_uid)
            && info.st_size <= MaxSettingsFileSize && TryRecordLock(fd, F_RDLCK);
        if (usable) {
            std::array<char, 65536> chunk{};
            for (;;) {
                const ssize_t got = ::read(fd, chunk.data(), chunk.size());
                if (got < 0 && errno == EINTR)
                    continue;
                if (got <= 0 || bytes.size() + got > MaxSettingsFileSize)
                    break;
                bytes.append(chunk.data(), got);
            }
        }
        ::close(fd);
        if (!usable)
            return;
        // Made a moment ago and not yet locked by its writer.
        if (bytes.isEmpty() && std::time(nullptr) - info.st_mtim.tv_sec < 10)
            return;
        found.push_back({info.st_mtim, {full, std::move(bytes)}});
    });
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        return std::tie(a.Time.tv_sec, a.Time.tv_nsec, a.Changes.Name) < std::tie(b.Time.tv_sec, b.Time.tv_nsec, b.Changes.Name);
    });
    std::vector<PendingChanges> result;
    result.reserve(found.size());
    for (Found& item : found)
        result.push_back(std::move(item.Changes));
    return result;
}

void RemovePendingChanges(const std::vector<PendingChanges>& taken)
{
    for (const PendingChanges& pending : taken)
        ::unlink(Native(pending.Name).constData());
}

} // namespace zanto
