// The settings file against what players, attackers and unlucky machines do to it: full
// disks, planted links, FIFOs and devices, huge files, runs as root and two copies at once.
#include "FileBytes.h"
#include "HighScores.h"
#include "RunChanges.h"
#include "ScoreBook.h"
#include "ScoreBookTestAccess.h"
#include "ScriptedPrompt.h"
#include "Settings.h"
#include "SettingsFile.h"
#include "SettingsFileTestSeam.h"
#include "SettingsText.h"
#include "SettingsLocation.h"
#include "TableRows.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <future>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using zanto::LoadResult;
using zanto::Settings;
using zanto::ScoreBook;

using zanto::test::ReadBytes;
using zanto::test::TableRows;
using zanto::test::WriteBytes;

namespace {

QByteArray Native(const QString& path)
{
    return QFile::encodeName(path);
}

QStringList Entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// What the process writes to stderr while it lives; the save reports its failures there.
class StderrCapture {
public:
    StderrCapture()
    {
        std::fflush(stderr);
        saved_ = ::dup(2);
        std::FILE* file = std::tmpfile();
        file_ = file;
        ::dup2(::fileno(file), 2);
    }
    ~StderrCapture() { Restore(); }
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    QByteArray Text()
    {
        Restore();
        QByteArray text;
        std::rewind(file_);
        char chunk[4096];
        size_t got = 0;
        while ((got = std::fread(chunk, 1, sizeof chunk, file_)) > 0)
            text.append(chunk, static_cast<qsizetype>(got));
        return text;
    }

private:
    void Restore()
    {
        if (saved_ < 0)
            return;
        std::fflush(stderr);
        ::dup2(saved_, 2);
        ::close(saved_);
        saved_ = -1;
    }

    int saved_ = -1;
    std::FILE* file_ = nullptr;
};

// A full disk as the save meets it: the first `room` bytes go through, then ENOSPC.
qsizetype diskRoom = 0;
ssize_t WriteToFullDisk(int fd, const void* data, size_t size)
{
    if (diskRoom <= 0) {
        errno = ENOSPC;
        return -1;
    }
    const size_t now = std::min(size, static_cast<size_t>(diskRoom));
    diskRoom -= static_cast<qsizetype>(now);
    return ::write(fd, data, now);
}

// A disk that takes nothing and says so with a zero count.
ssize_t WriteNothing(int, const void*, size_t)
{
    return 0;
}

Settings BigList(int lines)
{
    Settings settings;
    QStringList all;
    for (int i = 0; i < lines; ++i)
        all.append(QStringLiteral("slNote%1=%2").arg(i).arg(QString(40, u'x')));
    settings.SetLines(all);
    return settings;
}

// One copy of the game on the file: loads at start, makes entries, saves at the end.
struct GameCopy {
    explicit GameCopy(const QString& fileName) : Book(fileName) {}

    ScoreBook Book;

    LoadResult Start()
    {
        const LoadResult result = Book.Load();
        Book.Started(Current());
        return result;
    }
    zanto::GameSettings Current() const
    {
        const Settings& list = Book.List();
        return {list.ReadInteger(QStringLiteral("P1Align"), 3), list.ReadInteger(QStringLiteral("FieldCount"), 5),
                list.ReadInteger(QStringLiteral("Deep"), 10), list.ReadInteger(QStringLiteral("Speed"), 1000)};
    }
    const Settings& List() const { return Book.List(); }
    int32_t NewRank() const { return Book.NewRank(); }
    void Play(int32_t score, const QString& name)
    {
        zanto::test::ScriptedPrompt prompt(name);
        const zanto::GameResult result{score, 2, QStringLiteral("00:03:00")};
        Book.Enter(result, prompt);
    }
    void Clear() { Book.Clear(); }
    bool Close(zanto::GameSettings settings) { return Book.Save(settings); }
    bool Close() { return Close(Current()); }
};

// The write seam for one test, put back whatever happens.
struct WriteCallFor {
    explicit WriteCallFor(zanto::test::WriteCall write) { zanto::test::SetWriteCall(write); }
    ~WriteCallFor() { zanto::test::SetWriteCall(nullptr); }
    WriteCallFor(const WriteCallFor&) = delete;
    WriteCallFor& operator=(const WriteCallFor&) = delete;
};

Settings ListOf(const QString& fileName)
{
    Settings settings;
    zanto::LoadSettingsFile(settings, fileName);
    return settings;
}

} // namespace

class SettingsHazardsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    QString Path(const QString& name) const { return dir_->filePath(name); }

private Q_SLOTS:
    void init()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
    }
    void cleanup() { dir_.reset(); }

    // A full disk: the write fails early, after a part, or takes nothing at all.
    void fullDiskKeepsTheOldFileWhole_data()
    {
        QTest::addColumn<qsizetype>("room");
        QTest::addColumn<bool>("zeroCount");
        QTest::newRow("no room at all") << qsizetype(0) << false;
        QTest::newRow("room for 4096 bytes") << qsizetype(4096) << false;
        QTest::newRow("all but the last byte") << qsizetype(-1) << false;
        QTest::newRow("a write that takes nothing") << qsizetype(0) << true;
    }
    void fullDiskKeepsTheOldFileWhole()
    {
        QFETCH(qsizetype, room);
        QFETCH(bool, zeroCount);
        const QByteArray old = zanto::SettingsBytes(BigList(300)); // about 16 KB
        QVERIFY(WriteBytes(Path("zanto3d.ini"), old));
        Settings bigger = BigList(400);
        diskRoom = room >= 0 ? room : zanto::SettingsBytes(bigger).size() - 1;

        ScoreBook book(Path("zanto3d.ini"));
        QCOMPARE(book.Load(), LoadResult::Loaded);
        zanto::ScoreBookTestAccess::List(book) = bigger;
        const WriteCallFor disk(zeroCount ? WriteNothing : WriteToFullDisk);
        StderrCapture errors;
        QVERIFY(!book.Save({3, 5, 10, 1000}));
        QVERIFY2(errors.Text().contains("nicht gespeichert"), "the failure is reported");
        QCOMPARE(ReadBytes(Path("zanto3d.ini")), old);
        QCOMPARE(Entries(dir_->path()), QStringList{"zanto3d.ini"});
    }

    // The same on a real full file system, where the tests may mount one.
    void fullTmpfsKeepsTheOldFileWhole()
    {
        const QString mountPoint = Path("disk");
        QVERIFY(QDir().mkdir(mountPoint));
        if (::mount("tmpfs", Native(mountPoint).constData(), "tmpfs", 0, "size=64k") != 0)
            QSKIP("no tmpfs can be mounted here; the full disk is tested by the write seam");
        struct Unmount {
            QByteArray at;
            ~Unmount() { ::umount2(at.constData(), MNT_DETACH); }
        } unmount{Native(mountPoint)};

        const QString ini = QDir(mountPoint).filePath(QStringLiteral("zanto3d.ini"));
        const QByteArray old = zanto::SettingsBytes(BigList(300));
        QVERIFY(WriteBytes(ini, old));
        // Fill what is left, so the new file finds no room.
        {
            QFile filler(QDir(mountPoint).filePath(QStringLiteral("filler")));
            QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
            const QByteArray block(1024, 'f');
            while (filler.write(block) == block.size()) {
            }
        }
        Settings settings;
        QCOMPARE(zanto::LoadSettingsFile(settings, ini), LoadResult::Loaded);
        settings.WriteString(QStringLiteral("slName1"), QStringLiteral("Neu"));
        QVERIFY(!zanto::SaveSettingsFile(settings, ini));
        QCOMPARE(ReadBytes(ini), old);
        QCOMPARE(Entries(mountPoint), (QStringList{"filler", "zanto3d.ini"}));
    }

    // A link planted beside the program, or unpacked from an archive, points at a file of the
    // user's: the game neither reads nor writes it and keeps its file in the user's folder.
    void linkBesideTheProgramIsNotFollowed_data()
    {
        QTest::addColumn<bool>("dangling");
        QTest::newRow("to a file of the user's") << false;
        QTest::newRow("dangling") << true;
    }
    void linkBesideTheProgramIsNotFollowed()
    {
        QFETCH(bool, dangling);
        QVERIFY(QDir().mkdir(Path("program")));
        QVERIFY(QDir().mkdir(Path("home")));
        const QString victim = Path("home/.bashrc");
        const QByteArray victimBytes("alias ll='ls -l'\n");
        if (!dangling)
            QVERIFY(WriteBytes(victim, victimBytes));
        QVERIFY(QFile::link(victim, Path("program/zanto3d.ini")));

        const QString chosen = zanto::ChooseSettingsFile(Path("program/zanto3d"), Path("config"), QString());
        QCOMPARE(chosen, Path("config/zanto3d.ini"));

        // A whole run on the file chosen.
        GameCopy game(chosen);
        QCOMPARE(game.Start(), LoadResult::Missing);
        game.Play(100, QStringLiteral("echo owned >> ~/.bashrc"));
        QVERIFY(game.Close());
        QVERIFY(TableRows(chosen).contains(QStringLiteral("echo owned >> ~/.bashrc:100")));
        if (dangling)
            QVERIFY(!QFileInfo::exists(victim));
        else
            QCOMPARE(ReadBytes(victim), victimBytes);
        QVERIFY(QFileInfo(Path("program/zanto3d.ini")).isSymLink());
    }

    // A folder others may write, or one of another user, could be given a link at any time.
    void folderOthersCanWriteIsNotUsed_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("otherOwner");
        QTest::addColumn<bool>("beside");
        QTest::newRow("private") << 0700 << false << true;
        QTest::newRow("read by all") << 0755 << false << true;
        QTest::newRow("group may write") << 0770 << false << false;
        QTest::newRow("all may write") << 0777 << false << false;
        QTest::newRow("sticky, all may write") << 01777 << false << false;
        QTest::newRow("another user's") << 0755 << true << false;
    }
    void folderOthersCanWriteIsNotUsed()
    {
        QFETCH(int, mode);
        QFETCH(bool, otherOwner);
        QFETCH(bool, beside);
        const QString program = Path("program");
        QVERIFY(QDir().mkdir(program));
        QVERIFY(::chmod(Native(program).constData(), static_cast<mode_t>(mode)) == 0);
        if (otherOwner && ::chown(Native(program).constData(), 65534, 65534) != 0)
            QSKIP("this process cannot give a folder to another user");
        const QString chosen = zanto::ChooseSettingsFile(Path("program/zanto3d"), Path("config"), QString());
        QCOMPARE(chosen, beside ? Path("program/zanto3d.ini") : Path("config/zanto3d.ini"));
    }

    // In the per-user folder a link the user made to a regular file of their own is followed;
    // the link stays a link and the file it points at gets the new content.
    void ownLinkInTheUserFolderIsFollowed()
    {
        QVERIFY(QDir().mkdir(Path("repo")));
        QVERIFY(QDir().mkdir(Path("config")));
        const QString target = Path("repo/zanto3d.ini");
        QVERIFY(WriteBytes(target, "Deep=12\r\nslScore1=900\r\nslName1=Anna\r\n"));
        QVERIFY(QFile::link(target, Path("config/zanto3d.ini")));

        GameCopy game(Path("config/zanto3d.ini"));
        QCOMPARE(game.Start(), LoadResult::Loaded);
        QCOMPARE(game.List().ReadInteger(QStringLiteral("Deep"), 10), 12);
        game.Play(1000, QStringLiteral("Bert"));
        QVERIFY(game.Close());
        QVERIFY(QFileInfo(Path("config/zanto3d.ini")).isSymLink());
        QCOMPARE(TableRows(target), (QStringList{"Bert:1000", "Anna:900"}));
        QCOMPARE(Entries(Path("config")), QStringList{"zanto3d.ini"});
        QCOMPARE(Entries(Path("repo")), QStringList{"zanto3d.ini"});
    }

    // A link to something that is not the user's own regular file is never followed, and what
    // it points at is never written.
    void foreignOrDanglingLinkInTheUserFolderIsUnreadableAndKept_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("dangling") << "dangling";
        QTest::newRow("to another user's file") << "foreign";
        QTest::newRow("to a device") << "device";
    }
    void foreignOrDanglingLinkInTheUserFolderIsUnreadableAndKept()
    {
        QFETCH(QString, kind);
        const QString link = Path("zanto3d.ini");
        QString target = Path("elsewhere.ini");
        const QByteArray old("slScore1=900\r\nslName1=Anna\r\n");
        if (kind == QLatin1String("foreign")) {
            QVERIFY(WriteBytes(target, old));
            if (::chown(Native(target).constData(), 65534, 65534) != 0)
                QSKIP("this process cannot give a file to another user");
        } else if (kind == QLatin1String("device")) {
            target = QStringLiteral("/dev/zero");
        }
        QVERIFY(QFile::link(target, link));

        GameCopy game(link);
        QCOMPARE(game.Start(), LoadResult::Unreadable);
        game.Play(100, QStringLiteral("X"));
        QVERIFY(!game.Close());
        QVERIFY(QFileInfo(link).isSymLink());
        if (kind == QLatin1String("dangling"))
            QVERIFY(!QFileInfo::exists(target));
        if (kind == QLatin1String("foreign"))
            QCOMPARE(ReadBytes(target), old);
    }

    // Anything but a regular file is never opened: a FIFO would block the start for ever, a
    // device or a huge file would be read into memory. Each counts as unreadable and is kept.
    void onlyARegularFileOfSaneSizeIsRead_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("FIFO") << "fifo";
        QTest::newRow("device") << "device";
        QTest::newRow("sparse file above the limit") << "huge";
    }
    void onlyARegularFileOfSaneSizeIsRead()
    {
        QFETCH(QString, kind);
        QString fileName = Path("zanto3d.ini");
        if (kind == QLatin1String("fifo")) {
            QVERIFY(::mkfifo(Native(fileName).constData(), 0600) == 0);
        } else if (kind == QLatin1String("device")) {
            fileName = QStringLiteral("/dev/zero");
        } else {
            QVERIFY(WriteBytes(fileName, "Deep=12\r\n"));
            QVERIFY(::truncate(Native(fileName).constData(), zanto::MaxSettingsFileSize + 1) == 0);
        }

        ScoreBook book(fileName);
        // Run aside, so that a load that blocks fails the test instead of hanging it.
        auto loading = std::async(std::launch::async, [&] { return book.Load(); });
        if (loading.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            // A FIFO opened for both ends lets the blocked open return and read an end.
            ::close(::open(Native(fileName).constData(), O_RDWR | O_NONBLOCK));
            QFAIL("the load blocked");
        }
        QCOMPARE(loading.get(), LoadResult::Unreadable);
        QVERIFY(book.List().Lines().isEmpty());
        QVERIFY(!book.Save({3, 5, 10, 1000}));

        struct stat after = {};
        QVERIFY(::lstat(Native(fileName).constData(), &after) == 0);
        if (kind == QLatin1String("fifo"))
            QVERIFY(S_ISFIFO(after.st_mode));
        if (kind == QLatin1String("huge"))
            QCOMPARE(static_cast<qint64>(after.st_size), zanto::MaxSettingsFileSize + 1);
        if (kind != QLatin1String("device"))
            QCOMPARE(Entries(dir_->path()), QStringList{"zanto3d.ini"});
    }

    void fileAtTheLimitIsStillRead()
    {
        const QString fileName = Path("zanto3d.ini");
        QVERIFY(WriteBytes(fileName, "Deep=12\r\n"));
        QVERIFY(::truncate(Native(fileName).constData(), zanto::MaxSettingsFileSize) == 0);
        Settings settings;
        QCOMPARE(zanto::LoadSettingsFile(settings, fileName), LoadResult::Loaded);
        QCOMPARE(settings.ReadInteger(QStringLiteral("Deep"), 10), 12);
    }

    // Saved by root, a user's file stays the user's, with its mode.
    void saveKeepsOwnerGroupAndMode()
    {
        const QString fileName = Path("zanto3d.ini");
        QVERIFY(WriteBytes(fileName, "Deep=12\r\n"));
        QVERIFY(::chmod(Native(fileName).constData(), 0640) == 0);
        if (::chown(Native(fileName).constData(), 4321, 4322) != 0)
            QSKIP("this process cannot change owners; a save keeping them is shown only as root");

        GameCopy game(fileName);
        QCOMPARE(game.Start(), LoadResult::Loaded);
        game.Play(100, QStringLiteral("Root"));
        QVERIFY(game.Close());

        struct stat after = {};
        QVERIFY(::stat(Native(fileName).constData(), &after) == 0);
        QCOMPARE(after.st_uid, uid_t(4321));
        QCOMPARE(after.st_gid, gid_t(4322));
        QCOMPARE(after.st_mode & 07777, mode_t(0640));
        QCOMPARE(TableRows(fileName), QStringList{"Root:100"});
    }

    // A user who may write a file and its folder but cannot give the file back to its owner
    // writes nothing and says so.
    void saveThatCannotKeepTheOwnerWritesNothing()
    {
        if (::geteuid() != 0)
            QSKIP("needs root to make a file of another user; a save keeping owners is shown only as root");
        const QString fileName = Path("zanto3d.ini");
        const QByteArray old("slScore1=900\r\nslName1=Anna\r\n");
        QVERIFY(WriteBytes(fileName, old));
        QVERIFY(::chmod(Native(fileName).constData(), 0666) == 0);
        // Her own folder: she may replace the file, but not give the new one to root.
        QVERIFY(::chown(Native(dir_->path()).constData(), 65534, 65534) == 0);

        int pipeEnds[2];
        QVERIFY(::pipe(pipeEnds) == 0);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            ::dup2(pipeEnds[1], 2);
            if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                _exit(3);
            GameCopy game(fileName);
            if (game.Start() != LoadResult::Loaded)
                _exit(4);
            game.Play(100, QStringLiteral("Nobody"));
            _exit(game.Close() ? 1 : 0);
        }
        ::close(pipeEnds[1]);
        QByteArray said;
        char chunk[512];
        ssize_t got = 0;
        while ((got = ::read(pipeEnds[0], chunk, sizeof chunk)) > 0)
            said.append(chunk, got);
        ::close(pipeEnds[0]);
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
        QVERIFY2(said.contains("Besitzer"), said.constData());
        QCOMPARE(ReadBytes(fileName), old);
        QCOMPARE(Entries(dir_->path()), QStringList{"zanto3d.ini"});
    }

    // Two copies on one file, both with an entry, closed one after the other: both entries are
    // in the table, ranked.
    void twoCopiesKeepBothEntries()
    {
        const QString fileName = Path("zanto3d.ini");
        QVERIFY(WriteBytes(fileName, "slScore1=900\r\nslName1=Anna\r\nslTime1=00:09:00\r\nslLevel1=3\r\n"));
        GameCopy first(fileName);
        GameCopy second(fileName);
        QCOMPARE(first.Start(), LoadResult::Loaded);
        QCOMPARE(second.Start(), LoadResult::Loaded);
        first.Play(500, QStringLiteral("Erste"));
        second.Play(700, QStringLiteral("Zweite"));
        second.Play(100, QStringLiteral("Dritte"));
        QVERIFY(first.Close());
        QVERIFY(second.Close());
        QCOMPARE(TableRows(fileName), (QStringList{"Anna:900", "Zweite:700", "Erste:500", "Dritte:100"}));
        QCOMPARE(Entries(dir_->path()), QStringList{"zanto3d.ini"}); // the lock is gone
    }

    // A setting chosen in one copy survives the other copy's close if that one left it alone;
    // a clearing of the list clears what that copy knew, before its own later entries.
    void twoCopiesKeepEachOthersChoicesAndClearing()
    {
        const QString fileName = Path("zanto3d.ini");
        QVERIFY(WriteBytes(fileName, "P1Align=3\r\nFieldCount=5\r\nDeep=10\r\nSpeed=1000\r\n"
                                     "slScore1=900\r\nslName1=Anna\r\n"));
        GameCopy first(fileName);
        GameCopy second(fileName);
        QCOMPARE(first.Start(), LoadResult::Loaded);
        QCOMPARE(second.Start(), LoadResult::Loaded);
        second.Clear();
        second.Play(50, QStringLiteral("Nach dem Löschen"));
        QVERIFY(second.Close({4, 5, 10, 1000}));
        QVERIFY(first.Close({3, 9, 10, 1000}));
        Settings result;
        QCOMPARE(zanto::LoadSettingsFile(result, fileName), LoadResult::Loaded);
        QCOMPARE(result.ReadInteger(QStringLiteral("P1Align"), 0), 4);
        QCOMPARE(result.ReadInteger(QStringLiteral("FieldCount"), 0), 9);
        QCOMPARE(TableRows(fileName), QStringList{QStringLiteral("Nach dem Löschen:50")});
    }

    // A checkpoint saves during the run and the close saves again. Each save starts from what
    // the one before wrote: an entry is never entered twice, and a clearing made before the
    // checkpoint does not wipe out what another copy saved after it.
    void eachSaveReplaysOnlyWhatCameAfterTheLastOne()
    {
        const QString fileName = Path("zanto3d.ini");
        QVERIFY(WriteBytes(fileName, "slScore1=900\r\nslName1=Anna\r\n"));
        GameCopy first(fileName);
        QCOMPARE(first.Start(), LoadResult::Loaded);
        first.Play(500, QStringLiteral("Erste"));
        first.Clear();
        first.Play(400, QStringLiteral("Vierhundert"));
        QVERIFY(first.Close()); // the checkpoint

        GameCopy second(fileName);
        QCOMPARE(second.Start(), LoadResult::Loaded);
        second.Play(700, QStringLiteral("Zweite"));
        QVERIFY(second.Close());

        first.Play(100, QStringLiteral("Dritte"));
        QVERIFY(first.Close());
        QVERIFY(first.Close()); // nothing new: the file stays as it is
        QCOMPARE(TableRows(fileName), (QStringList{"Zweite:700", "Vierhundert:400", "Dritte:100"}));
        QCOMPARE(first.List().Lines(), ListOf(fileName).Lines());
        QCOMPARE(first.NewRank(), 3);
    }

    // After a save merged with another copy's, the list is what was written and the new
    // entry's rank is where that entry stands in it; an entry pushed out of the table by the
    // other copy's results leaves no rank.
    void mergedSaveLeavesTheWrittenListAndTheEntrysRank_data()
    {
        QTest::addColumn<int>("otherEntries");
        QTest::addColumn<int>("rank");
        QTest::newRow("moved down by one") << 1 << 2;
        QTest::newRow("moved down by five") << 5 << 6;
        QTest::newRow("pushed out of the table") << 20 << -1;
    }
    void mergedSaveLeavesTheWrittenListAndTheEntrysRank()
    {
        QFETCH(int, otherEntries);
        QFETCH(int, rank);
        const QString fileName = Path("zanto3d.ini");
        GameCopy first(fileName);
        GameCopy second(fileName);
        QCOMPARE(first.Start(), LoadResult::Missing);
        QCOMPARE(second.Start(), LoadResult::Missing);
        first.Play(500, QStringLiteral("Erste"));
        QCOMPARE(first.NewRank(), 1);
        for (int i = 0; i < otherEntries; ++i)
            second.Play(600 + i, QStringLiteral("Andere%1").arg(i));
        QVERIFY(second.Close());

        QVERIFY(first.Close());
        QCOMPARE(first.NewRank(), rank);
        if (rank > 0)
            QCOMPARE(first.List().ReadString(zanto::NameKey(rank)), QStringLiteral("Erste"));
        QCOMPARE(first.List().Lines(), ListOf(fileName).Lines());
        const QByteArray merged = ReadBytes(fileName);
        // The list in memory is the merged one: the next save, finding the file as it left
        // it, writes the same table again rather than the run's own.
        QVERIFY(first.Close());
        QCOMPARE(ReadBytes(fileName), merged);
        QCOMPARE(TableRows(fileName).size(), std::min(otherEntries + 1, int(zanto::HighScoreRanks)));
    }

    // A setting another copy chose, kept by a merged save because this run left it alone,
    // stays at a later save until the player chooses one here.
    void settingKeptFromAnotherCopyStaysUntilChosenHere()
    {
        const QString fileName = Path("zanto3d.ini");
        QVERIFY(WriteBytes(fileName, "P1Align=3\r\nFieldCount=5\r\nDeep=10\r\nSpeed=1000\r\n"));
        GameCopy first(fileName);
        GameCopy second(fileName);
        QCOMPARE(first.Start(), LoadResult::Loaded);
        QCOMPARE(second.Start(), LoadResult::Loaded);
        QVERIFY(second.Close({3, 9, 10, 1000}));
        const zanto::GameSettings own{3, 5, 10, 1000};
        QVERIFY(first.Close(own));
        QCOMPARE(ListOf(fileName).ReadString(QStringLiteral("FieldCount")), QStringLiteral("9"));
        QVERIFY(first.Close(own));
        QCOMPARE(ListOf(fileName).ReadString(QStringLiteral("FieldCount")), QStringLiteral("9"));
        QVERIFY(first.Close({3, 11, 10, 1000}));
        QCOMPARE(ListOf(fileName).ReadString(QStringLiteral("FieldCount")), QStringLiteral("11"));
    }

    // A single copy's save writes exactly the bytes the plain operations write for the same
    // run: load, the entries, the clearing, the settings put in, the whole list written. And
    // the changes the book recorded, applied to the file as loaded, make that same list, as a
    // save after another copy's relies on.
    void singleCopyWritesTheBytesOfItsList()
    {
        const QByteArray start("; Kommentar\r\nfieldcount=7\r\nslScore1=900\r\nslName1=Anna\r\n"
                               "slScore2=abc\r\nFieldCount=4\r\nDeep=2\n\rSpeed=-5\r\nslName3=J\xFCrgen\r\n");
        const QString fileName = Path("zanto3d.ini");
        QVERIFY(WriteBytes(fileName, start));
        GameCopy game(fileName);
        QCOMPARE(game.Start(), LoadResult::Loaded);
        Settings plain;
        QCOMPARE(zanto::LoadSettingsFile(plain, fileName), LoadResult::Loaded);
        const auto play = [&](int32_t score, const QString& name) {
            game.Play(score, name);
            zanto::test::ScriptedPrompt prompt(name);
            int32_t rank = -1;
            zanto::EnterHighScore(plain, {score, 2, QStringLiteral("00:03:00")}, prompt, rank);
        };
        const auto check = [&](const QByteArray& before, const zanto::GameSettings& end) {
            zanto::RunChanges changes = zanto::ScoreBookTestAccess::Changes(game.Book);
            changes.Ending(end);
            Settings replayed;
            zanto::ParseSettings(replayed, before);
            changes.ApplyTo(replayed);
            QVERIFY(game.Close(end));
            zanto::StoreGameSettings(plain, end);
            const QString oldPath = Path("old.ini");
            QVERIFY(zanto::SaveSettingsFile(plain, oldPath));
            QCOMPARE(ReadBytes(fileName), ReadBytes(oldPath));
            QCOMPARE(replayed.Lines(), game.List().Lines());
        };
        play(950, QStringLiteral("Erika"));
        game.Clear();
        int32_t none = -1;
        zanto::ClearHighScores(plain, none);
        play(30, QString());
        play(20, QStringLiteral("Zé"));
        check(start, {1, 11, 20, 300});

        // That save was a checkpoint: the close after one more game does the same from there.
        const QByteArray checkpoint = ReadBytes(fileName);
        play(25, QStringLiteral("Nach dem Sichern"));
        check(checkpoint, {2, 11, 20, 300});
    }

    // The lock of a copy that died holding it does not stop the next save.
    void staleLockOfADeadProcessDoesNotBlock()
    {
        const QString fileName = Path("zanto3d.ini");
        QVERIFY(WriteBytes(fileName, "Deep=12\r\n"));
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            auto* lock = new QLockFile(fileName + QStringLiteral(".lock"));
            _exit(lock->tryLock(0) ? 0 : 1); // dies holding it
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QCOMPARE(WEXITSTATUS(status), 0);
        QVERIFY(QFileInfo::exists(fileName + QStringLiteral(".lock")));

        GameCopy game(fileName);
        QCOMPARE(game.Start(), LoadResult::Loaded);
        game.Play(10, QStringLiteral("Nach dem Absturz"));
        StderrCapture errors;
        QVERIFY(game.Close());
        QCOMPARE(errors.Text(), QByteArray());
        QCOMPARE(TableRows(fileName), QStringList{"Nach dem Absturz:10"});
        QCOMPARE(Entries(dir_->path()), QStringList{"zanto3d.ini"});
    }
};

QTEST_GUILESS_MAIN(SettingsHazardsTest)
#include "tst_settings_hazards.moc"
