#include "MainWindowFixture.h"
#include "ScriptedPrompt.h"
#include "Settings.h"
#include "ZantoApplication.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QSessionManager>
#include <QTimer>

#include <memory>

using zanto::TForm2;
using zanto::test::Access;
using zanto::test::ScriptedPrompt;
using zanto::ZantoApplication;

namespace {

// A game to its end by hard drops; the prompt names the entry.
void PlayOneGame(TForm2& form, ScriptedPrompt& prompt, const QString& name)
{
    prompt.Answer(name);
    form.NeuesSpiel1Click(nullptr);
    for (int i = 0; i < 200 && Access::State(form).Running; ++i)
        form.SpeedButton6Click(nullptr);
    QVERIFY(!Access::State(form).Running);
}

// The names in the table's lines of the file, in rank order.
QStringList TableNames(const QStringList& lines)
{
    QStringList names;
    for (int32_t rank = 1; rank <= zanto::HighScoreRanks; ++rank)
        for (const QString& line : lines)
            if (line.startsWith(zanto::NameKey(rank) + u'='))
                names.append(line.mid(line.indexOf(u'=') + 1));
    return names;
}

ZantoApplication& App()
{
    return *static_cast<ZantoApplication*>(qApp);
}

} // namespace

// The desktop session meets the program twice: a checkpoint, at any time, and its end.
class DesktopSessionTest : public QObject, private zanto::test::MainWindowFixture<ScriptedPrompt> {
    Q_OBJECT

    // What the session manager does for a checkpoint: the application is asked to save.
    void Checkpoint()
    {
        auto* manager = qApp->findChild<QSessionManager*>();
        QVERIFY(manager != nullptr);
        Q_EMIT App().commitDataRequest(*manager);
    }

    TForm2& StartWithSession()
    {
        TForm2& form = Start();
        App().SetMainWindow(&form, [&form] { form.WriteSettingsFile(); });
        return form;
    }

    void ChooseFieldCount(TForm2&, int value)
    {
        for (QAction* item : Get<QMenu>("Felder1")->actions())
            if (item->property("tag").toInt() == value)
                item->trigger();
    }

private Q_SLOTS:
    void init()
    {
        SetUp();
        prompt_ = ScriptedPrompt{}; // none answered: the pre-filled name stays
        WriteIni({QStringLiteral("Deep=12"), QStringLiteral("; a remark")});
    }

    void cleanup()
    {
        App().SetMainWindow(nullptr, {});
        TearDown();
    }

    void checkpointWritesTheSettingsAndTheGameGoesOn()
    {
        TForm2& form = StartWithSession();
        ChooseFieldCount(form, 9);
        form.NeuesSpiel1Click(nullptr);
        QVERIFY(Access::State(form).Running);

        Checkpoint();
        QCOMPARE(IniLines(), (QStringList{QStringLiteral("Deep=12"), QStringLiteral("; a remark"),
                                          QStringLiteral("P1Align=3"), QStringLiteral("FieldCount=9"),
                                          QStringLiteral("Speed=1000")}));
        QVERIFY(form.isVisible());
        QVERIFY(Access::State(form).Running);
        QVERIFY(Access::Timer1(form)->isActive());
        QCOMPARE(prompt_.Asked(), 0);

        // The game really goes on: it still ticks, and a later checkpoint saves again.
        const int32_t layer = Access::State(form).PieceLayer;
        form.Timer1Timer(Access::Timer1(form));
        QVERIFY(Access::State(form).PieceLayer != layer || Access::State(form).Score > 0);
        form.Pause1Click(nullptr);
        ChooseFieldCount(form, 9); // disabled during a game: changes nothing
        form.Pause1Click(nullptr);
        Checkpoint();
        QVERIFY(IniLines().contains(QStringLiteral("FieldCount=9")));
        QVERIFY(form.isVisible());
    }

