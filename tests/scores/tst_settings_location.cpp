// Where the settings file lives: beside the program where that folder is the user's alone and
// can be written, else in the per-user folder, and never a table passed over in silence.
#include "FileBytes.h"
#include "SaveMessages.h"
#include "SaveTestKit.h"
#include "SettingsStore.h"
#include "ScriptedPrompt.h"
#include "Settings.h"
#include "SettingsFile.h"
#include "SettingsLocation.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace zanto;
using zanto::test::Native;

namespace {

// The program's folder made one where no file can be created, however the process may get
// there: a file system of its own without a free inode, or a read-only view of the folder; for
// an ordinary user, its write bits cleared. Undone with the object.
class UnwritableFolder {
public:
    // filler: a table made there first, where there is to be one.
    UnwritableFolder(const QString& folder, const QString& filler) : at_(Native(folder))
    {
        if (::geteuid() != 0) {
            how_ = QStringLiteral("write bits cleared");
            ready_ = WriteFiller(filler) && ::chmod(at_.constData(), 0555) == 0;
            return;
        }
        if (::mount("tmpfs", at_.constData(), "tmpfs", 0, "size=1M,nr_inodes=3,mode=0700") == 0) {
            mounted_ = true;
            how_ = QStringLiteral("tmpfs without a free inode");
            // The root, the table and fillers take all three inodes.
            ready_ = WriteFiller(filler);
            for (int i = 0; ready_ && i < 3 && test::WriteBytes(folder + QStringLiteral("/filler%1").arg(i), "f"); ++i) {
            }
            return;
        }
        if (::mount(at_.constData(), at_.constData(), nullptr, MS_BIND, nullptr) == 0) {
            mounted_ = true;
            how_ = QStringLiteral("read-only bind");
            ready_ = WriteFiller(filler)
                && ::mount(nullptr, at_.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
        }
    }
    ~UnwritableFolder()
    {
        if (mounted_)
            ::umount2(at_.constData(), MNT_DETACH);
        else if (::geteuid() != 0)
            ::chmod(at_.constData(), 0700);
    }
    UnwritableFolder(const UnwritableFolder&) = delete;
    UnwritableFolder& operator=(const UnwritableFolder&) = delete;

    bool Ready() const { return ready_; }
    const QString& How() const { return how_; }

private:
    bool WriteFiller(const QString& fileName) { return fileName.isEmpty() || test::WriteBytes(fileName, "Deep=12\r\n"); }

    QByteArray at_;
    QString how_;
    bool mounted_ = false;
    bool ready_ = false;
};

} // namespace

class SettingsLocationTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void writableFolderKeepsTheFileBesideTheProgram()
    {
        QTemporaryDir programFolder;
        QTemporaryDir userFolder;
        const QString exe = programFolder.filePath(QStringLiteral("zanto3d"));
        const QString chosen = ChooseSettingsFile(exe, userFolder.filePath(QStringLiteral("cfg")), InstalledProgramFolder());
        QCOMPARE(chosen, programFolder.filePath(QStringLiteral("zanto3d.ini")));
        QVERIFY(!QDir(userFolder.filePath(QStringLiteral("cfg"))).exists());
        // The probe leaves nothing behind.
        QCOMPARE(QDir(programFolder.path()).entryList(QDir::Files | QDir::Hidden).size(), 0);
    }

    void unwritableFolderMovesSettingsToTheUserFolder()
    {
        // /proc cannot be written even by root, unlike a folder with its write bits cleared.
        QTemporaryDir userFolder;
        const QString config = userFolder.filePath(QStringLiteral("invalid.zanto3d.Zanto3D"));
        const QString chosen = ChooseSettingsFile(QStringLiteral("/proc/zanto3d"), config, InstalledProgramFolder());
        QCOMPARE(chosen, QDir(config).filePath(QStringLiteral("zanto3d.ini")));
        QVERIFY(QDir(config).exists());

        // Kept there, folded there and read back from there.
        SettingsStore store(chosen);
        QCOMPARE(store.Load(), LoadResult::Missing);
        store.Started(test::Plain);
        test::ScriptedPrompt prompt(QStringLiteral("Jörg"));
        QVERIFY(store.Enter({100, 2, QStringLiteral("00:01:00")}, prompt));
        QCOMPARE(store.Save(test::Plain), SaveResult::Folded);
        SettingsStore again(chosen);
        QCOMPARE(again.Load(), LoadResult::Loaded);
        QCOMPARE(again.List().ReadString(QStringLiteral("slName1")), QStringLiteral("Jörg"));
        QCOMPARE(test::Entries(config), test::FoldedFolder());
    }

