#include "MainWindowTestBase.h"

using namespace zanto::test;

// A game from the window's side: Enter, the menus' states, the timer, the end and the list.
class MainWindowGameTest : public MainWindowTestBase {
    Q_OBJECT

private Q_SLOTS:
    void init() { SetUpWindowTest(); }
    void cleanup() { TearDown(); }

    void enterDropsInAGameAndTogglesTheListBetweenGames()
    {
        TForm2& form = Start();
        // Between games: shown, hidden, shown.
        Key(Qt::Key_Return);
        QVERIFY(ListShown());
        QVERIFY(Get<zanto::DrawGrid>("ScoreGrid")->hasFocus());
        Key(Qt::Key_Return); // the grid has the focus now; the window still sees the key first
        QVERIFY(!ListShown());
        Key(Qt::Key_Enter, Qt::KeypadModifier);
        QVERIFY(ListShown());

        Key(Qt::Key_F2);
        QVERIFY(!ListShown());
        const int32_t score = Access::State(form).Score;
        Key(Qt::Key_Return);
        QVERIFY(Access::State(form).Score > score);
        QCOMPARE(Access::State(form).PieceLayer, 0); // the next piece
        QVERIFY(!ListShown());

        // Opening the list pauses the game; Enter still drops and the list stays.
        form.findChild<QAction*>(QStringLiteral("Punkteliste1"))->trigger();
        QVERIFY(ListShown());
        QVERIFY(!Access::Timer1(form)->isActive());
        const int32_t paused = Access::State(form).Score;
        Key(Qt::Key_Return);
        QVERIFY(Access::State(form).Score > paused);
        QVERIFY(ListShown());
    }

    void menuStateFollowsNewGamePauseAndEnd()
    {
        TForm2& form = Start();
        auto* einstellungen = Get<QMenu>("Einstellungen1")->menuAction();
        auto* pause = form.findChild<QAction*>(QStringLiteral("Pause1"));

        Key(Qt::Key_F3); // no game: nothing, and no tick either
        QVERIFY(!pause->isChecked());
        QVERIFY(!pause->isCheckable()); // nor an empty box where a tick could go
        QVERIFY(!Access::State(form).Running);

        Key(Qt::Key_F2);
        QVERIFY(Access::State(form).Running);
        QVERIFY(Access::Timer1(form)->isActive());
        QCOMPARE(Access::Timer1(form)->interval(), 1000);
        QVERIFY(!einstellungen->isEnabled());

        Key(Qt::Key_F3);
        QVERIFY(pause->isChecked());
        QVERIFY(!Access::Timer1(form)->isActive());
        QVERIFY(!einstellungen->isEnabled());

        pause->trigger();
        QVERIFY(!pause->isChecked());
        QVERIFY(Access::Timer1(form)->isActive());

        Key(Qt::Key_F3);
        Key(Qt::Key_F2); // a new game during a pause runs and clears the tick
        QVERIFY(!pause->isChecked());
        QVERIFY(Access::Timer1(form)->isActive());

        Key(Qt::Key_F3);
        PlayToGameOver(false); // drops end the paused game
        QVERIFY(einstellungen->isEnabled());
        QVERIFY(!Access::Timer1(form)->isActive());
        QVERIFY(pause->isChecked()); // the end leaves the tick as it was
    }

    void aGameRunsByTheTimerToTheNamePromptAndTheList()
    {
        WriteIni({"Speed=1"});
        TForm2& form = Start();
        // What the game looked like when it asked.
        bool runningWhenAsked = true;
        bool timerWhenAsked = true;
        prompt_.WhileOpen([&] {
            runningWhenAsked = Access::State(form).Running;
            timerWhenAsked = Access::Timer1(form)->isActive();
        });
        Key(Qt::Key_F2);
        QTRY_COMPARE_WITH_TIMEOUT(prompt_.Prefills().size(), 1, 20000);
        QCOMPARE(prompt_.Prefills().first(), QString()); // the empty table pre-fills nothing
        QVERIFY(!runningWhenAsked);
        QVERIFY(!timerWhenAsked);

        const GameState& s = Access::State(form);
        zanto::Settings& list = Access::SettingsList(form);
        QCOMPARE(Access::NewRank(form), 1);
        QCOMPARE(list.ReadString(QStringLiteral("slName1")), QStringLiteral("Tester"));
        QCOMPARE(list.ReadInteger(QStringLiteral("slScore1"), -1), s.Score);
        QCOMPARE(list.ReadString(QStringLiteral("slTime1")), Get<QLabel>("LbTime")->text());
        QVERIFY(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$")).match(list.ReadString(QStringLiteral("slTime1"))).hasMatch());
        QCOMPARE(list.ReadInteger(QStringLiteral("slLevel1"), -1), s.Level);
        QVERIFY(ListShown());
        QVERIFY(Get<zanto::DrawGrid>("ScoreGrid")->hasFocus());
        QVERIFY(Get<QMenu>("Einstellungen1")->menuAction()->isEnabled());

        // Over: the last piece stays, and nothing steers it any more.
        const PieceView over = ViewOf(s);
        for (int key : {Qt::Key_Left, Qt::Key_PageUp, Qt::Key_8})
            Key(key);
        for (const char* button : {"SpeedButton1", "SpeedButton3", "SpeedButton5", "SpeedButton6"})
            QTest::mouseClick(Get<QToolButton>(button), Qt::LeftButton);
        form.PaintBox1MouseDown(nullptr, Qt::RightButton, ShiftState{Qt::RightButton, {}, false}, 0, 0);
        QCOMPARE(ViewOf(s), over);
    }

    void openingTheListPausesARunningGameAndLeavesAPausedOne()
    {
        TForm2& form = Start();
        auto* list = form.findChild<QAction*>(QStringLiteral("Punkteliste1"));
        auto* pause = form.findChild<QAction*>(QStringLiteral("Pause1"));
        list->trigger(); // no game: only shown
        QVERIFY(ListShown());
        QVERIFY(!Access::State(form).Running);

        Key(Qt::Key_F2);
        QVERIFY(!ListShown());
        list->trigger();
        QVERIFY(ListShown());
        QVERIFY(Access::State(form).Running);
        QVERIFY(pause->isChecked());
        list->trigger();
        QVERIFY(pause->isChecked());
        QVERIFY(!Access::Timer1(form)->isActive());
        Key(Qt::Key_F3); // resuming hides the list
        QVERIFY(!ListShown());
        QVERIFY(Access::Timer1(form)->isActive());
    }
};

QTEST_MAIN(MainWindowGameTest)
#include "tst_main_window_game.moc"
