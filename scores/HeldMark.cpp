#include "HeldMark.h"

#include "LockWait.h"
#include "SaveMessages.h"
#include "SettingsFolder.h"
#include "WholeFile.h"

#include <QFile>
#include <QList>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zanto {

namespace {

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

HeldMarkTaken TakeHeldMark(const SettingsFolder& folder, const SaveNames& names, std::chrono::milliseconds patience)
{
    SayOnceThatLocksAreMissing(folder);
    const int dir = folder.Fd();
    LockPatience holder(patience);
    for (;;) {
        NewFile::Failure failure;
        std::optional<NewFile> mark =
            NewFile::Write(folder, ThisHolder(), PrivateFileRights(folder), names.WaitingTemporary, failure);
        if (!mark)
            return {SaveLock::State::Failed, failure.Error};
        if (mark->LinkAs(names.HeldMark, failure)) {
            struct stat held = {};
            ::fstatat(dir, names.HeldMark.constData(), &held, AT_SYMLINK_NOFOLLOW);
            return {SaveLock::State::Held, 0, held.st_dev, held.st_ino};
        }
        // Gone before it was linked: a holder's clean-up took it for a dead copy's. Made anew.
        if (failure.Error == ENOENT)
            continue;
        if (failure.Error != EEXIST)
            return {SaveLock::State::Failed, failure.Error};
        const WholeFile other = ReadWholeFile(dir, names.HeldMark);
        if (other.Result == LoadResult::Missing)
            continue;
        if (other.Result == LoadResult::Loaded && HolderGone(other.Bytes)) {
            // Moved aside first: of two copies that found the same dead holder, only one
            // moves its mark; a live mark moved by mistake goes back at once.
            // The judging took a while: a mark that is no longer the one judged belongs to a
            // holder that came since, and is left to it.
            struct stat now = {};
            if (::fstatat(dir, names.HeldMark.constData(), &now, AT_SYMLINK_NOFOLLOW) != 0
                || now.st_dev != other.Info.st_dev || now.st_ino != other.Info.st_ino)
                continue;
            const QByteArray aside = names.TemporaryPrefix + "stale-" + RandomSuffix();
            if (::renameat(dir, names.HeldMark.constData(), dir, aside.constData()) == 0) {
                if (ReadWholeFile(dir, aside).Bytes != other.Bytes)
                    ::linkat(dir, aside.constData(), dir, names.HeldMark.constData(), 0);
                ::unlinkat(dir, aside.constData(), 0);
            }
            continue;
        }
        if (holder.Exhausted(other.Info))
            return {SaveLock::State::HeldElsewhere, 0};
        PauseBeforeRetry();
    }
}

} // namespace zanto
