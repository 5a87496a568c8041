#include "SaveLock.h"

#include "SaveMessages.h"
#include "SettingsFileTestSeam.h"
#include "SettingsFolder.h"
#include "HeldMark.h"
#include "LockWait.h"
#include "WholeFile.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zanto {

namespace {

// Errors that say nothing about the lock, only about this moment.
bool Passing(int error)
{
    return error == EINTR || error == EMFILE || error == ENFILE || error == ENOMEM || error == EAGAIN;
}

constexpr int MaxPassingErrors = 50;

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

} // namespace

SaveLock::SaveLock(const SettingsFolder& folder, const SaveNames& names, std::chrono::milliseconds patience)
    : folder_(folder), names_(names)
{
    TakeRecordLock(patience);
}

// Gives up on an error that says nothing about the lock only after it has come back again and
// again.
bool SaveLock::Retry(int error)
{
    if (!Passing(error) || ++passingErrors_ > MaxPassingErrors) {
        error_ = error;
        return false;
    }
    PauseBeforeRetry();
    return true;
}

void SaveLock::TakeRecordLock(std::chrono::milliseconds patience)
{
    LockPatience holder(patience);
    for (;;) {
        Attempt attempt;
        Next next = OpenLockFile(attempt);
        if (next == Next::Opened)
            next = LockOpened(attempt, patience);
        if (next == Next::Stop)
            return;
        if (next == Next::Wait) {
            if (holder.Exhausted(attempt.Seen)) {
                state_ = State::HeldElsewhere;
                return;
            }
            PauseBeforeRetry();
        }
    }
}

SaveLock::Next SaveLock::OpenLockFile(Attempt& attempt)
{
    const int dir = folder_.Fd();
    const char* name = names_.Lock.constData();
    if (::fstatat(dir, name, &attempt.Seen, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT)
            return Retry(errno) ? Next::Again : Next::Stop;
        // Made whole with its mode and owner, then linked in: no one ever sees a lock file
        // its own user cannot open for writing.
        NewFile::Failure failure;
        std::optional<NewFile> file =
            NewFile::Write(folder_, {}, PrivateFileRights(folder_), names_.WaitingTemporary, failure, false);
        if (!file || !file->LinkAs(names_.Lock, failure))
            return failure.Error == EEXIST || failure.Error == ENOENT || Retry(failure.Error) ? Next::Again : Next::Stop;
        attempt.Fd = file->Release();
        attempt.Made = true;
        test::Step("lock made");
        return Next::Opened;
    }
    if (!S_ISREG(attempt.Seen.st_mode) || !folder_.Trusts(attempt.Seen.st_uid)) {
        // A FIFO, a device, a link or someone else's file is nobody's lock: locks are regular
        // files the saves make for themselves. It is never opened; it goes.
        if (::unlinkat(dir, name, 0) != 0 && errno != ENOENT) {
            error_ = errno;
            return Next::Stop;
        }
        if (++removed_ > 100) {
            error_ = EBUSY;
            return Next::Stop;
        }
        return Next::Again;
    }
    attempt.Fd = ::openat(dir, name, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (attempt.Fd >= 0)
        return Next::Opened;
    const int error = errno;
    if (error == ENOENT || error == ELOOP)
        return Next::Again; // replaced since it was looked at
    if (error == EACCES) {
        if (!NobodyHolds(dir, names_.Lock))
            return Next::Wait;
        ::unlinkat(dir, name, 0);
        return Next::Again;
    }
    return Retry(error) ? Next::Again : Next::Stop;
}

SaveLock::Next SaveLock::LockOpened(Attempt& attempt, std::chrono::milliseconds patience)
{
    const int dir = folder_.Fd();
    const char* name = names_.Lock.constData();
    const int fd = attempt.Fd;
    if (::fstat(fd, &attempt.Seen) != 0 || !S_ISREG(attempt.Seen.st_mode)) {
        ::close(fd);
        return Next::Again;
    }
    if (RecordLock(fd, F_WRLCK, F_OFD_SETLK) == 0) {
        // The holder before removes the file as it lets go: a lock on a file that is no
        // longer the name's is no lock.
        struct stat now = {};
        if (::fstatat(dir, name, &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == attempt.Seen.st_dev
            && now.st_ino == attempt.Seen.st_ino) {
            fd_ = fd;
            state_ = State::Held;
            return Next::Stop;
        }
        ::close(fd);
        return Next::Again;
    }
    const int error = errno;
    ::close(fd);
    if (NoRecordLocks(error)) {
        if (attempt.Made)
            ::unlinkat(dir, name, 0);
        const HeldMarkTaken mark = TakeHeldMark(folder_, names_, patience);
        state_ = mark.Result;
        error_ = mark.Error;
        heldMark_ = mark.Result == State::Held;
        markDevice_ = mark.Device;
        markInode_ = mark.Inode;
        return Next::Stop;
    }
    if (error == EAGAIN || error == EACCES)
        return Next::Wait;
    return Retry(error) ? Next::Again : Next::Stop;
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
