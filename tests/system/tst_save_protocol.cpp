// The save's protocol against what root, a second user, umasks, signals, stopped copies and
// file systems without record locks do to it; one case each, every one of them once a way in
// which results were lost, doubled or handed over.
#include "FileBytes.h"
#include "ForcedEnd.h"
#include "SaveLock.h"
#include "ScoreBook.h"
#include "ScriptedPrompt.h"
#include "SettingsFileTestSeam.h"
#include "SettingsFolder.h"
#include "SettingsLocation.h"
#include "SettingsText.h"
#include "SaveTestKit.h"
#include "TableRows.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>

#include <fcntl.h>
#include <grp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using zanto::LoadResult;
using zanto::ScoreBook;
using zanto::test::Entries;
using zanto::test::Native;
using zanto::test::Nobody;
using zanto::test::Plain;
using zanto::test::Player;
using zanto::test::ReadBytes;
using zanto::test::ScriptedPrompt;
using zanto::test::TableRows;
using zanto::test::WriteBytes;

namespace {

const QByteArray Anna("slScore1=900\r\nslName1=Anna\r\nslTime1=00:09:00\r\nslLevel1=3\r\n");

bool Root()
{
    return ::geteuid() == 0;
}

// A whole run of one copy: 0 kept, 1 left waiting or refused, 2 not even loaded.
int PlayAndSave(const QString& fileName, int32_t score, const QString& name)
{
    ScoreBook book(fileName);
    if (book.Load() == LoadResult::Unreadable)
        return 2;
    book.Started(Plain);
    ScriptedPrompt prompt(name);
    book.Enter({score, 2, QStringLiteral("00:01:00")}, prompt);
    return book.Save(Plain) ? 0 : 1;
}

bool BecomeNobody()
{
    return ::setgroups(0, nullptr) == 0 && ::setgid(Nobody) == 0 && ::setuid(Nobody) == 0;
}

struct Child {
    pid_t Pid = -1;
    int Stderr = -1;
};

// Runs body in a child process with its stderr caught; the child's exit status is body's.
Child Start(const std::function<int()>& body)
{
    int err[2];
    if (::pipe(err) != 0)
        return {};
    std::fflush(stderr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(err[0]);
        ::dup2(err[1], 2);
        _exit(body());
    }
    ::close(err[1]);
    return {pid, err[0]};
}

struct ChildEnd {
    int Status = -1; // the exit status, or 128 and the signal
    QByteArray Stderr;
};

ChildEnd Finish(const Child& child)
{
    ChildEnd end;
    char chunk[512];
    ssize_t got = 0;
    while ((got = ::read(child.Stderr, chunk, sizeof chunk)) > 0)
        end.Stderr.append(chunk, got);
    ::close(child.Stderr);
    int status = 0;
    ::waitpid(child.Pid, &status, 0);
    end.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return end;
}

ChildEnd InChild(const std::function<int()>& body)
{
    return Finish(Start(body));
}

// A copy that holds the file's lock until it is killed; started once the lock is held.
pid_t HoldTheLock(const QString& fileName)
{
    int ready[2];
    if (::pipe(ready) != 0)
        return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        // A test that fails before it kills the holder must not leave it behind.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        zanto::FolderProblem problem;
        const auto place = zanto::FindSettingsPlace(fileName, problem);
        const zanto::SaveNames names(place->Name);
        const zanto::SaveLock lock(place->Folder, names, std::chrono::milliseconds(60000));
        const char held = lock.Result() == zanto::SaveLock::State::Held ? 'y' : 'n';
        [[maybe_unused]] const ssize_t told = ::write(ready[1], &held, 1);
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char held = 'n';
    const bool told = ::read(ready[0], &held, 1) == 1;
    ::close(ready[0]);
    return told && held == 'y' ? pid : -1;
}

void Kill(pid_t pid)
{
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

ssize_t StopInTheWrite(int fd, const void* data, size_t size)
{
    ::raise(SIGSTOP);
    return ::write(fd, data, size);
}

int FailingRecordLock(int, int, struct flock*)
{
    errno = qEnvironmentVariableIntValue("ZANTO_TEST_LOCK_ERROR");
    return -1;
}

// The swap a user would make in her home while root makes its folders there: the fresh folder
// goes, a link to root's own folder takes its place.
QString swapFolder;
QString swapTarget;
void SwapForALink(const char* step)
{
    if (qstrcmp(step, "folder made") != 0 || swapFolder.isEmpty())
        return;
    ::rename(Native(swapFolder).constData(), Native(swapFolder + QStringLiteral("-away")).constData());
    ::symlink(Native(swapTarget).constData(), Native(swapFolder).constData());
    ::lchown(Native(swapFolder).constData(), Player, Player);
    swapFolder.clear();
}

int forcedEndStatus = 0;
volatile std::sig_atomic_t termsSeen = 0;
extern "C" void SecondTermEnds(int)
{
    // As the program's own handler does: the second signal is a forced end.
    termsSeen = termsSeen + 1;
    if (termsSeen >= 2)
        zanto::ForcedEnd(forcedEndStatus);
}

} // namespace

class SaveProtocolTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    QString Path(const QString& name) const { return dir_->filePath(name); }
    QString Ini() const { return Path(QStringLiteral("zanto3d.ini")); }
    // The test's folder as an ordinary user's own, for what permission bits do to her.
    bool GiveFolderToNobody()
    {
        return ::chown(Native(dir_->path()).constData(), Nobody, Nobody) == 0
            && (!QFileInfo::exists(Ini()) || ::chown(Native(Ini()).constData(), Nobody, Nobody) == 0);
    }

private Q_SLOTS:
    void init()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        QVERIFY(WriteBytes(Ini(), Anna));
    }
    void cleanup()
    {
        zanto::test::SetStepHook(nullptr);
        zanto::test::SetLockPatience(zanto::SettingsLockPatience);
        zanto::test::SetWriteCall(nullptr);
        zanto::test::SetRecordLockCall(nullptr);
        zanto::test::SetUnnamedFilesAllowed(true);
        dir_.reset();
    }

    // Root with the user's home makes her folder; she swaps it for a link to a folder of
    // root's at the moment it is made. Nothing of root's becomes hers.
    void rootMakingAUsersFolderGivesNothingElseAway()
    {
        if (!Root())
            QSKIP("needs root");
        const QString home = Path(QStringLiteral("home"));
        const QString secret = Path(QStringLiteral("secret"));
        QVERIFY(QDir().mkdir(home) && QDir().mkdir(secret));
        QVERIFY(::chown(Native(home).constData(), Player, Player) == 0);
        QVERIFY(WriteBytes(secret + QStringLiteral("/key"), "geheim"));
        QVERIFY(::chmod(Native(secret + QStringLiteral("/key")).constData(), 0600) == 0);
        swapFolder = home + QStringLiteral("/.config");
        swapTarget = secret;
        zanto::test::SetStepHook(SwapForALink);

        QVERIFY(!zanto::MakeUserFolder(home + QStringLiteral("/.config/zanto3d")));
        QVERIFY(swapFolder.isEmpty()); // the swap was made
        for (const QString& path : {secret, secret + QStringLiteral("/key")}) {
            struct stat info = {};
            QVERIFY(::stat(Native(path).constData(), &info) == 0);
            QCOMPARE(info.st_uid, uid_t(0));
        }
        QCOMPARE(Entries(secret), QStringList{"key"});
    }

    // Under any umask, many copies of an ordinary user saving at once keep every result.
    void everyUmaskKeepsTheLockALock_data()
    {
        QTest::addColumn<int>("mask");
        QTest::addColumn<int>("copies");
        for (int mask : {0022, 0077, 0200, 0277}) {
            for (int copies : {2, 16})
                QTest::addRow("umask %04o, %d copies", mask, copies) << mask << copies;
        }
    }
    void everyUmaskKeepsTheLockALock()
    {
        QFETCH(int, mask);
        QFETCH(int, copies);
        if (Root() && !GiveFolderToNobody())
            QSKIP("cannot give the folder to an ordinary user");
        int gate[2];
        QVERIFY(::pipe(gate) == 0);
        std::vector<Child> children;
        for (int i = 0; i < copies; ++i) {
            children.push_back(Start([&, i] {
                ::close(gate[1]);
                if (Root() && !BecomeNobody())
                    return 3;
                ::umask(static_cast<mode_t>(mask));
                char go = 0;
                [[maybe_unused]] const ssize_t opened = ::read(gate[0], &go, 1); // all start together
                return PlayAndSave(Ini(), 100 + i, QStringLiteral("K%1").arg(i));
            }));
        }
        ::close(gate[0]);
        ::close(gate[1]);
        for (const Child& child : children) {
            const ChildEnd end = Finish(child);
            QVERIFY2(end.Status == 0 || end.Status == 1, end.Stderr.constData());
        }
        const ChildEnd last = InChild([&] {
            if (Root() && !BecomeNobody())
                return 3;
            return PlayAndSave(Ini(), 1, QStringLiteral("Z"));
        });
        QVERIFY2(last.Status == 0, last.Stderr.constData());
        QStringList expected{"Anna:900"};
        for (int i = copies - 1; i >= 0; --i)
            expected.append(QStringLiteral("K%1:%2").arg(i).arg(100 + i));
        expected.append(QStringLiteral("Z:1"));
        QCOMPARE(TableRows(Ini()), expected);
        QCOMPARE(Entries(dir_->path()), QStringList{"zanto3d.ini"});
    }

    // A lock file its user cannot open for writing (an older version's, under umask 0277) that
    // another copy holds is a lock all the same: waited for, never removed.
    void heldLockThatCannotBeOpenedIsNotStale()
    {
        if (Root() && !GiveFolderToNobody())
            QSKIP("cannot give the folder to an ordinary user");
        const QString lockName = Ini() + QStringLiteral(".lock");
        const pid_t holder = HoldTheLock(Ini());
        QVERIFY(holder > 0);
        QVERIFY(::chown(Native(lockName).constData(), Nobody, Nobody) == 0 || !Root());
        QVERIFY(::chmod(Native(lockName).constData(), 0400) == 0);
        struct stat before = {};
        QVERIFY(::stat(Native(lockName).constData(), &before) == 0);

        zanto::test::SetLockPatience(std::chrono::milliseconds(300));
        const ChildEnd end = InChild([&] {
            if (Root() && !BecomeNobody())
                return 3;
            return PlayAndSave(Ini(), 500, QStringLiteral("Wartend"));
        });
        QCOMPARE(end.Status, 1);
        QVERIFY2(end.Stderr.contains("bereit"), end.Stderr.constData());
        struct stat after = {};
        QVERIFY(::stat(Native(lockName).constData(), &after) == 0);
        QCOMPARE(after.st_ino, before.st_ino);
        Kill(holder);
        QCOMPARE(InChild([&] { return PlayAndSave(Ini(), 1, QStringLiteral("Z")); }).Status, 0);
        QCOMPARE(TableRows(Ini()), (QStringList{"Anna:900", "Wartend:500", "Z:1"}));
    }

    // Out of descriptors, a copy cannot even open the held lock: it says so and leaves the
    // lock alone, and its holder keeps it.
    void lockOpenFailingForLackOfDescriptorsIsNoStaleLock()
    {
        const QString lockName = Ini() + QStringLiteral(".lock");
        const pid_t holder = HoldTheLock(Ini());
        QVERIFY(holder > 0);
        struct stat before = {};
        QVERIFY(::stat(Native(lockName).constData(), &before) == 0);
        const ChildEnd end = InChild([&] {
            ScoreBook book(Ini());
            book.Load();
            book.Started(Plain);
            ScriptedPrompt prompt(QStringLiteral("Ohne"));
            book.Enter({500, 2, QStringLiteral("00:05:00")}, prompt);
            // Every descriptor taken: the save's next open fails with EMFILE.
            const struct rlimit few = {64, 64};
            ::setrlimit(RLIMIT_NOFILE, &few);
            while (::dup(STDERR_FILENO) >= 0) {
            }
            return book.Save(Plain) ? 0 : 1;
        });
        QCOMPARE(end.Status, 1);
        QVERIFY2(end.Stderr.contains("lässt sich nicht sperren") && end.Stderr.contains(qPrintable(QString::fromLocal8Bit(std::strerror(EMFILE)))),
                 end.Stderr.constData());
        struct stat after = {};
        QVERIFY(::stat(Native(lockName).constData(), &after) == 0);
        QCOMPARE(after.st_ino, before.st_ino);
        const int fd = ::open(Native(lockName).constData(), O_RDWR);
        struct flock lock = {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        QCOMPARE(::fcntl(fd, F_OFD_SETLK, &lock), -1); // still the holder's
        ::close(fd);
        Kill(holder);
    }

    // Two quit signals while the save waits for a lock that is never let go: the result is
    // left beside the file, said on stderr, and the next save takes it in once.
    void secondSignalDuringALongWaitLeavesTheResult()
    {
        const pid_t holder = HoldTheLock(Ini());
        QVERIFY(holder > 0);
        const Child waiting = Start([&] {
            forcedEndStatus = 128 + SIGTERM;
            struct sigaction action = {};
            action.sa_handler = SecondTermEnds;
            sigemptyset(&action.sa_mask);
            ::sigaction(SIGTERM, &action, nullptr);
            zanto::test::SetLockPatience(std::chrono::hours(1));
            return PlayAndSave(Ini(), 500, QStringLiteral("Wartend"));
        });
        QTest::qWait(500); // well inside its wait
        ::kill(waiting.Pid, SIGTERM);
        QTest::qWait(50);
        ::kill(waiting.Pid, SIGTERM);
        const ChildEnd end = Finish(waiting);
        QCOMPARE(end.Status, 128 + SIGTERM);
        QVERIFY2(end.Stderr.contains("bereit") && end.Stderr.count('\n') == 1, end.Stderr.constData());
        Kill(holder);
        QCOMPARE(InChild([&] { return PlayAndSave(Ini(), 1, QStringLiteral("Z")); }).Status, 0);
        QCOMPARE(TableRows(Ini()), (QStringList{"Anna:900", "Wartend:500", "Z:1"}));
        QCOMPARE(Entries(dir_->path()), QStringList{"zanto3d.ini"});
    }

    // A per-user folder in a shared sticky folder that another user made first is hers: its
    // file and what waits beside it are never read, and nothing is written there.
    void foreignUserFolderIsNeverUsed()
    {
        if (!Root())
            QSKIP("needs root to act as two users");
        QVERIFY(::chmod(Native(dir_->path()).constData(), 0755) == 0);
        const QString shared = Path(QStringLiteral("shared"));
        const QString hers = shared + QStringLiteral("/zanto3d");
        QVERIFY(QDir().mkpath(hers));
        QVERIFY(::chmod(Native(shared).constData(), 01777) == 0);
        QVERIFY(WriteBytes(hers + QStringLiteral("/zanto3d.ini"), Anna));
        QVERIFY(WriteBytes(hers + QStringLiteral("/.zanto3d.ini.pending-abcdef"),
                           R"({"changes":[{"entered":["800","Fremd","00:08:00","2"],"score":800}],"settings":{}})"));
        for (const QString& path : {hers, hers + QStringLiteral("/zanto3d.ini"), hers + QStringLiteral("/.zanto3d.ini.pending-abcdef")})
            QVERIFY(::chown(Native(path).constData(), Player, Player) == 0);
        const QStringList before = Entries(hers);

        const ChildEnd end = InChild([&] {
            if (!BecomeNobody())
                return 3;
            const bool made = zanto::MakeUserFolder(hers);
            ScoreBook book(hers + QStringLiteral("/zanto3d.ini"));
            const bool refused = book.Load() == LoadResult::Unreadable && book.List().Lines().isEmpty();
            ScriptedPrompt prompt(QStringLiteral("Ich"));
            book.Enter({100, 2, QStringLiteral("00:01:00")}, prompt);
            return !made && refused && !book.Save(Plain) ? 0 : 1;
        });
        QVERIFY2(end.Status == 0, end.Stderr.constData());
        QVERIFY2(end.Stderr.contains("gehört einem anderen Benutzer"), end.Stderr.constData());
        QCOMPARE(Entries(hers), before);
        QCOMPARE(ReadBytes(hers + QStringLiteral("/zanto3d.ini")), Anna);
    }

    // The user's own per-user folder that her group may write is closed by her run, so no one
    // else can rename a file over hers.
    void ownFolderOthersMayWriteIsClosed()
    {
        const QString folder = Path(QStringLiteral("config/zanto3d"));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(::chmod(Native(folder).constData(), 0775) == 0);
        const ChildEnd end = InChild([&] { return zanto::MakeUserFolder(folder) ? 0 : 1; });
        QCOMPARE(end.Status, 0);
        QVERIFY2(end.Stderr.contains("nicht mehr"), end.Stderr.constData());
        QCOMPARE(int(QFileInfo(folder).permissions() & (QFile::WriteGroup | QFile::WriteOther)), 0);
    }

    // A copy stopped while it writes its changes beside the file: no other save takes or
    // removes what it has not finished, however long it stays stopped, and once it goes on
    // its result reaches the table once.
    void waitingFileOfAStoppedWriterIsLeftAlone()
    {
        const pid_t holder = HoldTheLock(Ini());
        QVERIFY(holder > 0);
        const Child writer = Start([&] {
            zanto::test::SetLockPatience(std::chrono::milliseconds(200));
            zanto::test::SetWriteCall(StopInTheWrite);
            return PlayAndSave(Ini(), 700, QStringLiteral("Angehalten"));
        });
        int status = 0;
        QCOMPARE(::waitpid(writer.Pid, &status, WUNTRACED), writer.Pid);
        QVERIFY(WIFSTOPPED(status));
        // Whatever it made so far looks a minute old, as after a long stop.
        for (const QString& name : Entries(dir_->path())) {
            const struct timespec times[2] = {{std::time(nullptr) - 60, 0}, {std::time(nullptr) - 60, 0}};
            ::utimensat(AT_FDCWD, Native(Path(name)).constData(), times, AT_SYMLINK_NOFOLLOW);
        }
        Kill(holder);
        QCOMPARE(InChild([&] { return PlayAndSave(Ini(), 300, QStringLiteral("Dritte")); }).Status, 0);
        ::kill(writer.Pid, SIGCONT);
        const ChildEnd end = Finish(writer);
        QCOMPARE(end.Status, 1);
        QVERIFY2(end.Stderr.contains("bereit"), end.Stderr.constData());
        QCOMPARE(InChild([&] { return PlayAndSave(Ini(), 1, QStringLiteral("Z")); }).Status, 0);
        QCOMPARE(TableRows(Ini()), (QStringList{"Anna:900", "Angehalten:700", "Dritte:300", "Z:1"}));
    }

    // Where the file system has no record locks, copies saving at once still keep every
    // result, and each says so once.
    void withoutRecordLocksEveryResultIsKept_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<bool>("unnamedFiles");
        QTest::newRow("ENOLCK") << ENOLCK << true;
        QTest::newRow("EINVAL") << EINVAL << true;
        // NFS without its lock service has no unnamed files either.
        QTest::newRow("ENOLCK, no unnamed files") << ENOLCK << false;
    }
    void withoutRecordLocksEveryResultIsKept()
    {
        QFETCH(int, error);
        QFETCH(bool, unnamedFiles);
        zanto::test::SetUnnamedFilesAllowed(unnamedFiles);
        qputenv("ZANTO_TEST_LOCK_ERROR", QByteArray::number(error));
        zanto::test::SetRecordLockCall(FailingRecordLock);
        std::vector<Child> children;
        for (int i = 0; i < 8; ++i)
            children.push_back(Start([&, i] { return PlayAndSave(Ini(), 100 + i, QStringLiteral("K%1").arg(i)); }));
        for (const Child& child : children) {
            const ChildEnd end = Finish(child);
            QVERIFY2(end.Status == 0, end.Stderr.constData());
            QVERIFY2(end.Stderr.count("keine Sperren") == 1, end.Stderr.constData());
        }
        QCOMPARE(TableRows(Ini()), (QStringList{"Anna:900", "K7:107", "K6:106", "K5:105", "K4:104", "K3:103",
                                                "K2:102", "K1:101", "K0:100"}));
        QCOMPARE(Entries(dir_->path()), QStringList{"zanto3d.ini"});
    }

    // The held mark of a copy that is gone is taken over; one of a live copy is waited for.
    void heldMarkIsTakenOverOnlyFromAGoneHolder()
    {
        qputenv("ZANTO_TEST_LOCK_ERROR", QByteArray::number(ENOLCK));
        zanto::test::SetRecordLockCall(FailingRecordLock);
        zanto::test::SetLockPatience(std::chrono::milliseconds(300));
        char host[256] = {};
        ::gethostname(host, sizeof host - 1);
        QFile bootFile(QStringLiteral("/proc/sys/kernel/random/boot_id"));
        QVERIFY(bootFile.open(QIODevice::ReadOnly));
        const QByteArray boot = bootFile.readLine().trimmed();
        const pid_t gone = ::fork();
        if (gone == 0)
            _exit(0);
        ::waitpid(gone, nullptr, 0);
        const QString mark = Path(QStringLiteral(".zanto3d.ini.held"));
        auto markOf = [&](pid_t pid) {
            return "zanto3d held mark\nhost=" + QByteArray(host) + "\nboot=" + boot + "\npid=" + QByteArray::number(pid) + "\nstart=\n";
        };

        QVERIFY(WriteBytes(mark, markOf(gone)));
        QCOMPARE(InChild([&] { return PlayAndSave(Ini(), 500, QStringLiteral("Nach")); }).Status, 0);
        QVERIFY(!QFileInfo::exists(mark));

        QVERIFY(WriteBytes(mark, markOf(::getpid())));
        const ChildEnd end = InChild([&] { return PlayAndSave(Ini(), 400, QStringLiteral("Wartend")); });
        QCOMPARE(end.Status, 1);
        QVERIFY2(end.Stderr.contains("bereit"), end.Stderr.constData());
        QCOMPARE(ReadBytes(mark), markOf(::getpid()));
        QVERIFY(QFile::remove(mark));
        QCOMPARE(InChild([&] { return PlayAndSave(Ini(), 1, QStringLiteral("Z")); }).Status, 0);
        QCOMPARE(TableRows(Ini()), (QStringList{"Anna:900", "Nach:500", "Wartend:400", "Z:1"}));
    }

    // Results waiting beside the file are in the list from the start, and reach the file
    // once; something at the lock's name that keeps every save out is named at start.
    void waitingResultsAreShownAtStart()
    {
        const pid_t holder = HoldTheLock(Ini());
        QVERIFY(holder > 0);
        zanto::test::SetLockPatience(std::chrono::milliseconds(200));
        QCOMPARE(InChild([&] { return PlayAndSave(Ini(), 500, QStringLiteral("Wartend")); }).Status, 1);
        ScoreBook book(Ini());
        QCOMPARE(book.Load(), LoadResult::Loaded);
        QCOMPARE(TableRows(book.List()), (QStringList{"Anna:900", "Wartend:500"}));
        Kill(holder);
        book.Started(Plain);
        QVERIFY(book.Save(Plain));
        QCOMPARE(TableRows(Ini()), (QStringList{"Anna:900", "Wartend:500"}));
        QCOMPARE(TableRows(book.List()), (QStringList{"Anna:900", "Wartend:500"}));
        QCOMPARE(Entries(dir_->path()), QStringList{"zanto3d.ini"});
    }
    void obstacleAtTheLockIsNamedAtStart()
    {
        QVERIFY(QDir().mkdir(Ini() + QStringLiteral(".lock")));
        const ChildEnd end = InChild([&] {
            ScoreBook book(Ini());
            return book.Load() == LoadResult::Loaded ? 0 : 1;
        });
        QCOMPARE(end.Status, 0);
        QCOMPARE(end.Stderr.count('\n'), 1);
        QVERIFY2(end.Stderr.contains("Ordner") && end.Stderr.contains(Native(Ini() + QStringLiteral(".lock"))),
                 end.Stderr.constData());
    }

    // The player's own word counts: a file without write permission is left as it is.
    void readOnlyFileIsLeftAsItIs()
    {
        QVERIFY(::chmod(Native(Ini()).constData(), 0444) == 0);
        const ChildEnd end = InChild([&] { return PlayAndSave(Ini(), 100, QStringLiteral("Neu")); });
        QCOMPARE(end.Status, 1);
        QVERIFY2(end.Stderr.contains("schreibgeschützt") && end.Stderr.count('\n') == 1, end.Stderr.constData());
        QCOMPARE(ReadBytes(Ini()), Anna);
        QCOMPARE(Entries(dir_->path()), QStringList{"zanto3d.ini"});
    }

    // A file removed while the game runs gets back the whole list the game showed.
    void vanishedFileGetsTheWholeList()
    {
        ScoreBook book(Ini());
        QCOMPARE(book.Load(), LoadResult::Loaded);
        book.Started(Plain);
        ScriptedPrompt prompt(QStringLiteral("Neu"));
        QVERIFY(book.Enter({100, 2, QStringLiteral("00:01:00")}, prompt));
        QVERIFY(QFile::remove(Ini()));
        QVERIFY(book.Save(Plain));
        QCOMPARE(TableRows(Ini()), (QStringList{"Anna:900", "Neu:100"}));
        QCOMPARE(zanto::SettingsBytes(book.List()), ReadBytes(Ini()));
    }
};

QTEST_GUILESS_MAIN(SaveProtocolTest)
#include "tst_save_protocol.moc"
