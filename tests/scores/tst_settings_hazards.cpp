// The settings file against what players, attackers and unlucky machines do to it: full
// disks, planted links, FIFOs and devices, huge files, folders others may write, runs as root
// and two copies at once. Each case runs the store as the game does: Load, Started, Enter,
// Clear, Save.
#include "FileBytes.h"
#include "Fold.h"
#include "HighScores.h"
#include "Records.h"
#include "SaveTestKit.h"
#include "SettingsStore.h"
#include "ScriptedPrompt.h"
#include "Settings.h"
#include "SettingsFile.h"
#include "SettingsFolder.h"
#include "SettingsLocation.h"
#include "SettingsText.h"
#include "TableRows.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <future>

#include <fcntl.h>
#include <pwd.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using zanto::LoadResult;
using zanto::SaveResult;
using zanto::SettingsStore;
using zanto::Settings;

using zanto::test::Entries;
using zanto::test::FileList;
using zanto::test::FileSizeLimit;
using zanto::test::FileRows;
using zanto::test::FoldedFolder;
using zanto::test::Native;
using zanto::test::ReadBytes;
using zanto::test::RecordNames;
using zanto::test::StderrCapture;
using zanto::test::TableRows;
using zanto::test::WriteBytes;

Q_DECLARE_METATYPE(SaveResult)

namespace {

QByteArray BigFile(int lines)
{
    QByteArray bytes("slScore1=900\r\nslName1=Anna\r\nslTime1=00:09:00\r\nslLevel1=3\r\n");
    for (int i = 0; i < lines; ++i)
        bytes += "slNote" + QByteArray::number(i) + '=' + QByteArray(40, 'x') + "\r\n";
    return bytes;
}

// One copy of the game on the file: loads at start, makes entries, folds at the close.
struct GameCopy {
    explicit GameCopy(const QString& fileName) : Store(fileName) {}

    SettingsStore Store;

    LoadResult Start()
    {
        const LoadResult result = Store.Load();
        Store.Started(Current());
        return result;
    }
    zanto::GameSettings Current() const
    {
        const Settings& list = Store.List();
        return {list.ReadInteger(QStringLiteral("P1Align"), 3), list.ReadInteger(QStringLiteral("FieldCount"), 5),
                list.ReadInteger(QStringLiteral("Deep"), 10), list.ReadInteger(QStringLiteral("Speed"), 1000)};
    }
    const Settings& List() const { return Store.List(); }
    int32_t NewRank() const { return Store.NewRank(); }
    bool Play(int32_t score, const QString& name)
    {
        zanto::test::ScriptedPrompt prompt(name);
        const zanto::GameResult result{score, 2, QStringLiteral("00:03:00")};
        return Store.Enter(result, prompt);
    }
    void Clear() { Store.Clear(); }
    SaveResult Close(zanto::GameSettings settings) { return Store.Save(settings); }
    SaveResult Close() { return Close(Current()); }
};

// A file system of the test's own, gone with the object.
struct Mount {
    QByteArray At;
    bool Mounted = false;
    Mount(const QString& at, const char* options)
        : At(Native(at)), Mounted(::mount("tmpfs", At.constData(), "tmpfs", 0, options) == 0)
    {
    }
    ~Mount()
    {
        if (Mounted)
            ::umount2(At.constData(), MNT_DETACH);
    }
    Mount(const Mount&) = delete;
    Mount& operator=(const Mount&) = delete;
};

// Fills the file system the file lies on, leaving about `left` bytes.
bool Fill(const QString& fileName, qint64 left)
{
    QFile filler(fileName);
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    const QByteArray block(1024, 'f');
    while (filler.write(block) == block.size()) {
    }
    const qint64 full = filler.size() / 4096 * 4096;
    return filler.resize(std::max<qint64>(0, full - left));
}

// A system tool's exit code, its words dropped.
int Quietly(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForFinished(60000))
        return -1;
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// Users and groups made for one case with the system's own tools, and gone with it.
class TestUsers {
public:
    ~TestUsers()
    {
        for (auto user = users_.rbegin(); user != users_.rend(); ++user)
            Quietly(QStringLiteral("userdel"), {*user});
        for (const QString& group : users_)
            Quietly(QStringLiteral("groupdel"), {group}); // where userdel left it
    }
    bool Add(const QString& name, const QStringList& options)
    {
        users_.append(name);
        return Quietly(QStringLiteral("useradd"),
                       QStringList{"--no-create-home", "--shell", "/usr/sbin/nologin"} + options + QStringList{name})
            == 0;
    }

private:
    QStringList users_;
};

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

