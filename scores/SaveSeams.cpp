// The seams tests put in place of the disk, the kernel's locks and the clock of the save.
#include "SaveLock.h"
#include "SettingsFileTestSeam.h"

#include <unistd.h>

namespace zanto {

namespace {

test::WriteCall writeCall = nullptr;
test::RecordLockCall recordLockCall = nullptr;
test::StepHook stepHook = nullptr;
bool unnamedFilesAllowed = true;
std::chrono::milliseconds lockPatience = SettingsLockPatience;

} // namespace

std::chrono::milliseconds SettingsLockWait()
{
    return lockPatience;
}

namespace test {

void SetWriteCall(WriteCall write)
{
    writeCall = write;
}

WriteCall CurrentWriteCall()
{
    return writeCall != nullptr ? writeCall : ::write;
}

void SetRecordLockCall(RecordLockCall call)
{
    recordLockCall = call;
}

RecordLockCall CurrentRecordLockCall()
{
    return recordLockCall;
}

void SetUnnamedFilesAllowed(bool allowed)
{
    unnamedFilesAllowed = allowed;
}

bool UnnamedFilesAllowed()
{
    return unnamedFilesAllowed;
}

void SetStepHook(StepHook hook)
{
    stepHook = hook;
}

void Step(const char* step)
{
    if (stepHook != nullptr)
        stepHook(step);
}

void SetLockPatience(std::chrono::milliseconds patience)
{
    lockPatience = patience;
}

} // namespace test

} // namespace zanto
