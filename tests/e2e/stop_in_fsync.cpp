// Loaded into the program with LD_PRELOAD by an end-to-end test. The first fsync or fdatasync
// of a file that holds the text in ZANTO_STOP_AT_FSYNC_OF stops the whole process with
// SIGSTOP, before anything is synced: the test then holds the program in the middle of
// writing that file for as long as it needs, and SIGCONT lets it go on as if nothing had
// happened. Matching the content, not the name, finds the file the test means, whatever the
// program calls it: a record and a table being written go by names of the same kind, and a
// text only the table holds (a line written by hand) stops the fold, never the entry.

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

std::atomic<bool> stopped{false};

// The first MiB of the file behind the descriptor, read through a descriptor of its own, so
// a file opened for writing only is read as well.
bool Holds(int fd, std::string_view text)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
    const int own = ::open(path, O_RDONLY | O_CLOEXEC);
    if (own < 0)
        return false;
    static char bytes[1 << 20];
    size_t length = 0;
    ssize_t got = 0;
    while (length < sizeof bytes && (got = ::read(own, bytes + length, sizeof bytes - length)) > 0)
        length += static_cast<size_t>(got);
    ::close(own);
    return std::string_view(bytes, length).find(text) != std::string_view::npos;
}

void StopAtFirstMatch(int fd)
{
    const char* text = std::getenv("ZANTO_STOP_AT_FSYNC_OF");
    if (text == nullptr || *text == '\0' || stopped.load() || !Holds(fd, text))
        return;
    if (!stopped.exchange(true))
        std::raise(SIGSTOP);
}

using SyncCall = int (*)(int);

SyncCall Next(const char* name)
{
    // POSIX lets a symbol's address become a function pointer; copied, it needs no cast.
    void* symbol = ::dlsym(RTLD_NEXT, name);
    SyncCall call = nullptr;
    static_assert(sizeof call == sizeof symbol);
    std::memcpy(&call, &symbol, sizeof call);
    return call;
}

} // namespace

extern "C" int fsync(int fd)
{
    static const SyncCall next = Next("fsync");
    StopAtFirstMatch(fd);
    return next(fd);
}

extern "C" int fdatasync(int fd)
{
    static const SyncCall next = Next("fdatasync");
    StopAtFirstMatch(fd);
    return next(fd);
}
