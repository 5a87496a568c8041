#pragma once

// What tests put in place of the disk, the kernel's locks and the clock of the settings
// file, and where they step in; the program never includes this.

#include <chrono>

#include <sys/types.h>

struct flock;

namespace zanto::test {

// How saves write to their new files; nullptr restores ::write.
using WriteCall = ssize_t (*)(int fd, const void* data, size_t size);
void SetWriteCall(WriteCall write);
WriteCall CurrentWriteCall();

// How the lock asks the kernel for a record lock (fcntl with F_OFD_SETLK); nullptr restores
// ::fcntl. A test makes it fail as a file system without locks does.
using RecordLockCall = int (*)(int fd, int command, struct flock* lock);
void SetRecordLockCall(RecordLockCall call);
RecordLockCall CurrentRecordLockCall();

// False makes every new file go the way of a file system without unnamed temporary files.
void SetUnnamedFilesAllowed(bool allowed);
bool UnnamedFilesAllowed();

// Called at the named moments of the protocol ("folder made", "lock made", "before rename"),
// so that a race test can swap a path exactly there; nullptr for none.
using StepHook = void (*)(const char* step);
void SetStepHook(StepHook hook);
void Step(const char* step);

// How long a save waits for a lock that does not change hands.
void SetLockPatience(std::chrono::milliseconds patience);

} // namespace zanto::test
