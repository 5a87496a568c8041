#pragma once

#include "SettingsFile.h"

#include <QString>

#include <chrono>

#include <sys/stat.h>
#include <sys/types.h>

namespace zanto {

class SettingsFolder;

// The lock every save holds while it reads and replaces the file and takes in what waits
// beside it.
//
// It is a record lock of the kernel (F_OFD_SETLK) on the lock file: it goes with the process
// that held it, however that process ends, and two books in one process exclude each other.
// The holder removes the lock file while it still holds it, so whoever waits on a removed
// file looks again. Only something that is provably nobody's lock is ever removed: a FIFO, a
// device, a link, another user's file, or a file of the user's that no one has locked. A
// lock file that cannot be opened or locked for any other reason (EACCES, EMFILE, ENFILE,
// EINTR) is retried and then reported, never taken for stale.
//
// Where the file system has no record locks (ENOLCK, EINVAL, EOPNOTSUPP: NFS without its
// lock service, some FUSE file systems), the lock is a file made whole and then linked to the
// held mark's name, which link(2) gives to one copy only; it records host, boot and process,
// and is taken over only when its holder is provably gone: the same host, and another boot or
// a process that no longer exists or is another one under the same number. This is said once
// on stderr.
class SaveLock {
public:
    enum class State { Held, HeldElsewhere, Failed };

    // Waits while other copies' saves hold the lock, as long as the lock changes hands; a
    // holder that keeps it for longer than patience has stopped or hung.
    SaveLock(const SettingsFolder& folder, const SaveNames& names, std::chrono::milliseconds patience);
    ~SaveLock();
    SaveLock(const SaveLock&) = delete;
    SaveLock& operator=(const SaveLock&) = delete;

    State Result() const { return state_; }
    // Why the lock could not be had, for the report.
    int Error() const { return error_; }
    // True while the held mark is still this lock's: checked again just before the rename,
    // where the file system has no record locks.
    bool StillHeld() const;

private:
    // What one look at the lock's name came to.
    enum class Next { Opened, Again, Wait, Stop };
    struct Attempt {
        int Fd = -1;
        bool Made = false;
        struct stat Seen = {};
    };

    void TakeRecordLock(std::chrono::milliseconds patience);
    Next OpenLockFile(Attempt& attempt);
    Next LockOpened(Attempt& attempt, std::chrono::milliseconds patience);
    bool Retry(int error);

    const SettingsFolder& folder_;
    const SaveNames& names_;
    int fd_ = -1;
    bool heldMark_ = false;
    dev_t markDevice_ = 0;
    ino_t markInode_ = 0;
    int error_ = 0;
    int passingErrors_ = 0;
    int removed_ = 0;
    State state_ = State::Failed;
};

// How long a save waits for a lock that does not change hands; a save takes milliseconds.
inline constexpr std::chrono::milliseconds SettingsLockPatience{5000};
// The wait saves use: SettingsLockPatience unless a test chose another.
std::chrono::milliseconds SettingsLockWait();

// What keeps the lock from ever being taken, named at start: something at the lock's name that
// no save may remove (a folder, or anything in a folder the user cannot change). Empty when
// there is nothing.
QString LockObstacle(const SettingsFolder& folder, const SaveNames& names);

} // namespace zanto
