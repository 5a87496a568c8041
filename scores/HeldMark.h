#pragma once

#include "SaveLock.h"

#include <chrono>

#include <sys/types.h>

namespace zanto {

// The lock where the file system has no record locks: a file with this host, boot and
// process, made whole and then linked to the held mark's name, which link(2) gives to one
// copy only. A crash leaves the mark behind; it is taken over only when its holder is provably
// gone (the same host, and another boot, or no process under that number, or another one
// started at another time). A holder on another host is waited for like a live one.
struct HeldMarkTaken {
    SaveLock::State Result = SaveLock::State::Failed;
    int Error = 0;
    dev_t Device = 0; // the mark's, to check it is still this copy's before the rename
    ino_t Inode = 0;
};

HeldMarkTaken TakeHeldMark(const SettingsFolder& folder, const SaveNames& names, std::chrono::milliseconds patience);

} // namespace zanto
