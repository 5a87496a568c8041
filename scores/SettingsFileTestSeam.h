#pragma once

// What tests put in place of the disk and the clock of the settings file; the program never
// includes this.

#include <chrono>

#include <sys/types.h>

namespace zanto::test {

// How saves write to their new files; nullptr restores ::write.
using WriteCall = ssize_t (*)(int fd, const void* data, size_t size);
void SetWriteCall(WriteCall write);

// How long a save waits for a lock that does not change hands.
void SetLockPatience(std::chrono::milliseconds patience);

} // namespace zanto::test
