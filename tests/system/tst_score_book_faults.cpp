// What planted files, other copies, other users and dying processes did to the score book,
// one case each: a lock path that is a FIFO or a device, a chain of links with someone
// else's link in it, a file replaced while it is read, another copy's save during the name
// prompt, root with the user's home, a group the user is not in, a dead stderr, saves killed
// half-way, a long program name and a copy stopped while it holds the lock.
#include "FileBytes.h"
#include "HighScores.h"
#include "ScoreBook.h"
#include "ScriptedPrompt.h"
#include "Settings.h"
#include "SettingsFile.h"
#include "SettingsFileTestSeam.h"
#include "SettingsLocation.h"
#include "SettingsText.h"
#include "SaveTestKit.h"
#include "TableRows.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

using zanto::LoadResult;
using zanto::ScoreBook;
using zanto::Settings;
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

constexpr gid_t ForeignGroup = 4242;

// A whole run of one copy: load, one game, save.
bool PlayAndSave(const QString& fileName, int32_t score, const QString& name)
{
    ScoreBook book(fileName);
    if (book.Load() == LoadResult::Unreadable)
        return false;
    book.Started(Plain);
    ScriptedPrompt prompt(name);
    book.Enter({score, 2, QStringLiteral("00:01:00")}, prompt);
    return book.Save(Plain);
}

struct ChildEnd {
    bool Exited = false;
    int Status = -1; // the exit status, or the signal that ended it
    bool TimedOut = false;
    QByteArray Stderr;
};

// Runs body in a child process with stderr caught, so that what hangs or dies there is seen
// from outside; a child still running after the time given is killed.
ChildEnd InChild(const std::function<int()>& body, int seconds = 20)
{
    int err[2];
    if (::pipe(err) != 0)
        return {};
    std::fflush(stderr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(err[0]);
        ::dup2(err[1], 2);
        ::alarm(0);
        _exit(body());
    }
    ::close(err[1]);
    ::fcntl(err[0], F_SETFL, O_NONBLOCK);
    ChildEnd end;
    int status = 0;
    for (int waited = 0;; waited += 10) {
        char chunk[512];
        ssize_t got = 0;
        while ((got = ::read(err[0], chunk, sizeof chunk)) > 0)
            end.Stderr.append(chunk, got);
        if (::waitpid(child, &status, WNOHANG) == child)
            break;
        if (waited > seconds * 1000) {
            end.TimedOut = true;
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            break;
        }
        ::usleep(10 * 1000);
    }
    char chunk[512];
    ssize_t got = 0;
    while ((got = ::read(err[0], chunk, sizeof chunk)) > 0)
        end.Stderr.append(chunk, got);
    ::close(err[0]);
    end.Exited = WIFEXITED(status);
    end.Status = end.Exited ? WEXITSTATUS(status) : WIFSIGNALED(status) ? WTERMSIG(status) : -1;
    return end;
}

// The first write of a save stops or kills the process that makes it, with its lock held and
// its new file half made.
ssize_t StopInTheWrite(int fd, const void* data, size_t size)
{
    static bool stopped = false;
    if (!stopped) {
        stopped = true;
        ::raise(SIGSTOP);
    }
    return ::write(fd, data, size);
}

ssize_t DieInTheWrite(int, const void*, size_t)
{
    ::raise(SIGKILL);
    return -1;
}

bool Root()
{
    return ::geteuid() == 0;
}

} // namespace

class ScoreBookFaultsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    QString Path(const QString& name) const { return dir_->filePath(name); }
    QString Ini() const { return Path(QStringLiteral("zanto3d.ini")); }