    // A disk with no room at all keeps the result in memory until the close; one with room
    // for a record but not for the new table keeps it as a record; either way the old file
    // stays whole, and once there is room the next close takes the result in.
    void fullDiskKeepsTheOldFileWhole_data()
    {
        QTest::addColumn<QString>("room");
        QTest::addColumn<SaveResult>("closed");
        QTest::newRow("no room at all") << "none" << SaveResult::Failed;
        QTest::newRow("room for a record, not for the table") << "page" << SaveResult::Waiting;
        QTest::newRow("room for the table but its last byte") << "byte" << SaveResult::Waiting;
    }
    void fullDiskKeepsTheOldFileWhole()
    {
        QFETCH(QString, room);
        QFETCH(SaveResult, closed);
        const QByteArray old = BigFile(300); // about 16 KB
        // The run as it goes with room enough, for the bytes it writes.
        QByteArray roomy;
        {
            const QString twin = Path("twin/zanto3d.ini");
            QVERIFY(QDir().mkdir(Path("twin")));
            QVERIFY(WriteBytes(twin, old));
            GameCopy game(twin);
            QCOMPARE(game.Start(), LoadResult::Loaded);
            QVERIFY(game.Play(950, QStringLiteral("Bert")));
            QCOMPARE(game.Close(), SaveResult::Folded);
            roomy = ReadBytes(twin);
        }

        const QString disk = Path("disk");
        QVERIFY(QDir().mkdir(disk));
        std::optional<Mount> mount;
        if (room != QLatin1String("byte")) {
            mount.emplace(disk, "size=64k");
            if (!mount->Mounted)
                QSKIP("no tmpfs can be mounted here; the disk that fills in a write is shown by the size limit");
        }
        const QString ini = QDir(disk).filePath(QStringLiteral("zanto3d.ini"));
        const QString filler = QDir(disk).filePath(QStringLiteral("filler"));
        QVERIFY(WriteBytes(ini, old));
        if (mount)
            QVERIFY(Fill(filler, room == QLatin1String("page") ? 4096 : 0));

        GameCopy game(ini);
        QCOMPARE(game.Start(), LoadResult::Loaded);
        StderrCapture errors;
        SaveResult result = SaveResult::Folded;
        {
            std::optional<FileSizeLimit> limit;
            if (!mount) {
                limit.emplace(static_cast<rlim_t>(roomy.size() - 1));
                QVERIFY(limit->Active());
            }
            QVERIFY(game.Play(950, QStringLiteral("Bert")));
            result = game.Close();
        }
        const QByteArray said = errors.Text();
        QCOMPARE(result, closed);
        QCOMPARE(ReadBytes(ini), old);
        const bool recorded = closed == SaveResult::Waiting;
        QVERIFY2(said.contains("noch nicht gespeichert") != recorded, said.constData());
        QVERIFY2(said.contains("nicht gespeichert:"), said.constData());
        QCOMPARE(RecordNames(ini).size(), recorded ? 1 : 0);
        QStringList left = QStringList{"zanto3d.ini", "zanto3d.ini.lock"} + RecordNames(ini);
        if (mount)
            left.append(QStringLiteral("filler"));
        left.sort();
        QCOMPARE(Entries(disk), left);
        QCOMPARE(TableRows(ini), recorded ? QStringList({"Bert:950", "Anna:900"}) : QStringList{"Anna:900"});

        // Room again: the same run's next close takes the result in, once.
        QVERIFY(!mount || QFile::remove(filler));
        QCOMPARE(game.Close(), SaveResult::Folded);
        QCOMPARE(ReadBytes(ini), roomy);
        QCOMPARE(Entries(disk), FoldedFolder());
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
        QVERIFY(game.Play(100, QStringLiteral("echo owned >> ~/.bashrc")));
        QCOMPARE(game.Close(), SaveResult::Folded);
        QCOMPARE(FileRows(chosen), QStringList{QStringLiteral("echo owned >> ~/.bashrc:100")});
        if (dangling)
            QVERIFY(!QFileInfo::exists(victim));
        else
            QCOMPARE(ReadBytes(victim), victimBytes);
        QCOMPARE(Entries(Path("home")), dangling ? QStringList{} : QStringList{".bashrc"});
        QVERIFY(QFileInfo(Path("program/zanto3d.ini")).isSymLink());
        QCOMPARE(Entries(Path("program")), QStringList{"zanto3d.ini"});
    }

