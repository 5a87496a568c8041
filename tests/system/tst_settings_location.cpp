#include "Settings.h"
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
        const QString chosen = ChooseSettingsFile(exe, userFolder.filePath(QStringLiteral("cfg")));
        QCOMPARE(chosen, programFolder.filePath(QStringLiteral("zanto3d.ini")));
        QVERIFY(!QDir(userFolder.filePath(QStringLiteral("cfg"))).exists());
        // The probe leaves nothing behind.
        QCOMPARE(QDir(programFolder.path()).entryList(QDir::Files | QDir::Hidden).size(), 0);
    }

    void unwritableFolderMovesSettingsToTheUserFolder()
    {
        // /proc cannot be written even by root, unlike a folder with its write bits cleared.
        QTemporaryDir userFolder;
        const QString config = userFolder.filePath(QStringLiteral("de.zanto3d.Zanto3D"));
        const QString chosen = ChooseSettingsFile(QStringLiteral("/proc/zanto3d"), config);
        QCOMPARE(chosen, QDir(config).filePath(QStringLiteral("zanto3d.ini")));
        QVERIFY(QDir(config).exists());

        // Saved there and read back from there.
        Settings settings;
        settings.WriteString(QStringLiteral("slName1"), QStringLiteral("Jörg"));
        QVERIFY(SaveSettingsFile(settings, chosen));
        Settings again;
        QCOMPARE(LoadSettingsFile(again, chosen), LoadResult::Loaded);
        QCOMPARE(again.ReadString(QStringLiteral("slName1")), QStringLiteral("Jörg"));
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