    // Checkpoints save during the run and the close saves again, with games in between and
    // another copy of the game saving the same file at one of three moments: every entry is
    // in the file once, and the list shown is what the file holds, the new entry's row red.
    void checkpointsAndTheCloseWriteEachEntryOnce_data()
    {
        QTest::addColumn<QString>("other");
        QTest::newRow("alone") << QString();
        QTest::newRow("other copy saves before the checkpoint") << QStringLiteral("before");
        QTest::newRow("other copy loads before, saves after") << QStringLiteral("across");
        QTest::newRow("other copy loads and saves after") << QStringLiteral("after");
    }
    void checkpointsAndTheCloseWriteEachEntryOnce()
    {
        QFETCH(QString, other);
        TForm2& form = StartWithSession();
        ScriptedPrompt otherPrompt;
        std::unique_ptr<TForm2> second;
        const auto otherStarts = [&] {
            second = std::make_unique<TForm2>(ini_);
            Access::SetNamePrompt(*second, &otherPrompt);
            second->show();
        };
        const auto otherPlaysAndCloses = [&] {
            PlayOneGame(*second, otherPrompt, QStringLiteral("Andere"));
            second->close();
        };

        if (other == u"before" || other == u"across")
            otherStarts();
        PlayOneGame(form, prompt_, QStringLiteral("Erste"));
        if (other == u"before")
            otherPlaysAndCloses();
        Checkpoint();
        QCOMPARE(Access::SettingsList(form).Lines(), IniLines());
        QCOMPARE(Access::SettingsList(form).ReadString(zanto::NameKey(Access::NewRank(form))), QStringLiteral("Erste"));
        PlayOneGame(form, prompt_, QStringLiteral("Zweite"));
        Checkpoint();
        if (other == u"after")
            otherStarts();
        if (other == u"across" || other == u"after")
            otherPlaysAndCloses();
        PlayOneGame(form, prompt_, QStringLiteral("Dritte"));
        form.close();

        const QStringList lines = IniLines();
        QStringList names = TableNames(lines);
        names.sort();
        QStringList expected{QStringLiteral("Dritte"), QStringLiteral("Erste"), QStringLiteral("Zweite")};
        if (!other.isEmpty())
            expected.prepend(QStringLiteral("Andere"));
        QCOMPARE(names, expected);
        QCOMPARE(lines.filter(QStringLiteral("slScore")).size(), expected.size());
        QCOMPARE(Access::SettingsList(form).Lines(), lines);
        QVERIFY(Access::NewRank(form) >= 1);
        QCOMPARE(Access::SettingsList(form).ReadString(zanto::NameKey(Access::NewRank(form))), QStringLiteral("Dritte"));
    }

    // With a dialog up, the dialog goes first and the window closes once its loop has returned.
    void sessionEndClosesADialogFirst()
    {
        TForm2& form = StartWithSession();
        QDialog about(&form);
        form.SetAboutBox(&about);
        form.NeuesSpiel1Click(nullptr);
        bool dialogWasUp = false;
        QTimer::singleShot(0, &form, [&] {
            dialogWasUp = QApplication::activeModalWidget() == &about;
            QEvent quit(QEvent::Quit);
            QCoreApplication::sendEvent(qApp, &quit);
            // Not yet: the window must not go while the dialog's loop still runs.
            QVERIFY(form.isVisible());
        });
        form.Info1Click(nullptr);
        QVERIFY(dialogWasUp);
        QVERIFY(!about.isVisible());
        QTRY_VERIFY(!form.isVisible());
        QVERIFY(IniLines().contains(QStringLiteral("Deep=12")));
        QVERIFY(IniLines().contains(QStringLiteral("P1Align=3")));
        QCOMPARE(prompt_.Asked(), 0);
    }

    // Last: the quit it sends ends the application object's life for any test after it.
    void sessionEndClosesTheWindowTheNormalWay()
    {
        TForm2& form = StartWithSession();
        ChooseFieldCount(form, 11);
        form.NeuesSpiel1Click(nullptr);

        // What the session manager's end of the session turns into.
        QEvent quit(QEvent::Quit);
        QCoreApplication::sendEvent(qApp, &quit);
        QVERIFY(!form.isVisible());
        const QStringList lines = IniLines();
        QVERIFY2(lines.contains(QStringLiteral("FieldCount=11")), qPrintable(lines.join(u'|')));
        QVERIFY(lines.contains(QStringLiteral("Deep=12")));
        QVERIFY(!lines.join(u'|').contains(QStringLiteral("slName")));
        QCOMPARE(prompt_.Asked(), 0);
    }
};

int main(int argc, char** argv)
{
    ZantoApplication application(argc, argv);
    DesktopSessionTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_desktop_session.moc"