    // A file beside the program that this run does not use is named, with the file it uses
    // instead and why, once; where nothing lies beside the program there is nothing to say.
    void fileBesideTheProgramPassedOverIsNamedOnce_data()
    {
        QTest::addColumn<QString>("beside");  // what lies beside the program
        QTest::addColumn<QString>("folder");  // what its folder is
        QTest::addColumn<QString>("why");     // the reason given; empty: nothing said
        QTest::newRow("nothing beside an unwritable folder") << "none" << "unwritable" << "";
        QTest::newRow("a table in a folder where no file can be made")
            << "table" << "unwritable" << "dort lässt sich keine Datei anlegen";
        QTest::newRow("a table in a folder all may write")
            << "table" << "open" << "der Ordner ist für andere beschreibbar";
        QTest::newRow("a FIFO") << "fifo" << "private" << "sie ist keine gewöhnliche Datei";
        QTest::newRow("a link to a table") << "link" << "private" << "sie ist keine gewöhnliche Datei";
        // The installed program never keeps its file there: nothing of its own lies there.
        QTest::newRow("a table beside the installed program") << "table" << "installed" << "";
    }

    void fileBesideTheProgramPassedOverIsNamedOnce()
    {
        QFETCH(QString, beside);
        QFETCH(QString, folder);
        QFETCH(QString, why);
        QTemporaryDir root;
        const QString program = root.filePath(QStringLiteral("program"));
        QVERIFY(QDir().mkdir(program));
        QVERIFY(::chmod(Native(program).constData(), folder == QLatin1String("open") ? 0777 : 0700) == 0);
        const QString table = program + QStringLiteral("/zanto3d.ini");
        const QString config = root.filePath(QStringLiteral("config"));
        if (beside == QLatin1String("fifo")) {
            QVERIFY(::mkfifo(Native(table).constData(), 0600) == 0);
        } else if (beside == QLatin1String("link")) {
            QVERIFY(test::WriteBytes(root.filePath(QStringLiteral("elsewhere.ini")), "Deep=12\r\n"));
            QVERIFY(QFile::link(root.filePath(QStringLiteral("elsewhere.ini")), table));
        }
        std::optional<UnwritableFolder> unwritable;
        if (folder == QLatin1String("unwritable")) {
            unwritable.emplace(program, beside == QLatin1String("table") ? table : QString());
            if (!unwritable->Ready())
                QSKIP("no folder that cannot be written can be made here");
            QVERIFY2(!FolderIsWritable(program), qPrintable(unwritable->How()));
        } else if (beside == QLatin1String("table")) {
            QVERIFY(test::WriteBytes(table, "Deep=12\r\n"));
        }
        // A FIFO is never opened, here neither.
        const bool readable = beside == QLatin1String("table") || beside == QLatin1String("link");
        const QByteArray before = readable ? test::ReadBytes(table) : QByteArray();

        test::StderrCapture errors;
        const QString chosen = ChooseSettingsFile(program + QStringLiteral("/zanto3d"), config,
                                                  folder == QLatin1String("installed") ? program : QString());
        const QByteArray said = errors.Text();
        const QString perUser = config + QStringLiteral("/zanto3d.ini");
        QCOMPARE(chosen, perUser);
        if (why.isEmpty()) {
            QCOMPARE(said, QByteArray());
        } else {
            QCOMPARE(said.count("3d-Zanto: "), 1);
            QCOMPARE(said.count('\n'), 1);
            QVERIFY2(said.contains(Quoted(perUser).toLocal8Bit()), said.constData());
            QVERIFY2(said.contains(Quoted(table).toLocal8Bit()), said.constData());
            QVERIFY2(said.contains(why.toLocal8Bit()), said.constData());
        }
        // Neither read nor changed.
        if (readable)
            QCOMPARE(test::ReadBytes(table), before);
    }

