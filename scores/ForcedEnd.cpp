#include "ForcedEnd.h"

#include "SaveMessages.h"
#include "SettingsFile.h"
#include "SettingsFolder.h"
#include "WholeFile.h"

#include <QFile>

#include <array>
#include <atomic>
#include <ctime>
#include <cerrno>
#include <vector>

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zanto {

namespace {

// Names tried in turn: another file may have taken one since they were chosen.
constexpr int Candidates = 3;

// Everything the handler reads; changed only with the quit signals held back.
struct Armed {
    bool Active = false;
    int FolderFd = -1;
    bool GiveAway = false;
    uid_t Owner = 0;
    gid_t Group = 0;
    QByteArray Changes;
    std::array<QByteArray, Candidates> Names;
    QByteArray TemporaryName;
    std::array<QByteArray, Candidates> Kept;
    QByteArray Failed;
};

Armed armed;

// A signal may be handled on any of the program's threads, where holding it back on this one
// does not reach: the held sections and a forced end also take turns through this.
enum Turn : int { Free, Held, Ending };
std::atomic<int> turn{Free};
thread_local int heldDepth = 0;

sigset_t QuitSet()
{
    sigset_t set;
    sigemptyset(&set);
    for (int number : {SIGTERM, SIGINT, SIGHUP, SIGALRM})
        sigaddset(&set, number);
    return set;
}

bool SameFile(int a, int b)
{
    struct stat first = {};
    struct stat second = {};
    return ::fstat(a, &first) == 0 && ::fstat(b, &second) == 0 && first.st_dev == second.st_dev
        && first.st_ino == second.st_ino;
}

// Only calls a signal handler may make from here on.
void ProcPath(int fd, char (&path)[32])
{
    const char prefix[] = "/proc/self/fd/";
    std::size_t at = 0;
    for (; prefix[at] != '\0'; ++at)
        path[at] = prefix[at];
    char digits[12];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + fd % 10);
        fd /= 10;
    } while (fd > 0 && count < 11);
    while (count > 0)
        path[at++] = digits[--count];
    path[at] = '\0';
}

// The index of the name the armed changes were left under, or -1.
int LeaveArmed()
{
    bool named = false;
    int fd = ::openat(armed.FolderFd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) {
        fd = ::openat(armed.FolderFd, armed.TemporaryName.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                      0600);
        named = true;
    }
    if (fd < 0)
        return -1;
    ::fchmod(fd, 0600);
    if (armed.GiveAway)
        [[maybe_unused]] const int ignored = ::fchown(fd, armed.Owner, armed.Group);
    const bool written = WriteAllNow(fd, armed.Changes.constData(), static_cast<unsigned long>(armed.Changes.size()))
        && ::fsync(fd) == 0;
    int leftUnder = -1;
    char path[32];
    ProcPath(fd, path);
    for (int i = 0; written && i < Candidates && leftUnder < 0; ++i) {
        const char* name = armed.Names[static_cast<std::size_t>(i)].constData();
        const int linked = named ? ::linkat(armed.FolderFd, armed.TemporaryName.constData(), armed.FolderFd, name, 0)
                                 : ::linkat(AT_FDCWD, path, armed.FolderFd, name, AT_SYMLINK_FOLLOW);
        if (linked == 0)
            leftUnder = i;
        else if (errno != EEXIST)
            break;
    }
    ::close(fd);
    if (named)
        ::unlinkat(armed.FolderFd, armed.TemporaryName.constData(), 0);
    if (leftUnder >= 0)
        ::fsync(armed.FolderFd);
    return leftUnder;
}

} // namespace

void ArmForcedEnd(const SettingsFolder& folder, const SaveNames& names, const QByteArray& changes)
{
    Armed next;
    next.Active = true;
    // The folder's descriptor is kept while it stays the same folder: arming again after
    // every entry must not cost a descriptor, nor need a free one.
    const bool sameFolder = armed.FolderFd >= 0 && SameFile(armed.FolderFd, folder.Fd());
    next.FolderFd = sameFolder ? armed.FolderFd : ::fcntl(folder.Fd(), F_DUPFD_CLOEXEC, 0);
    next.GiveAway = ::geteuid() == 0 && folder.Owner() != 0;
    next.Owner = folder.Owner();
    next.Group = folder.Group();
    next.Changes = changes;
    next.TemporaryName = names.WaitingTemporary + RandomSuffix();
    const QString file = Quoted(folder.Path() + u'/' + QFile::decodeName(names.File));
    for (std::size_t i = 0; i < next.Names.size(); ++i) {
        next.Names[i] = names.WaitingPrefix + RandomSuffix();
        next.Kept[i] = (QStringLiteral("3d-Zanto: Einstellungen noch nicht gespeichert: das Spiel wurde beendet, bevor es "
                                       "speichern konnte; die Änderungen liegen in %1 bereit und kommen mit dem nächsten "
                                       "Speichern in die Datei\n")
                            .arg(Quoted(folder.Path() + u'/' + QFile::decodeName(next.Names[i]))))
                           .toLocal8Bit();
    }
    next.Failed = (QStringLiteral("3d-Zanto: Einstellungen nicht gespeichert: das Spiel wurde beendet, bevor es speichern "
                                  "konnte, und die Änderungen ließen sich nicht neben %1 ablegen\n")
                       .arg(file))
                      .toLocal8Bit();
    int old = -1;
    {
        const QuitSignalsHeld held;
        old = armed.FolderFd;
        std::swap(armed, next);
    }
    if (old >= 0 && !sameFolder)
        ::close(old);
}

void DisarmForcedEnd()
{
    Armed none;
    int old = -1;
    {
        const QuitSignalsHeld held;
        old = armed.FolderFd;
        std::swap(armed, none);
    }
    if (old >= 0)
        ::close(old);
}

void ForcedEnd(int status)
{
    // A signal that comes while this runs must not start it again.
    const sigset_t quit = QuitSet();
    ::pthread_sigmask(SIG_BLOCK, &quit, nullptr);
    // A held section on another thread ends in a moment; then what is armed is whole.
    for (int expected = Free; !turn.compare_exchange_weak(expected, Ending); expected = Free) {
        if (expected == Ending)
            for (;;)
                ::pause(); // another thread is ending the program already
        const timespec moment = {0, 1000000};
        ::nanosleep(&moment, nullptr);
    }
    if (armed.Active && armed.FolderFd >= 0) {
        const int index = LeaveArmed();
        const QByteArray& line = index >= 0 ? armed.Kept[static_cast<std::size_t>(index)] : armed.Failed;
        WriteAllNow(STDERR_FILENO, line.constData(), static_cast<unsigned long>(line.size()));
    }
    _exit(status);
}

QuitSignalsHeld::QuitSignalsHeld()
{
    const sigset_t quit = QuitSet();
    ::pthread_sigmask(SIG_BLOCK, &quit, &before_);
    if (heldDepth++ > 0)
        return;
    for (int expected = Free; !turn.compare_exchange_weak(expected, Held); expected = Free) {
        // The program is ending on another thread: nothing here may change what it leaves.
        if (expected == Ending)
            for (;;)
                ::pause();
    }
}

QuitSignalsHeld::~QuitSignalsHeld()
{
    if (--heldDepth == 0)
        turn.store(Free);
    ::pthread_sigmask(SIG_SETMASK, &before_, nullptr);
}

} // namespace zanto
