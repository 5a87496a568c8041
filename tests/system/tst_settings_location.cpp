/*
 * Runs ChooseSettingsFile, UserConfigFolder and FolderIsWritable against temporary directories and
 * compares the paths they return with what is then on disk. The settings file is expected beside
 * the program if that folder can be written and is not the installed one, and otherwise in the
 * per-user folder, which the choice itself creates. Two tests are table driven: Qt Test calls the
 * slot ending in _data first, then the matching slot once per row. The tests share no members, but
 * the XDG one changes the process environment and has to put it back.
 */
#include "Settings.h"
#include "ScoreBook.h"
#include "SettingsFile.h"
#include "SettingsLocation.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace zanto;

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
        // The per-user folder must not appear as a side effect when it is not chosen.
        QVERIFY(!QDir(userFolder.filePath(QStringLiteral("cfg"))).exists());
        // The probe leaves nothing behind.
        QCOMPARE(QDir(programFolder.path()).entryList(QDir::Files | QDir::Hidden).size(), 0);
    }

    void unwritableFolderMovesSettingsToTheUserFolder()
    {
        // /proc cannot be written even by root, unlike a folder with its write bits cleared.
        QTemporaryDir userFolder;
        const QString config = userFolder.filePath(QStringLiteral("de.zanto3d.Zanto3D"));
        const QString chosen = ChooseSettingsFile(QStringLiteral("/proc/zanto3d"), config, InstalledProgramFolder());
        QCOMPARE(chosen, QDir(config).filePath(QStringLiteral("zanto3d.ini")));
        // Only the parent existed before the call, so the choice must have made this folder.
        QVERIFY(QDir(config).exists());

        // Saved there and read back from there.
        Settings settings;
        settings.WriteString(QStringLiteral("slName1"), QStringLiteral("Jörg"));
        QVERIFY(SaveSettingsFile(settings, chosen));
        // A second object, so the name can only come from the file; its ö also tests the encoding
        // both ways.
        Settings again;
        QCOMPARE(LoadSettingsFile(again, chosen), LoadResult::Loaded);
        QCOMPARE(again.ReadString(QStringLiteral("slName1")), QStringLiteral("Jörg"));
    }

    // Root can write into /usr/bin; the installed program must still not put its file there.
    // The folders here can be written, as the system's program folder can by root.
    void installedProgramKeepsSettingsPerUserWhereItCouldWrite_data()
    {
        // QFETCH looks columns up by name and type, so both must match the test slot.
        QTest::addColumn<QString>("programFolder"); // relative to the fixture
        QTest::addColumn<QString>("installedFolder");
        QTest::addColumn<bool>("perUser");
        QTest::newRow("run from the installed folder") << "bin" << "bin" << true;
        // Both names lead to one folder, so comparing the path strings alone would fail this row
        // and the next.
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
        // Without this check, a per-user result could merely mean that the folder was unwritable.
        QVERIFY(FolderIsWritable(root.filePath(programFolder)));

        const QString config = root.filePath(QStringLiteral("home/.config/zanto3d"));
        // filePath of an empty name gives the fixture's root, not an empty string, so "none known"
        // needs its own case.
        const QString installed = installedFolder.isEmpty() ? QString() : root.filePath(installedFolder);
        const QString chosen = ChooseSettingsFile(root.filePath(programFolder + QStringLiteral("/zanto3d")), config,
                                                  installed);
        // The "link" row expects home/.config/zanto3d/zanto3d.ini under the root, the "copy" row
        // copy/zanto3d.ini.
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
        // HOME in the expected folders is a placeholder, since the temporary home does not exist
        // until the test runs.
        QTest::newRow("absolute") << QByteArray("/srv/cfg") << QStringLiteral("/srv/cfg/zanto3d");
        QTest::newRow("relative") << QByteArray("rel/cfg") << QStringLiteral("HOME/.config/zanto3d");
        QTest::newRow("dot-relative") << QByteArray("./cfg") << QStringLiteral("HOME/.config/zanto3d");
        QTest::newRow("empty") << QByteArray("") << QStringLiteral("HOME/.config/zanto3d");
        // A null QByteArray stands for unset, while QByteArray("") is empty but not null.
        QTest::newRow("unset") << QByteArray() << QStringLiteral("HOME/.config/zanto3d");
    }

    void userFolderFollowsTheXdgRules()
    {
        QFETCH(QByteArray, xdgConfigHome);
        QFETCH(QString, folder);
        QTemporaryDir home;
        const QByteArray oldHome = qgetenv("HOME");
        const QByteArray oldXdg = qgetenv("XDG_CONFIG_HOME");
        // qgetenv returns an empty value for both unset and empty, so this flag is needed to
        // restore the right one.
        const bool hadXdg = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        qputenv("HOME", home.path().toLocal8Bit());
        if (xdgConfigHome.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", xdgConfigHome);
        const QString chosen = UserConfigFolder();
        // Restored before the comparison, because a failing QCOMPARE returns at once and would
        // leave later tests with the changed environment.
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
        // The counterpart shows that the refusal above comes from the missing folder.
        QVERIFY(FolderIsWritable(base.path()));
    }
};

// Starts a QCoreApplication, so no display is needed. The moc include must follow the class, which
// is defined in this source file.
QTEST_GUILESS_MAIN(SettingsLocationTest)
#include "tst_settings_location.moc"