    // Root can write into /usr/bin; the installed program must still not put its file there.
    // The folders here can be written, as the system's program folder can by root.
    void installedProgramKeepsSettingsPerUserWhereItCouldWrite_data()
    {
        QTest::addColumn<QString>("programFolder"); // relative to the fixture
        QTest::addColumn<QString>("installedFolder");
        QTest::addColumn<bool>("perUser");
        QTest::newRow("run from the installed folder") << "bin" << "bin" << true;
        QTest::newRow("run through a link to it") << "link" << "bin" << true;
        QTest::newRow("installed folder named through a link") << "bin" << "link" << true;
        QTest::newRow("run from a writable copy elsewhere") << "copy" << "bin" << false;
        QTest::newRow("no installed folder known") << "bin" << "" << false;
    }

    void installedProgramKeepsSettingsPerUserWhereItCouldWrite()
    {
        QFETCH(QString, programFolder);
        QFETCH(QString, installedFolder);
        QFETCH(bool, perUser);
        QTemporaryDir root;
        QVERIFY(QDir(root.path()).mkpath(QStringLiteral("bin")));
        QVERIFY(QDir(root.path()).mkpath(QStringLiteral("copy")));
        QVERIFY(QFile::link(root.filePath(QStringLiteral("bin")), root.filePath(QStringLiteral("link"))));
        QVERIFY(FolderIsWritable(root.filePath(programFolder)));

        const QString config = root.filePath(QStringLiteral("home/.config/zanto3d"));
        const QString installed = installedFolder.isEmpty() ? QString() : root.filePath(installedFolder);
        const QString chosen = ChooseSettingsFile(root.filePath(programFolder + QStringLiteral("/zanto3d")), config,
                                                  installed);
        const QString expected = perUser ? QDir(config).filePath(QStringLiteral("zanto3d.ini"))
                                         : root.filePath(programFolder + QStringLiteral("/zanto3d.ini"));
        QCOMPARE(chosen, expected);
        QCOMPARE(QDir(config).exists(), perUser);
        // Nothing at all is left in the program folder, not even the probe.
        if (perUser)
            QCOMPARE(QDir(root.filePath(QStringLiteral("bin"))).entryList(QDir::Files | QDir::Hidden).size(), 0);
    }

    // The XDG rules: a relative or empty XDG_CONFIG_HOME is ignored, ~/.config takes its place.
    void userFolderFollowsTheXdgRules_data()
    {
        QTest::addColumn<QByteArray>("xdgConfigHome");
        QTest::addColumn<QString>("folder");
        QTest::newRow("absolute") << QByteArray("/srv/cfg") << QStringLiteral("/srv/cfg/zanto3d");
        QTest::newRow("relative") << QByteArray("rel/cfg") << QStringLiteral("HOME/.config/zanto3d");
        QTest::newRow("dot-relative") << QByteArray("./cfg") << QStringLiteral("HOME/.config/zanto3d");
        QTest::newRow("empty") << QByteArray("") << QStringLiteral("HOME/.config/zanto3d");
        QTest::newRow("unset") << QByteArray() << QStringLiteral("HOME/.config/zanto3d");
    }

    void userFolderFollowsTheXdgRules()
    {
        QFETCH(QByteArray, xdgConfigHome);
        QFETCH(QString, folder);
        QTemporaryDir home;
        const QByteArray oldHome = qgetenv("HOME");
        const QByteArray oldXdg = qgetenv("XDG_CONFIG_HOME");
        const bool hadXdg = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        qputenv("HOME", home.path().toLocal8Bit());
        if (xdgConfigHome.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", xdgConfigHome);
        const QString chosen = UserConfigFolder();
        qputenv("HOME", oldHome);
        if (hadXdg)
            qputenv("XDG_CONFIG_HOME", oldXdg);
        else
            qunsetenv("XDG_CONFIG_HOME");
        QCOMPARE(chosen, QString(folder).replace(QStringLiteral("HOME"), home.path()));
    }

    void missingFolderIsNotWritable()
    {
        QTemporaryDir base;
        QVERIFY(!FolderIsWritable(base.filePath(QStringLiteral("gone"))));
        QVERIFY(FolderIsWritable(base.path()));
    }
};

QTEST_GUILESS_MAIN(SettingsLocationTest)
#include "tst_settings_location.moc"
