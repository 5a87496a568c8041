#include "SaveLock.h"

#include "SaveMessages.h"
#include "SettingsFileTestSeam.h"
#include "SettingsFolder.h"
#include "WholeFile.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <csignal>
#include <thread>
#include <tuple>

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zanto {

namespace {

using Clock = std::chrono::steady_clock;

// Errors that say nothing about the lock, only about this moment.
bool Passing(int error)
{
    return error == EINTR || error == EMFILE || error == ENFILE || error == ENOMEM || error == EAGAIN;
}

constexpr int MaxPassingErrors = 50;

void Pause()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(2 + QRandomGenerator::global()->bounded(8)));
}

bool NoRecordLocks(int error)
{
    return error == ENOLCK || error == EINVAL || error == EOPNOTSUPP;
}

int RecordLock(int fd, short type, int command)
{
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    const test::RecordLockCall call = test::CurrentRecordLockCall();
    return call != nullptr ? call(fd, command, &lock) : ::fcntl(fd, command, &lock);
}

// A lock file of the user's that this user cannot open for writing (made under a umask of
// an older version): stale unless someone holds it.
bool NobodyHolds(int folderFd, const QByteArray& name)
{
    const int fd = ::openat(folderFd, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    const bool free = ::fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type == F_UNLCK;
    ::close(fd);
    return free;
}

// Who tracks the holder: every save makes a new lock file, so while they change, the saves
// ahead are moving.
class Patience {
public:
    explicit Patience(std::chrono::milliseconds patience) : patience_(patience) {}
    bool Exhausted(const struct stat& holder)
    {
        const std::tuple<dev_t, ino_t, time_t, long> now{holder.st_dev, holder.st_ino, holder.st_ctim.tv_sec,
                                                        holder.st_ctim.tv_nsec};
        if (now != holder_) {
            holder_ = now;
            changed_ = Clock::now();
            return false;
        }
        return Clock::now() - changed_ >= patience_;
    }

private:
    std::chrono::milliseconds patience_;
    std::tuple<dev_t, ino_t, time_t, long> holder_{};
    Clock::time_point changed_ = Clock::now();
};

QByteArray FirstLine(const char* path)
{
    QFile file(QString::fromLatin1(path));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readLine().trimmed();
}

// The start time of a process in clock ticks since boot: with the boot, it tells a process
// from a later one under the same number.
QByteArray StartTime(const QByteArray& pid)
{
    const QByteArray stat = FirstLine(("/proc/" + pid + "/stat").constData());
    const qsizetype end = stat.lastIndexOf(')');
    if (end < 0)
        return {};
    const QList<QByteArray> fields = stat.mid(end + 2).split(' ');
    return fields.size() > 19 ? fields[19] : QByteArray();
}

QByteArray HostName()
{
    char host[HOST_NAME_MAX + 1] = {};
    ::gethostname(host, sizeof host - 1);
    return host;
}

QByteArray ThisHolder()
{
    const QByteArray pid = QByteArray::number(::getpid());
    return "zanto3d held mark\nhost=" + HostName() + "\nboot=" + FirstLine("/proc/sys/kernel/random/boot_id")
        + "\npid=" + pid + "\nstart=" + StartTime(pid) + "\n";
}

QByteArray Field(const QByteArray& mark, const QByteArray& key)
{
    for (const QByteArray& line : mark.split('\n')) {
        if (line.startsWith(key + '='))
            return line.mid(key.size() + 1);
    }
    return {};
}

// Only what can be proved: a holder on another host may still be saving.
bool HolderGone(const QByteArray& mark)
{
    if (!mark.startsWith("zanto3d held mark\n") || Field(mark, "host") != HostName())
        return false;
    if (Field(mark, "boot") != FirstLine("/proc/sys/kernel/random/boot_id"))
        return true;
    const QByteArray pid = Field(mark, "pid");
    bool number = false;
    const pid_t holder = static_cast<pid_t>(pid.toLong(&number));
    if (!number || holder <= 0)
        return false;
    if (::kill(holder, 0) != 0 && errno == ESRCH)
        return true;
    // The same number under another start time: a later process.
    const QByteArray start = StartTime(pid);
    const QByteArray recorded = Field(mark, "start");
    return !start.isEmpty() && !recorded.isEmpty() && start != recorded;
}

void SayOnceThatLocksAreMissing(const SettingsFolder& folder)
{
    static bool said = false;
    if (said)
        return;
    said = true;
    ReportSettingsProblem(QStringLiteral("Das Dateisystem von %1 kennt keine Sperren; die Kopien des Spiels stimmen "
                                         "ihr Speichern über eine Markierungsdatei ab")
                              .arg(Quoted(folder.Path())));
}

} // namespace

SaveLock::SaveLock(const SettingsFolder& folder, const SaveNames& names, std::chrono::milliseconds patience)
    : folder_(folder), names_(names)
{
    TakeRecordLock(patience);
}