    // A folder others may write, or one of another user, could be given a link at any time; in
    // a sticky one others may still add the names the file and the save use while they are free.
    // (A group-writable folder whose group is the user's alone is the next case.)
    void folderOthersCanWriteIsNotUsed_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("otherOwner");
        QTest::addColumn<bool>("beside");
        QTest::newRow("private") << 0700 << false << true;
        QTest::newRow("read by all") << 0755 << false << true;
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
        if (otherOwner && ::chown(Native(program).constData(), zanto::test::Nobody, zanto::test::Nobody) != 0)
            QSKIP("this process cannot give a folder to another user");
        const QString chosen = zanto::ChooseSettingsFile(Path("program/zanto3d"), Path("config"), QString());
        QCOMPARE(chosen, beside ? Path("program/zanto3d.ini") : Path("config/zanto3d.ini"));
    }

    // Debian gives every user a group of her own and a umask of 002: her folders are 0775. Such
    // a folder is hers alone while the group holds no one else, by the group's list or by
    // another user's primary group.
    void groupWritableFolderIsUsedOnlyWhileItsGroupIsTheOwnersAlone_data()
    {
        QTest::addColumn<QString>("second"); // how a second user is in the owner's group
        QTest::addColumn<bool>("passes");
        QTest::newRow("the owner alone") << "" << true;
        QTest::newRow("a second member in the group's list") << "member" << false;
        QTest::newRow("a second user with it as primary group") << "primary" << false;
    }
    void groupWritableFolderIsUsedOnlyWhileItsGroupIsTheOwnersAlone()
    {
        QFETCH(QString, second);
        QFETCH(bool, passes);
        if (::geteuid() != 0 || QStandardPaths::findExecutable(QStringLiteral("useradd")).isEmpty())
            QSKIP("needs root and useradd to make the users of the group");
        const QString owner = QStringLiteral("zth%1a").arg(::getpid() % 100000);
        const QString other = QStringLiteral("zth%1b").arg(::getpid() % 100000);
        TestUsers users;
        QVERIFY(users.Add(owner, {"--user-group"}));
        if (second == QLatin1String("member")) {
            QVERIFY(users.Add(other, {"--no-user-group", "--groups", owner}));
        } else if (second == QLatin1String("primary")) {
            QVERIFY(users.Add(other, {"--no-user-group", "--gid", owner}));
        }
        const passwd* ownerEntry = ::getpwnam(owner.toLocal8Bit().constData());
        QVERIFY(ownerEntry != nullptr);
        const uid_t uid = ownerEntry->pw_uid;
        const gid_t gid = ownerEntry->pw_gid;

        const QString home = Path("home");
        QVERIFY(QDir().mkdir(home));
        QVERIFY(::chown(Native(home).constData(), uid, gid) == 0);
        QVERIFY(::chmod(Native(home).constData(), 0775) == 0);

        zanto::FolderProblem problem;
        const std::optional<zanto::SettingsFolder> folder = zanto::OpenSettingsFolder(home, {}, problem);
        QCOMPARE(folder.has_value(), passes);
        if (!passes) {
            QCOMPARE(problem.Path, home);
            QCOMPARE(problem.Why, QStringLiteral("ist für andere beschreibbar"));
        }
        struct stat info = {};
        QVERIFY(::stat(Native(home).constData(), &info) == 0);
        QCOMPARE(zanto::OthersMayWrite(info), !passes);
        QCOMPARE(info.st_mode & 07777, mode_t(0775));
    }

    // In the per-user folder a link the user made to a regular file of their own is followed;
    // the link stays a link and the file it points at gets the new content. The records and
    // the lock lie beside the file the link leads to.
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
        QVERIFY(game.Play(1000, QStringLiteral("Bert")));
        QCOMPARE(RecordNames(target).size(), 1);
        QCOMPARE(TableRows(Path("config/zanto3d.ini")), (QStringList{"Bert:1000", "Anna:900"}));
        QCOMPARE(game.Close(), SaveResult::Folded);
        QVERIFY(QFileInfo(Path("config/zanto3d.ini")).isSymLink());
        QCOMPARE(FileRows(target), (QStringList{"Bert:1000", "Anna:900"}));
        QCOMPARE(Entries(Path("config")), QStringList{"zanto3d.ini"});
        QCOMPARE(Entries(Path("repo")), FoldedFolder());
    }

    // A link to something that is not the user's own regular file is never followed, and what
    // it points at is never written, nor anything beside the link.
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
            if (::chown(Native(target).constData(), zanto::test::Nobody, zanto::test::Nobody) != 0)
                QSKIP("this process cannot give a file to another user");
        } else if (kind == QLatin1String("device")) {
            target = QStringLiteral("/dev/zero");
        }
        QVERIFY(QFile::link(target, link));
        const QStringList before = Entries(dir_->path());

        GameCopy game(link);
        StderrCapture errors;
        QCOMPARE(game.Start(), LoadResult::Unreadable);
        QVERIFY(game.List().Lines().isEmpty());
        game.Play(100, QStringLiteral("X"));
        QCOMPARE(game.Close(), SaveResult::Failed);
        const QByteArray said = errors.Text();
        QVERIFY2(said.contains("ist ein Verweis, dem nicht gefolgt wird"), said.constData());
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(Entries(dir_->path()), before);
        if (kind == QLatin1String("dangling"))
            QVERIFY(!QFileInfo::exists(target));
        if (kind == QLatin1String("foreign"))
            QCOMPARE(ReadBytes(target), old);
    }

    // Anything but a regular file is never opened: a FIFO would block the start for ever, a
    // device or a huge file would be read into memory. Each counts as unreadable and is kept;
    // a result of the run waits beside it as a record.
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
        const bool device = kind == QLatin1String("device");
        if (kind == QLatin1String("fifo")) {
            QVERIFY(::mkfifo(Native(fileName).constData(), 0600) == 0);
        } else if (device) {
            fileName = QStringLiteral("/dev/zero");
        } else {
            QVERIFY(WriteBytes(fileName, "Deep=12\r\n"));
            QVERIFY(::truncate(Native(fileName).constData(), zanto::MaxSettingsFileSize + 1) == 0);
        }

        GameCopy game(fileName);
        // Run aside, so that a load that blocks fails the test instead of hanging it.
        auto loading = std::async(std::launch::async, [&] { return game.Start(); });
        if (loading.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            // A FIFO opened for both ends lets the blocked open return and read an end.
            ::close(::open(Native(fileName).constData(), O_RDWR | O_NONBLOCK));
            QFAIL("the load blocked");
        }
        QCOMPARE(loading.get(), LoadResult::Unreadable);
        QVERIFY(game.List().Lines().isEmpty());
        // No record into /dev: the device case closes without a result.
        if (!device)
            QVERIFY(game.Play(100, QStringLiteral("Neu")));
        QCOMPARE(game.Close(), SaveResult::Waiting);

        struct stat after = {};
        QVERIFY(::lstat(Native(fileName).constData(), &after) == 0);
        if (kind == QLatin1String("fifo"))
            QVERIFY(S_ISFIFO(after.st_mode));
        if (kind == QLatin1String("huge"))
            QCOMPARE(static_cast<qint64>(after.st_size), zanto::MaxSettingsFileSize + 1);
        if (!device) {
            QCOMPARE(RecordNames(fileName).size(), 1);
            QCOMPARE(Entries(dir_->path()), RecordNames(fileName) + QStringList{"zanto3d.ini"});
            QCOMPARE(TableRows(fileName), QStringList{"Neu:100"});
        }
    }

    void fileAtTheLimitIsStillRead()
    {
        const QString fileName = Path("zanto3d.ini");
        QVERIFY(WriteBytes(fileName, "Deep=12\r\n"));
        QVERIFY(::truncate(Native(fileName).constData(), zanto::MaxSettingsFileSize) == 0);
        SettingsStore store(fileName);
        QCOMPARE(store.Load(), LoadResult::Loaded);
        QCOMPARE(store.List().ReadInteger(QStringLiteral("Deep"), 10), 12);
    }

    // Something planted at a name the save uses beside the file: never followed, opened,
    // read or removed, and the run's own results go into the file as ever.
    void plantedThingsBesideTheFileAreLeftAlone_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("named"); // said at the start as a result that cannot be read
        const QString record = QStringLiteral(".zanto3d.ini.rec-0000000000000001-00000000000000aa");
        const QString fresh = QStringLiteral(".zanto3d.ini.new-00000000000000aa");
        QTest::newRow("a link to a record of the user's at a record's name") << record << "link" << true;
        QTest::newRow("a FIFO at a record's name") << record << "fifo" << true;
        QTest::newRow("a folder at a record's name") << record << "folder" << true;
        QTest::newRow("a link at a new file's name") << fresh << "link" << false;
        QTest::newRow("a FIFO at a new file's name") << fresh << "fifo" << false;
    }
    void plantedThingsBesideTheFileAreLeftAlone()
    {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QFETCH(bool, named);
        QVERIFY(QDir().mkdir(Path("game")));
        const QString ini = Path("game/zanto3d.ini");
        const QString planted = Path("game/" + name);
        QVERIFY(WriteBytes(ini, "slScore1=900\r\nslName1=Anna\r\n"));
        // The link's end holds a record that would count if it were read.
        zanto::Change foreign;
        foreign.Score = 5000;
        foreign.Entry = {QStringLiteral("5000"), QStringLiteral("Fremd"), QStringLiteral("00:01:00"), QStringLiteral("2")};
        const QByteArray victimBytes = zanto::RecordBytes(foreign);
        QVERIFY(WriteBytes(Path("victim"), victimBytes));
        if (kind == QLatin1String("link"))
            QVERIFY(QFile::link(Path("victim"), planted));
        else if (kind == QLatin1String("fifo"))
            QVERIFY(::mkfifo(Native(planted).constData(), 0600) == 0);
        else
            QVERIFY(QDir().mkdir(planted));

        GameCopy game(ini);
        StderrCapture errors;
        auto starting = std::async(std::launch::async, [&] { return game.Start(); });
        if (starting.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            ::close(::open(Native(planted).constData(), O_RDWR | O_NONBLOCK));
            QFAIL("the start blocked");
        }
        QCOMPARE(starting.get(), LoadResult::Loaded);
        QCOMPARE(TableRows(game.List()), QStringList{"Anna:900"});
        QVERIFY(game.Play(500, QStringLiteral("Bert")));
        auto closing = std::async(std::launch::async, [&] { return game.Close(); });
        if (closing.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            ::close(::open(Native(planted).constData(), O_RDWR | O_NONBLOCK));
            QFAIL("the close blocked");
        }
        QCOMPARE(closing.get(), SaveResult::Folded);
        const QByteArray said = errors.Text();
        QCOMPARE(said.contains("Unlesbares Ergebnis"), named);
        if (named)
            QVERIFY2(said.contains(Native(planted)), said.constData());

        QCOMPARE(FileRows(ini), (QStringList{"Anna:900", "Bert:500"}));
        QCOMPARE(Entries(Path("game")), (QStringList{name} + FoldedFolder()));
        struct stat info = {};
        QVERIFY(::lstat(Native(planted).constData(), &info) == 0);
        if (kind == QLatin1String("link"))
            QVERIFY(S_ISLNK(info.st_mode));
        else if (kind == QLatin1String("fifo"))
            QVERIFY(S_ISFIFO(info.st_mode));
        else
            QVERIFY(S_ISDIR(info.st_mode));
        QCOMPARE(ReadBytes(Path("victim")), victimBytes);
    }

    // Folded by root, a user's file stays the user's, with its mode.
    void foldKeepsOwnerGroupAndMode()
    {
        const QString fileName = Path("zanto3d.ini");
        QVERIFY(WriteBytes(fileName, "Deep=12\r\n"));
        QVERIFY(::chmod(Native(fileName).constData(), 0640) == 0);
        if (::chown(Native(fileName).constData(), zanto::test::Player, zanto::test::Player + 1) != 0)
            QSKIP("this process cannot change owners; a fold keeping them is shown only as root");

        GameCopy game(fileName);
        QCOMPARE(game.Start(), LoadResult::Loaded);
        QVERIFY(game.Play(100, QStringLiteral("Root")));
        QCOMPARE(game.Close(), SaveResult::Folded);

        struct stat after = {};
        QVERIFY(::stat(Native(fileName).constData(), &after) == 0);
        QCOMPARE(after.st_uid, uid_t(zanto::test::Player));
        QCOMPARE(after.st_gid, gid_t(zanto::test::Player + 1));
        QCOMPARE(after.st_mode & 07777, mode_t(0640));
        QCOMPARE(FileRows(fileName), QStringList{"Root:100"});
    }

    // A user who may write a table and its folder but cannot give the new table back to its
    // owner keeps her results all the same: the table becomes hers, with its mode.
    void foldThatCannotKeepTheOwnerGivesTheTableToThePlayer()
    {
        if (::geteuid() != 0)
            QSKIP("needs root to make a file of another user");
        const QString fileName = Path("zanto3d.ini");
        QVERIFY(WriteBytes(fileName, "slScore1=900\r\nslName1=Anna\r\n"));
        QVERIFY(::chmod(Native(fileName).constData(), 0666) == 0);
        // Her own folder: she may replace the file, but not give the new one to root.
        QVERIFY(::chown(Native(dir_->path()).constData(), zanto::test::Nobody, zanto::test::Nobody) == 0);

        int pipeEnds[2];
        QVERIFY(::pipe(pipeEnds) == 0);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            ::dup2(pipeEnds[1], 2);
            if (::setgid(zanto::test::Nobody) != 0 || ::setuid(zanto::test::Nobody) != 0)
                _exit(3);
            GameCopy game(fileName);
            if (game.Start() != LoadResult::Loaded)
                _exit(4);
            game.Play(100, QStringLiteral("Nobody"));
            _exit(game.Close() == SaveResult::Folded ? 0 : 1);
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
        QVERIFY2(WEXITSTATUS(status) == 0, said.constData());
        QCOMPARE(FileRows(fileName), (QStringList{"Anna:900", "Nobody:100"}));
        struct stat after = {};
        QVERIFY(::stat(Native(fileName).constData(), &after) == 0);
        QCOMPARE(after.st_uid, uid_t(zanto::test::Nobody));
        QCOMPARE(after.st_mode & 07777, mode_t(0666));
        QCOMPARE(Entries(dir_->path()), FoldedFolder());
    }

    // Two copies on one file, both with an entry, closed one after the other: both entries are
    // in the table, ranked, and the first close already takes in the second copy's.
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
        const QStringList all{"Anna:900", "Zweite:700", "Erste:500", "Dritte:100"};
        QCOMPARE(first.Close(), SaveResult::Folded);
        QCOMPARE(FileRows(fileName), all);
        QCOMPARE(TableRows(first.List()), all);
        QCOMPARE(second.Close(), SaveResult::Folded);
        QCOMPARE(FileRows(fileName), all);
        QCOMPARE(Entries(dir_->path()), FoldedFolder());
    }

    // A setting chosen in one copy survives the other copy's close if that one left it alone;
    // a clearing of the list clears what that copy showed, before its own later entries.
    void twoCopiesKeepEachOthersChoicesAndClearing()
    {
        const QString fileName = Path("zanto3d.ini");
        QVERIFY(WriteBytes(fileName, "P1Align=3\r\nFieldCount=5\r\nDeep=10\r\nSpeed=1000\r\n"
                                     "slScore1=900\r\nslName1=Anna\r\n"));
        GameCopy first(fileName);
        GameCopy second(fileName);
        QCOMPARE(first.Start(), LoadResult::Loaded);
        QCOMPARE(second.Start(), LoadResult::Loaded);
        first.Play(300, QStringLiteral("Vorher"));
        second.Clear();
        second.Play(50, QStringLiteral("Nach dem Löschen"));
        QCOMPARE(second.Close({4, 5, 10, 1000}), SaveResult::Folded);
        QCOMPARE(first.Close({3, 9, 10, 1000}), SaveResult::Folded);
        const Settings result = FileList(fileName);
        QCOMPARE(result.ReadInteger(QStringLiteral("P1Align"), 0), 4);
        QCOMPARE(result.ReadInteger(QStringLiteral("FieldCount"), 0), 9);
        // The clearing never showed the first copy's entry: it stays.
        QCOMPARE(FileRows(fileName), (QStringList{"Vorher:300", QStringLiteral("Nach dem Löschen:50")}));
    }

    // A close in the middle of the run and one at its end: each result reaches the file once,
    // and a clearing before the first close does not wipe out what another copy kept after it.
    void eachCloseTakesInEveryResultOnce()
    {
        const QString fileName = Path("zanto3d.ini");
        QVERIFY(WriteBytes(fileName, "slScore1=900\r\nslName1=Anna\r\n"));
        GameCopy first(fileName);
        QCOMPARE(first.Start(), LoadResult::Loaded);
        first.Play(500, QStringLiteral("Erste"));
        first.Clear();
        first.Play(400, QStringLiteral("Vierhundert"));
        QCOMPARE(first.Close(), SaveResult::Folded);

        GameCopy second(fileName);
        QCOMPARE(second.Start(), LoadResult::Loaded);
        second.Play(700, QStringLiteral("Zweite"));
        QCOMPARE(second.Close(), SaveResult::Folded);

        first.Play(100, QStringLiteral("Dritte"));
        QCOMPARE(first.Close(), SaveResult::Folded);
        const QByteArray folded = ReadBytes(fileName);
        QCOMPARE(first.Close(), SaveResult::Folded); // nothing new: the file stays as it is
        QCOMPARE(ReadBytes(fileName), folded);
        QCOMPARE(FileRows(fileName), (QStringList{"Zweite:700", "Vierhundert:400", "Dritte:100"}));
        QCOMPARE(first.List().Lines(), FileList(fileName).Lines());
        QCOMPARE(first.NewRank(), 3);
    }

    // After a close that took in another copy's results, the list is what was written and the
    // new entry's rank is where that entry stands in it; an entry pushed out of the table by
    // the other copy's results leaves no rank.
    void foldLeavesTheWrittenListAndTheEntrysRank_data()
    {
        QTest::addColumn<int>("otherEntries");
        QTest::addColumn<int>("rank");
        QTest::newRow("moved down by one") << 1 << 2;
        QTest::newRow("moved down by five") << 5 << 6;
        QTest::newRow("pushed out of the table") << 20 << -1;
    }
    void foldLeavesTheWrittenListAndTheEntrysRank()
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
        QCOMPARE(second.Close(), SaveResult::Folded);

        QCOMPARE(first.Close(), SaveResult::Folded);
        QCOMPARE(first.NewRank(), rank);
        if (rank > 0)
            QCOMPARE(first.List().ReadString(zanto::NameKey(rank)), QStringLiteral("Erste"));
        QCOMPARE(first.List().Lines(), FileList(fileName).Lines());
        const QByteArray folded = ReadBytes(fileName);
        // The list in memory is the folded one: the next close, finding the file as it left
        // it, writes the same table again.
        QCOMPARE(first.Close(), SaveResult::Folded);
        QCOMPARE(ReadBytes(fileName), folded);
        QCOMPARE(FileRows(fileName).size(), std::min(otherEntries + 1, int(zanto::HighScoreRanks)));
    }

    // A setting another copy chose, kept by a close because this run left it alone, stays at a
    // later close until the player chooses one here.
    void settingKeptFromAnotherCopyStaysUntilChosenHere()
    {
        const QString fileName = Path("zanto3d.ini");
        QVERIFY(WriteBytes(fileName, "P1Align=3\r\nFieldCount=5\r\nDeep=10\r\nSpeed=1000\r\n"));
        GameCopy first(fileName);
        GameCopy second(fileName);
        QCOMPARE(first.Start(), LoadResult::Loaded);
        QCOMPARE(second.Start(), LoadResult::Loaded);
        QCOMPARE(second.Close({3, 9, 10, 1000}), SaveResult::Folded);
        const zanto::GameSettings own{3, 5, 10, 1000};
        QCOMPARE(first.Close(own), SaveResult::Folded);
        QCOMPARE(FileList(fileName).ReadString(QStringLiteral("FieldCount")), QStringLiteral("9"));
        QCOMPARE(first.Close(own), SaveResult::Folded);
        QCOMPARE(FileList(fileName).ReadString(QStringLiteral("FieldCount")), QStringLiteral("9"));
        QCOMPARE(first.Close({3, 11, 10, 1000}), SaveResult::Folded);
        QCOMPARE(FileList(fileName).ReadString(QStringLiteral("FieldCount")), QStringLiteral("11"));
    }

    // A single copy's close writes exactly the bytes the plain operations on the list write for
    // the same run: the file loaded, the entries, the clearing, the settings put in. And the
    // records the run kept, applied to the file as loaded, make that same list, as a fold
    // after another copy's relies on.
    void singleCopyWritesTheBytesOfItsList()
    {
        const QByteArray start("; Kommentar\r\nfieldcount=7\r\nslScore1=900\r\nslName1=Anna\r\n"
                               "slScore2=abc\r\nFieldCount=4\r\nDeep=2\n\rSpeed=-5\r\nslName3=J\xFCrgen\r\n");
        const QString fileName = Path("zanto3d.ini");
        QVERIFY(WriteBytes(fileName, start));
        GameCopy game(fileName);
        QCOMPARE(game.Start(), LoadResult::Loaded);
        Settings plain;
        zanto::ParseSettings(plain, start);
        QCOMPARE(game.List().Lines(), plain.Lines());
        const auto play = [&](int32_t score, const QString& name) {
            game.Play(score, name);
            zanto::test::ScriptedPrompt prompt(name);
            int32_t rank = -1;
            zanto::EnterHighScore(plain, {score, 2, QStringLiteral("00:03:00")}, prompt, rank);
        };
        const auto check = [&](const QByteArray& before, const zanto::GameSettings& end) {
            Settings replayed;
            zanto::ParseSettings(replayed, before);
            for (const QString& name : RecordNames(fileName)) {
                const std::optional<zanto::Change> change = zanto::ParseRecord(ReadBytes(Path(name)));
                QVERIFY(change.has_value());
                zanto::ApplyChange(replayed, *change);
            }
            QCOMPARE(zanto::SettingsBytes(replayed), zanto::SettingsBytes(game.List()));
            QCOMPARE(game.Close(end), SaveResult::Folded);
            zanto::StoreGameSettings(plain, end);
            QCOMPARE(ReadBytes(fileName), zanto::SettingsBytes(plain));
            QCOMPARE(game.List().Lines(), FileList(fileName).Lines());
        };
        play(950, QStringLiteral("Erika"));
        game.Clear();
        int32_t none = -1;
        zanto::ClearHighScores(plain, none);
        play(30, QString());
        play(20, QStringLiteral("Zé"));
        check(start, {1, 11, 20, 300});

        // That close was in the middle of the run: the one after one more game does the same
        // from there.
        const QByteArray folded = ReadBytes(fileName);
        play(25, QStringLiteral("Nach dem Sichern"));
        check(folded, {2, 11, 20, 300});
    }

    // The lock of a copy that died holding it does not stop the next close.
    void lockOfADeadCopyDoesNotBlock()
    {
        const QString fileName = Path("zanto3d.ini");
        QVERIFY(WriteBytes(fileName, "Deep=12\r\n"));
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            zanto::FolderProblem problem;
            const std::optional<zanto::SettingsPlace> place = zanto::FindSettingsPlace(fileName, problem);
            if (!place)
                _exit(2);
            const zanto::SaveNames names(place->Name);
            auto* lock = new zanto::FoldLock(place->Folder, names, std::chrono::milliseconds(0));
            _exit(lock->Result() == zanto::LockResult::Locked ? 0 : 1); // dies holding it
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
        QVERIFY(QFileInfo::exists(fileName + QStringLiteral(".lock")));

        GameCopy game(fileName);
        QCOMPARE(game.Start(), LoadResult::Loaded);
        game.Play(10, QStringLiteral("Nach dem Absturz"));
        StderrCapture errors;
        QCOMPARE(game.Close(), SaveResult::Folded);
        QCOMPARE(errors.Text(), QByteArray());
        QCOMPARE(FileRows(fileName), QStringList{"Nach dem Absturz:10"});
        QCOMPARE(Entries(dir_->path()), FoldedFolder());
    }
};

QTEST_GUILESS_MAIN(SettingsHazardsTest)
#include "tst_settings_hazards.moc"