private Q_SLOTS:
    void init()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        QVERIFY(WriteBytes(Ini(), "slScore1=900\r\nslName1=Anna\r\nslTime1=00:09:00\r\nslLevel1=3\r\n"));
    }
    void cleanup()
    {
        zanto::test::SetLockPatience(zanto::SettingsLockPatience);
        zanto::test::SetWriteCall(nullptr);
        dir_.reset();
    }

    // Whatever lies where the lock goes, the save neither opens it nor waits for it, and
    // what a link there points at stays as it was.
    void plantedLockNeitherHangsNorIsFollowed_data()
    {
        QTest::addColumn<QString>("planted");
        QTest::newRow("FIFO") << "fifo";
        QTest::newRow("link to a FIFO") << "link to fifo";
        QTest::newRow("link to /dev/zero") << "link to zero";
        QTest::newRow("device node") << "device";
        QTest::newRow("empty file left by a crash") << "empty";
        QTest::newRow("another user's file") << "foreign";
    }
    void plantedLockNeitherHangsNorIsFollowed()
    {
        QFETCH(QString, planted);
        const QString lock = Ini() + QStringLiteral(".lock");
        const QString fifo = Path(QStringLiteral("elsewhere/fifo"));
        QVERIFY(QDir().mkpath(Path(QStringLiteral("elsewhere"))));
        if (planted == QLatin1String("fifo")) {
            QVERIFY(::mkfifo(Native(lock).constData(), 0600) == 0);
        } else if (planted == QLatin1String("link to fifo")) {
            QVERIFY(::mkfifo(Native(fifo).constData(), 0600) == 0);
            QVERIFY(QFile::link(fifo, lock));
        } else if (planted == QLatin1String("link to zero")) {
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), lock));
        } else if (planted == QLatin1String("device")) {
            if (::mknod(Native(lock).constData(), S_IFCHR | 0600, makedev(1, 5)) != 0)
                QSKIP("no device node can be made here");
        } else {
            QVERIFY(WriteBytes(lock, QByteArray()));
            if (planted == QLatin1String("foreign") && ::chown(Native(lock).constData(), Nobody, Nobody) != 0)
                QSKIP("needs root to give a file to another user");
        }

        const ChildEnd end = InChild([this] { return PlayAndSave(Ini(), 500, QStringLiteral("Bert")) ? 0 : 1; });
        QVERIFY2(!end.TimedOut, "the save hung on the lock");
        QVERIFY2(end.Exited && end.Status == 0, end.Stderr.constData());
        QCOMPARE(end.Stderr, QByteArray());
        QCOMPARE(TableRows(Ini()), (QStringList{"Anna:900", "Bert:500"}));
        QCOMPARE(Entries(dir_->path()), (QStringList{"elsewhere", "zanto3d.ini"}));
        if (planted == QLatin1String("link to fifo")) {
            struct stat info = {};
            QVERIFY(::lstat(Native(fifo).constData(), &info) == 0 && S_ISFIFO(info.st_mode));
        }
    }

    // A chain of links is followed only where no one else could have made or changed any
    // part of it; otherwise the file counts as unreadable and nothing it leads to is written.
    void linkChainIsFollowedOnlyWhereAllOfItIsTheUsers_data()
    {
        QTest::addColumn<QString>("weakPart");
        QTest::addColumn<bool>("followed");
        QTest::newRow("all the user's") << "" << true;
        QTest::newRow("another user's link in the middle") << "middle link" << false;
        QTest::newRow("middle link in a folder others may write") << "middle folder" << false;
        QTest::newRow("end in a folder of another user") << "end folder" << false;
    }
    void linkChainIsFollowedOnlyWhereAllOfItIsTheUsers()
    {
        QFETCH(QString, weakPart);
        QFETCH(bool, followed);
        if (!weakPart.isEmpty() && weakPart != QLatin1String("middle folder") && !Root())
            QSKIP("needs root to give a link or a folder to another user");
        for (const char* folder : {"config", "links", "home"})
            QVERIFY(QDir().mkpath(Path(QString::fromLatin1(folder))));
        const QString notes = Path(QStringLiteral("home/notes.txt"));
        const QByteArray notesBytes("Einkaufen\nMilch\0Rest", 20);
        QVERIFY(WriteBytes(notes, notesBytes));
        const QString middle = Path(QStringLiteral("links/zanto3d.ini"));
        const QString start = Path(QStringLiteral("config/zanto3d.ini"));
        QVERIFY(QFile::link(notes, middle));
        QVERIFY(QFile::link(middle, start));
        if (weakPart == QLatin1String("middle link"))
            QVERIFY(::lchown(Native(middle).constData(), Nobody, Nobody) == 0);
        if (weakPart == QLatin1String("middle folder"))
            QVERIFY(::chmod(Native(Path(QStringLiteral("links"))).constData(), 0777) == 0);
        if (weakPart == QLatin1String("end folder"))
            QVERIFY(::chown(Native(Path(QStringLiteral("home"))).constData(), Nobody, Nobody) == 0);

        ScoreBook book(start);
        QCOMPARE(book.Load(), followed ? LoadResult::Loaded : LoadResult::Unreadable);
        ScriptedPrompt prompt(QStringLiteral("Mallory"));
        book.Enter({100, 2, QStringLiteral("00:01:00")}, prompt);
        QCOMPARE(book.Save(Plain), followed);
        QVERIFY(QFileInfo(start).isSymLink());
        QVERIFY(QFileInfo(middle).isSymLink());
        if (followed)
            QVERIFY(ReadBytes(notes).contains("slName1=Mallory\r\n"));
        else
            QCOMPARE(ReadBytes(notes), notesBytes);
    }

    // Another copy's save renames a new file over the old one at any moment: a load or a save
    // in between reads the new file, and never takes the file for unreadable.
    void fileReplacedWhileReadIsReadAgain()
    {
        std::atomic<bool> stop = false;
        const QByteArray content("slScore1=900\r\nslName1=Anna\r\n");
        std::thread other([&] {
            for (int i = 0; !stop; ++i) {
                const QString next = Path(QStringLiteral(".next"));
                if (!WriteBytes(next, content + "Zaehler=" + QByteArray::number(i) + "\r\n"))
                    break;
                ::rename(Native(next).constData(), Native(Ini()).constData());
            }
        });
        int unreadable = 0;
        int refused = 0;
        for (int i = 0; i < 3000; ++i) {
            Settings list;
            if (zanto::ReadSettingsFile(Ini()).Result == LoadResult::Unreadable)
                ++unreadable;
            if (i % 30 == 0) {
                ScoreBook book(Ini());
                book.Load();
                if (!book.Save(Plain))
                    ++refused;
            }
        }
        stop = true;
        other.join();
        QCOMPARE(unreadable, 0);
        QCOMPARE(refused, 0);
    }

    // The name prompt is open while a checkpoint brings in another copy's better result: the
    // entry goes where its score belongs in the table as it is once the name is known.
    void checkpointDuringThePromptKeepsTheTableInOrder()
    {
        QVERIFY(WriteBytes(Ini(), "slScore1=10\r\nslName1=Zehn\r\n"));
        ScoreBook first(Ini());
        ScoreBook second(Ini());
        QCOMPARE(first.Load(), LoadResult::Loaded);
        QCOMPARE(second.Load(), LoadResult::Loaded);
        ScriptedPrompt best(QStringLiteral("Tausend"));
        QVERIFY(second.Enter({1000, 2, QStringLiteral("00:09:00")}, best));
        ScriptedPrompt asking(QStringLiteral("Eins"), [&] {
            QVERIFY(second.Save(Plain));
            QVERIFY(first.Save(Plain)); // the desktop session's checkpoint
        });
        QVERIFY(first.Enter({1, 2, QStringLiteral("00:00:10")}, asking));
        QCOMPARE(first.NewRank(), 3);
        QVERIFY(first.Save(Plain));
        QCOMPARE(TableRows(Ini()), (QStringList{"Tausend:1000", "Zehn:10", "Eins:1"}));
    }

    // Root with the user's HOME (sudo -E): every folder and file it makes there is the
    // user's, who can go on saving.
    void rootInTheUsersHomeLeavesEverythingTheUsers()
    {
        if (!Root())
            QSKIP("needs root");
        QVERIFY(::chmod(Native(dir_->path()).constData(), 0755) == 0);
        const QString home = Path(QStringLiteral("home"));
        QVERIFY(QDir().mkdir(home));
        QVERIFY(::chown(Native(home).constData(), Player, Player) == 0);
        const QString config = home + QStringLiteral("/.config/zanto3d");
        const QString chosen = zanto::ChooseSettingsFile(QStringLiteral("/proc/zanto3d"), config, QString());
        QCOMPARE(chosen, config + QStringLiteral("/zanto3d.ini"));
        QVERIFY(PlayAndSave(chosen, 100, QStringLiteral("Root")));
        for (const QString& made : {home + QStringLiteral("/.config"), config, chosen}) {
            struct stat info = {};
            QVERIFY(::stat(Native(made).constData(), &info) == 0);
            QVERIFY2(info.st_uid == Player && info.st_gid == Player, qPrintable(made));
        }
        const ChildEnd user = InChild([&] {
            if (::setgroups(0, nullptr) != 0 || ::setgid(Player) != 0 || ::setuid(Player) != 0)
                return 3;
            return PlayAndSave(chosen, 200, QStringLiteral("Nutzerin")) ? 0 : 1;
        });
        QVERIFY2(user.Exited && user.Status == 0, user.Stderr.constData());
        QCOMPARE(TableRows(chosen), (QStringList{"Nutzerin:200", "Root:100"}));
        QCOMPARE(Entries(config), QStringList{"zanto3d.ini"});
    }

    // The user's own file with a group she is not in is saved; the owner stays, and so does
    // the mode, without set-id bits.
    void ownersAndModesAcrossSaves_data()
    {
        QTest::addColumn<bool>("asUser");
        QTest::addColumn<gid_t>("group");
        QTest::addColumn<int>("mode");
        QTest::addColumn<gid_t>("groupAfter");
        QTest::addColumn<int>("modeAfter");
        QTest::newRow("user's file, a group she is not in") << true << ForeignGroup << 0640 << gid_t(Nobody) << 0640;
        QTest::newRow("root keeps the user's group") << false << ForeignGroup << 0640 << ForeignGroup << 0640;
        QTest::newRow("set-id bits dropped") << false << gid_t(Nobody) << 06755 << gid_t(Nobody) << 0755;
    }
    void ownersAndModesAcrossSaves()
    {
        QFETCH(bool, asUser);
        QFETCH(gid_t, group);
        QFETCH(int, mode);
        QFETCH(gid_t, groupAfter);
        QFETCH(int, modeAfter);
        if (!Root())
            QSKIP("needs root to give files to other users and groups");
        QVERIFY(::chown(Native(dir_->path()).constData(), Nobody, Nobody) == 0);
        QVERIFY(::chown(Native(Ini()).constData(), Nobody, group) == 0);
        QVERIFY(::chmod(Native(Ini()).constData(), static_cast<mode_t>(mode)) == 0);
        const ChildEnd end = InChild([&] {
            if (asUser && (::setgroups(0, nullptr) != 0 || ::setgid(Nobody) != 0 || ::setuid(Nobody) != 0))
                return 3;
            return PlayAndSave(Ini(), 100, QStringLiteral("Neu")) ? 0 : 1;
        });
        QVERIFY2(end.Exited && end.Status == 0, end.Stderr.constData());
        struct stat info = {};
        QVERIFY(::stat(Native(Ini()).constData(), &info) == 0);
        QCOMPARE(info.st_uid, uid_t(Nobody));
        QCOMPARE(info.st_gid, groupAfter);
        QCOMPARE(int(info.st_mode & 07777), modeAfter);
        QCOMPARE(TableRows(Ini()), (QStringList{"Anna:900", "Neu:100"}));
    }

    // A stderr whose reader is gone: the message is lost, the program is not.
    void deadStderrDoesNotEndTheRun()
    {
        QVERIFY(WriteBytes(Path(QStringLiteral("notadir")), "x"));
        const QString fileName = Path(QStringLiteral("notadir/zanto3d.ini"));
        const ChildEnd end = InChild([&] {
            int dead[2];
            if (::pipe(dead) != 0)
                return 3;
            ::close(dead[0]);
            ::dup2(dead[1], 2);
            ::signal(SIGPIPE, SIG_DFL);
            const bool saved = PlayAndSave(fileName, 100, QStringLiteral("X"));
            return saved ? 1 : 0; // refused, and said so into the dead pipe
        });
        QVERIFY2(end.Exited, "ended by a signal");
        QCOMPARE(end.Status, 0);
    }

    // Saves killed in the middle leave their new files and their locks; the next save
    // removes them and saves as if nothing had happened.
    void killedSavesLeaveNothingAfterTheNextSave()
    {
        for (int i = 0; i < 5; ++i) {
            const ChildEnd end = InChild([&] {
                zanto::test::SetWriteCall(DieInTheWrite);
                return PlayAndSave(Ini(), 100 + i, QStringLiteral("Tot%1").arg(i)) ? 0 : 1;
            });
            QVERIFY(!end.Exited && end.Status == SIGKILL);
        }
        QVERIFY(Entries(dir_->path()).size() > 1); // what they left
        QVERIFY(PlayAndSave(Ini(), 500, QStringLiteral("Danach")));
        QCOMPARE(TableRows(Ini()), (QStringList{"Anna:900", "Danach:500"}));
        QCOMPARE(Entries(dir_->path()), QStringList{"zanto3d.ini"});
    }

    // A program name as long as a file name may be: the names beside the file stay within
    // the limit, and the file is saved.
    void longProgramNameStillSaves()
    {
        const QString fileName = Path(QString(246, u'z') + QStringLiteral(".ini"));
        QCOMPARE(Native(QFileInfo(fileName).fileName()).size(), 250);
        QVERIFY(PlayAndSave(fileName, 100, QStringLiteral("Lang")));
        QVERIFY(PlayAndSave(fileName, 200, QStringLiteral("Länger")));
        QCOMPARE(TableRows(fileName), (QStringList{"Länger:200", "Lang:100"}));
        QCOMPARE(Entries(dir_->path()), (QStringList{"zanto3d.ini", QFileInfo(fileName).fileName()}));
    }

    // A copy stopped in its save holds the lock for as long as it stays stopped. Another copy
    // says so, leaves its result beside the file and goes; once the stopped copy goes on,
    // its save brings in that result with its own.
    void copyStoppedInItsSaveLosesNothing()
    {
        std::fflush(stderr);
        const pid_t stopped = ::fork();
        QVERIFY(stopped >= 0);
        if (stopped == 0) {
            zanto::test::SetWriteCall(StopInTheWrite);
            ScoreBook book(Ini());
            book.Load();
            ScriptedPrompt prompt(QStringLiteral("Angehalten"));
            book.Enter({700, 2, QStringLiteral("00:07:00")}, prompt);
            _exit(book.Save(Plain) ? 0 : 1); // stops in its write, and goes on from there
        }
        int status = 0;
        QCOMPARE(::waitpid(stopped, &status, WUNTRACED), stopped);
        QVERIFY(WIFSTOPPED(status));

        zanto::test::SetLockPatience(std::chrono::milliseconds(300));
        const ChildEnd waiting = InChild([this] { return PlayAndSave(Ini(), 500, QStringLiteral("Wartend")) ? 0 : 1; });
        QVERIFY(waiting.Exited);
        QCOMPARE(waiting.Status, 1); // not in the file yet
        QVERIFY2(waiting.Stderr.contains("gesperrt") && waiting.Stderr.contains(".pending-"), waiting.Stderr.constData());
        QCOMPARE(waiting.Stderr.count('\n'), 1);
        QCOMPARE(TableRows(Ini()), QStringList{"Anna:900"});

        ::kill(stopped, SIGCONT);
        QCOMPARE(::waitpid(stopped, &status, 0), stopped);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
        QCOMPARE(TableRows(Ini()), (QStringList{"Anna:900", "Angehalten:700", "Wartend:500"}));
        QCOMPARE(Entries(dir_->path()), QStringList{"zanto3d.ini"});
    }

    // Every refusal is one German line on stderr that names the file, with the system's own
    // words for the error in parentheses where there is one.
    void eachRefusalIsOneLineNamingTheFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("words");
        QTest::addColumn<bool>("systemError");
        QTest::newRow("too large") << "huge" << QByteArray("16 MiB") << true;
        QTest::newRow("a folder in its place") << "folder" << QByteArray("keine gewöhnliche Datei") << false;
        QTest::newRow("its folder cannot hold it") << "notadir" << QByteArray("nicht gespeichert") << true;
    }
    void eachRefusalIsOneLineNamingTheFile()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, words);
        QFETCH(bool, systemError);
        QString fileName = Ini();
        if (kind == QLatin1String("huge")) {
            QVERIFY(::truncate(Native(fileName).constData(), zanto::MaxSettingsFileSize + 1) == 0);
        } else if (kind == QLatin1String("folder")) {
            fileName = Path(QStringLiteral("folder"));
            QVERIFY(QDir().mkdir(fileName));
        } else {
            QVERIFY(WriteBytes(Path(QStringLiteral("notadir")), "x"));
            fileName = Path(QStringLiteral("notadir/zanto3d.ini"));
        }
        const ChildEnd end = InChild([&] { return PlayAndSave(fileName, 100, QStringLiteral("X")) ? 0 : 1; });
        QVERIFY(end.Exited);
        QCOMPARE(end.Status, 1);
        QCOMPARE(end.Stderr.count('\n'), 1);
        QVERIFY2(end.Stderr.startsWith("3d-Zanto: ") && end.Stderr.contains(words), end.Stderr.constData());
        QVERIFY2(end.Stderr.contains(Native(fileName)), end.Stderr.constData());
        QCOMPARE(end.Stderr.trimmed().endsWith(')'), systemError);
    }
};

QTEST_GUILESS_MAIN(ScoreBookFaultsTest)
#include "tst_score_book_faults.moc"