void SaveLock::TakeRecordLock(std::chrono::milliseconds patience)
{
    const int dir = folder_.Fd();
    const char* name = names_.Lock.constData();
    Patience holder(patience);
    int removed = 0;
    int passing = 0;
    auto retry = [&](int error) {
        if (!Passing(error) || ++passing > MaxPassingErrors) {
            error_ = error;
            return false;
        }
        Pause();
        return true;
    };
    for (;;) {
        int fd = -1;
        bool made = false;
        struct stat seen = {};
        if (::fstatat(dir, name, &seen, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT) {
                if (retry(errno))
                    continue;
                return;
            }
            // Made whole with its mode and owner, then linked in: no one ever sees a lock
            // file its own user cannot open for writing.
            NewFile::Failure failure;
            std::optional<NewFile> file =
                NewFile::Write(folder_, {}, PrivateFileRights(folder_), names_.WaitingTemporary, failure, false);
            if (file && file->LinkAs(names_.Lock, failure)) {
                fd = file->Release();
                made = true;
                test::Step("lock made");
            } else {
                if (failure.Error == EEXIST || failure.Error == ENOENT || retry(failure.Error))
                    continue;
                return;
            }
        } else if (S_ISREG(seen.st_mode) && folder_.Trusts(seen.st_uid)) {
            fd = ::openat(dir, name, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
            if (fd < 0) {
                const int error = errno;
                if (error == ENOENT || error == ELOOP)
                    continue; // replaced since it was looked at
                if (error == EACCES && NobodyHolds(dir, names_.Lock)) {
                    ::unlinkat(dir, name, 0);
                    continue;
                }
                if (error == EACCES) {
                    if (holder.Exhausted(seen)) {
                        state_ = State::HeldElsewhere;
                        return;
                    }
                    Pause();
                    continue;
                }
                if (retry(error))
                    continue;
                return;
            }
        } else {
            // A FIFO, a device, a link or someone else's file is nobody's lock: locks are
            // regular files the saves make for themselves. It is never opened; it goes.
            if (::unlinkat(dir, name, 0) != 0 && errno != ENOENT) {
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
        if (RecordLock(fd, F_WRLCK, F_OFD_SETLK) == 0) {
            // The holder before removes the file as it lets go: a lock on a file that is no
            // longer the name's is no lock.
            struct stat now = {};
            if (::fstatat(dir, name, &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == opened.st_dev
                && now.st_ino == opened.st_ino) {
                fd_ = fd;
                state_ = State::Held;
                return;
            }
            ::close(fd);
            continue;
        }
        const int error = errno;
        if (NoRecordLocks(error)) {
            if (made)
                ::unlinkat(dir, name, 0);
            ::close(fd);
            TakeHeldMark(patience);
            return;
        }
        ::close(fd);
        if (error != EAGAIN && error != EACCES) {
            if (retry(error))
                continue;
            return;
        }
        if (holder.Exhausted(opened)) {
            state_ = State::HeldElsewhere;
            return;
        }
        Pause();
    }
}

void SaveLock::TakeHeldMark(std::chrono::milliseconds patience)
{
    SayOnceThatLocksAreMissing(folder_);
    const int dir = folder_.Fd();
    Patience holder(patience);
    for (int attempt = 0;; ++attempt) {
        NewFile::Failure failure;
        std::optional<NewFile> mark =
            NewFile::Write(folder_, ThisHolder(), PrivateFileRights(folder_), names_.WaitingTemporary, failure);
        if (!mark) {
            error_ = failure.Error;
            return;
        }
        if (mark->LinkAs(names_.HeldMark, failure)) {
            struct stat held = {};
            ::fstatat(dir, names_.HeldMark.constData(), &held, AT_SYMLINK_NOFOLLOW);
            markDevice_ = held.st_dev;
            markInode_ = held.st_ino;
            heldMark_ = true;
            state_ = State::Held;
            return;
        }
        if (failure.Error != EEXIST) {
            error_ = failure.Error;
            return;
        }
        const WholeFile other = ReadWholeFile(dir, names_.HeldMark);
        if (other.Result == LoadResult::Missing)
            continue;
        if (other.Result == LoadResult::Loaded && HolderGone(other.Bytes)) {
            // Moved aside first: of two copies that found the same dead holder, only one
            // moves its mark; a live mark moved by mistake goes back at once.
            const QByteArray aside = names_.TemporaryPrefix + "stale-" + RandomSuffix();
            if (::renameat(dir, names_.HeldMark.constData(), dir, aside.constData()) == 0) {
                if (ReadWholeFile(dir, aside).Bytes != other.Bytes)
                    ::linkat(dir, aside.constData(), dir, names_.HeldMark.constData(), 0);
                ::unlinkat(dir, aside.constData(), 0);
            }
            continue;
        }
        if (holder.Exhausted(other.Info)) {
            state_ = State::HeldElsewhere;
            return;
        }
        Pause();
    }
}

bool SaveLock::StillHeld() const
{
    if (state_ != State::Held)
        return false;
    if (!heldMark_)
        return true;
    struct stat now = {};
    return ::fstatat(folder_.Fd(), names_.HeldMark.constData(), &now, AT_SYMLINK_NOFOLLOW) == 0
        && now.st_dev == markDevice_ && now.st_ino == markInode_;
}

SaveLock::~SaveLock()
{
    if (heldMark_ && StillHeld())
        ::unlinkat(folder_.Fd(), names_.HeldMark.constData(), 0);
    if (fd_ < 0)
        return;
    // Removed while still held, so no one who waits takes a lock on a file that is gone.
    ::unlinkat(folder_.Fd(), names_.Lock.constData(), 0);
    ::close(fd_);
}

QString LockObstacle(const SettingsFolder& folder, const SaveNames& names)
{
    struct stat seen = {};
    if (::fstatat(folder.Fd(), names.Lock.constData(), &seen, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(seen.st_mode))
        return {};
    return QStringLiteral("An der Stelle der Sperre %1 liegt ein Ordner; bis er entfernt ist, kommen die Ergebnisse "
                          "nicht in die Einstellungen")
        .arg(Quoted(folder.Path() + u'/' + QFile::decodeName(names.Lock)));
}

} // namespace zanto
