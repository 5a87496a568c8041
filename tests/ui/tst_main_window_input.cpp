#include "MainWindowTestBase.h"

using namespace zanto::test;

// The player's input: keys, the desktop's shortcuts, the focus, the mouse and the speed buttons.
class MainWindowInputTest : public MainWindowTestBase {
    Q_OBJECT

private Q_SLOTS:
    void init() { SetUpWindowTest(); }
    void cleanup() { TearDown(); }

    void keysGiveTheirCommands_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("command"); // 0: nothing
        const int none = Qt::NoModifier;
        const int keypad = Qt::KeypadModifier;
        QTest::newRow("left") << int(Qt::Key_Left) << none << 1;
        QTest::newRow("up") << int(Qt::Key_Up) << none << 2;
        QTest::newRow("right") << int(Qt::Key_Right) << none << 3;
        QTest::newRow("down") << int(Qt::Key_Down) << none << 4;
        QTest::newRow("page down") << int(Qt::Key_PageDown) << none << 5;
        QTest::newRow("page up") << int(Qt::Key_PageUp) << none << 6;
        QTest::newRow("digit 2") << int(Qt::Key_2) << none << 4;
        QTest::newRow("digit 4") << int(Qt::Key_4) << none << 1;
        QTest::newRow("digit 6") << int(Qt::Key_6) << none << 3;
        QTest::newRow("digit 8") << int(Qt::Key_8) << none << 2;
        QTest::newRow("keypad 2") << int(Qt::Key_2) << keypad << 0;
        QTest::newRow("keypad 4") << int(Qt::Key_4) << keypad << 0;
        QTest::newRow("keypad 6") << int(Qt::Key_6) << keypad << 0;
        QTest::newRow("keypad 8") << int(Qt::Key_8) << keypad << 0;
        QTest::newRow("keypad left") << int(Qt::Key_Left) << keypad << 1;
        QTest::newRow("keypad page up") << int(Qt::Key_PageUp) << keypad << 6;
        QTest::newRow("shift left") << int(Qt::Key_Left) << int(Qt::ShiftModifier) << 1;
        QTest::newRow("ctrl 6") << int(Qt::Key_6) << int(Qt::ControlModifier) << 3;
        QTest::newRow("shift page down") << int(Qt::Key_PageDown) << int(Qt::ShiftModifier) << 5;
        QTest::newRow("digit 5") << int(Qt::Key_5) << none << 0;
        QTest::newRow("letter") << int(Qt::Key_A) << none << 0;
        QTest::newRow("space") << int(Qt::Key_Space) << none << 0;
        QTest::newRow("home") << int(Qt::Key_Home) << none << 0;
    }

    void keysGiveTheirCommands()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, command);
        WriteIni({"FieldCount=9"}); // room to move every way from the centre
        TForm2& form = Start();
        Key(Qt::Key_F2);
        QVERIFY(Access::State(form).Running);
        // Paused, so no tick moves the piece meanwhile; commands still act.
        Key(Qt::Key_F3);
        QVERIFY(!Access::Timer1(form)->isActive());

        // A shape that every command changes.
        Access::State(form).Piece = zanto::PieceGrid{};
        Access::State(form).Piece[0][0] = Access::State(form).Piece[1][0] = Access::State(form).Piece[1][1] = 1;
        Access::Rules(form).UpdateOverlay();

        const GameState before = Access::State(form);
        Key(key, Qt::KeyboardModifiers(modifiers));
        const PieceView byKey = ViewOf(Access::State(form));

        Access::State(form) = before;
        if (command != 0)
            Access::Rules(form).PieceCommand(command);
        QCOMPARE(byKey, ViewOf(Access::State(form)));
        if (command != 0)
            QVERIFY(byKey != ViewOf(before));
    }

    // Ctrl+Q acts wherever the keys are: in a game (the window has them) and between games
    // with the list shown (its grid has them); the key preview lets it through and makes no
    // game command of it. F1 is no key of the game's: it opens nothing, above all not a box
    // over a running game, and changes nothing.
    void desktopShortcutsActFromEveryFocus_data()
    {
        QTest::addColumn<bool>("inGame");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        const int none = Qt::NoModifier;
        const int ctrl = Qt::ControlModifier;
        QTest::newRow("F1 in a game") << true << int(Qt::Key_F1) << none;
        QTest::newRow("F1 over the list") << false << int(Qt::Key_F1) << none;
        QTest::newRow("Ctrl+Q in a game") << true << int(Qt::Key_Q) << ctrl;
        QTest::newRow("Ctrl+Q over the list") << false << int(Qt::Key_Q) << ctrl;
    }

    void desktopShortcutsActFromEveryFocus()
    {
        QFETCH(bool, inGame);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        WriteIni({"Deep=12"});
        TForm2& form = Start();
        QDialog about(&form);
        form.SetAboutBox(&about);
        if (inGame) {
            Key(Qt::Key_F2);
            Key(Qt::Key_F3); // paused: no tick moves the piece meanwhile
            QVERIFY(Access::State(form).Running);
        } else {
            Key(Qt::Key_Return);
            QVERIFY(ListShown());
            QCOMPARE(QApplication::focusWidget(), Get("ScoreGrid"));
        }
        const PieceView before = ViewOf(Access::State(form));

        bool aboutWasUp = false;
        if (key == Qt::Key_F1)
            QTimer::singleShot(0, &about, [&] {
                aboutWasUp = QApplication::activeModalWidget() == &about;
                about.accept();
            });
        Key(key, Qt::KeyboardModifiers(modifiers));
        if (key == Qt::Key_F1) {
            QVERIFY(!aboutWasUp);
            QVERIFY(form.isVisible());
            QCOMPARE(Access::State(form).Running, inGame);
        } else {
            QVERIFY(form.isHidden());
            QVERIFY(IniLines().contains(QStringLiteral("Deep=12")));
            QVERIFY(prompt_.Prefills().isEmpty());
        }
        QCOMPARE(ViewOf(Access::State(form)), before);
    }

    void heldKeyRepeatsItsCommand()
    {
        WriteIni({"FieldCount=11"});
        TForm2& form = Start();
        Key(Qt::Key_F2);
        Key(Qt::Key_F3);
        const int32_t x = Access::State(form).PieceX;
        for (bool repeated : {false, true, true}) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier, QString(), repeated);
            QApplication::sendEvent(form.focusWidget() != nullptr ? form.focusWidget() : &form, &press);
        }
        QCOMPARE(Access::State(form).PieceX, x - 3);
    }

    void keysSteerAgainOnceTheMenuBarIsLeft()
    {
        WriteIni({"FieldCount=9"});
        TForm2& form = Start();
        Key(Qt::Key_F2);
        Key(Qt::Key_F3);
        auto* bar = Get<QMenuBar>("MainMenu1");

        // Alt alone walks into the menu bar, Escape leaves it again.
        QTest::keyPress(form_->windowHandle(), Qt::Key_Alt, Qt::AltModifier);
        QTest::keyRelease(form_->windowHandle(), Qt::Key_Alt, Qt::NoModifier);
        QVERIFY(bar->activeAction() != nullptr);
        const int32_t x = Access::State(form).PieceX;
        Key(Qt::Key_Left); // still walking the bar: the game does not see it
        QCOMPARE(Access::State(form).PieceX, x);
        Key(Qt::Key_Escape);
        QCOMPARE(bar->activeAction(), nullptr);

        auto* spiel = Get<QMenu>("Spiel1");
        Key(Qt::Key_S); // a plain letter opens no menu
        QTest::qWait(20);
        QVERIFY(!spiel->isVisible());
        Key(Qt::Key_Left);
        QCOMPARE(Access::State(form).PieceX, x - 1);
        const int32_t score = Access::State(form).Score;
        Key(Qt::Key_Return);
        QVERIFY(Access::State(form).Score > score);

        // A menu command chosen by its letters leaves the keys with the game as well.
        QTest::keyClick(form_->windowHandle(), Qt::Key_S, Qt::AltModifier);
        QTRY_VERIFY(spiel->isVisible());
        QTest::keyClick(spiel->windowHandle(), Qt::Key_P); // &Pause: resumes
        QTRY_VERIFY(!spiel->isVisible());
        QVERIFY(Access::Timer1(form)->isActive());
        Key(Qt::Key_F3);
        const int32_t x2 = Access::State(form).PieceX;
        Key(Qt::Key_Right);
        QCOMPARE(Access::State(form).PieceX, x2 + 1);
    }

    // A menu opened with the mouse and closed with Escape hands the keys back to the game.
    void escapeFromAMouseOpenedMenuGivesTheKeysBack()
    {
        WriteIni({"FieldCount=9"});
        TForm2& form = Start();
        Key(Qt::Key_F2);
        Key(Qt::Key_F3);
        auto* bar = Get<QMenuBar>("MainMenu1");
        auto* spiel = Get<QMenu>("Spiel1");
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(spiel->menuAction()).center());
        QTRY_VERIFY(spiel->isVisible());
        QTest::keyClick(spiel, Qt::Key_Escape);
        QTRY_VERIFY(!spiel->isVisible());
        QTest::qWait(20);

        const int32_t x = Access::State(form).PieceX;
        Key(Qt::Key_Left);
        QCOMPARE(Access::State(form).PieceX, x - 1);
        QCOMPARE(bar->activeAction(), nullptr);
        QVERIFY(!bar->hasFocus());
        Key(Qt::Key_Right);
        QCOMPARE(Access::State(form).PieceX, x);
    }

    // The list covers the pit: Tab and Shift+Tab go round the list's own controls and never to
    // the pit under it, which a screen reader would then read though nobody can see it.
    void coveredPitTakesNoFocus_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Tab") << int(Qt::Key_Tab);
        QTest::newRow("Shift+Tab") << int(Qt::Key_Backtab);
    }

    void coveredPitTakesNoFocus()
    {
        QFETCH(int, key);
        WriteIni({"slScore1=900", "slName1=Anna", "slTime1=00:09:00", "slLevel1=3"});
        Start();
        Key(Qt::Key_Return);
        QVERIFY(ListShown());
        QWidget* pit = Get("PaintBox1");
        for (int press = 0; press < 4; ++press) {
            Key(key);
            QVERIFY2(QApplication::focusWidget() != pit, qPrintable(QStringLiteral("press %1").arg(press + 1)));
        }
        QCOMPARE(pit->focusPolicy(), Qt::NoFocus);
        Key(Qt::Key_Return); // the list goes: the pit takes the keys again
        QVERIFY(!ListShown());
        QCOMPARE(pit->focusPolicy(), Qt::StrongFocus);
        QCOMPARE(QApplication::focusWidget(), pit);
    }

    // Tab in the list reaches "Liste löschen"; a new game hides the list, and the button must
    // not keep the keys: Space during the game would clear the table without a sign.
    void hiddenListKeepsNoKeyboardFocus_data()
    {
        QTest::addColumn<QString>("hideBy");
        QTest::newRow("new game") << "F2";
        QTest::newRow("Enter between games") << "Enter";
        QTest::newRow("resuming a paused game") << "resume";
    }

    void hiddenListKeepsNoKeyboardFocus()
    {
        QFETCH(QString, hideBy);
        WriteIni({"slScore1=900", "slName1=Anna", "slTime1=00:09:00", "slLevel1=3"});
        TForm2& form = Start();
        if (hideBy == QLatin1String("resume")) {
            Key(Qt::Key_F2);
            form.findChild<QAction*>(QStringLiteral("Punkteliste1"))->trigger(); // pauses
        } else {
            Key(Qt::Key_Return);
        }
        QVERIFY(ListShown());
        auto* clear = Get<QPushButton>("Button1");
        Key(Qt::Key_Tab);
        QVERIFY(clear->hasFocus());

        if (hideBy == QLatin1String("F2"))
            Key(Qt::Key_F2);
        else if (hideBy == QLatin1String("Enter"))
            Key(Qt::Key_Return);
        else
            Key(Qt::Key_F3);
        QVERIFY(!ListShown());
        QVERIFY(!clear->hasFocus());
        // The pit holds the window's keys, so that a screen reader is on it during play.
        QCOMPARE(QApplication::focusWidget(), Get("PaintBox1"));
        QVERIFY(form.hasFocus());

        Key(Qt::Key_Space);
        QCOMPARE(Access::SettingsList(form).ReadString(QStringLiteral("slName1")), QStringLiteral("Anna"));
    }

    void mousePressesFollowTheButtonState()
    {
        WriteIni({"FieldCount=9"});
        TForm2& form = Start();
        auto* box = Get<zanto::PaintBox>("PaintBox1");
        const QPoint beside(2, box->height() / 2);
        QVERIFY(beside.x() < Access::State(form).BoardRect.Left);

        // Between games nothing.
        const PieceView idle = ViewOf(Access::State(form));
        QTest::mouseClick(box, Qt::RightButton, {}, ColumnPoint(4, 4));
        QTest::mouseClick(box, Qt::LeftButton, {}, ColumnPoint(1, 1));
        QCOMPARE(ViewOf(Access::State(form)), idle);

        Key(Qt::Key_F2);
        Key(Qt::Key_F3);
        Access::State(form).Piece = zanto::PieceGrid{};
        Access::State(form).Piece[0][0] = Access::State(form).Piece[1][0] = Access::State(form).Piece[1][1] = 1;
        Access::Rules(form).UpdateOverlay();
        auto expect = [&](const GameState& before, const std::function<void()>& rules) {
            const PieceView seen = ViewOf(Access::State(form));
            Access::State(form) = before;
            rules();
            QCOMPARE(seen, ViewOf(Access::State(form)));
        };

        // The right button over the left one turns.
        GameState before = Access::State(form);
        QTest::mousePress(box, Qt::LeftButton, {}, ColumnPoint(1, 1));
        QTest::mousePress(box, Qt::RightButton, {}, ColumnPoint(1, 1));
        QTest::mouseRelease(box, Qt::RightButton, {}, ColumnPoint(1, 1));
        QTest::mouseRelease(box, Qt::LeftButton, {}, ColumnPoint(1, 1));
        expect(before, [&] {
            Access::State(form).PieceX = 1;
            Access::State(form).PieceY = 1;
            Access::Rules(form).ClampPiece();
            Access::Rules(form).UpdateOverlay();
            Access::Rules(form).PieceCommand(5);
        });

        // A right double click turns twice, a middle one the other way twice.
        before = Access::State(form);
        QTest::mouseClick(box, Qt::RightButton, {}, ColumnPoint(4, 4));
        QTest::mouseDClick(box, Qt::RightButton, {}, ColumnPoint(4, 4));
        QTest::mouseRelease(box, Qt::RightButton, {}, ColumnPoint(4, 4));
        expect(before, [&] {
            Access::Rules(form).PieceCommand(5);
            Access::Rules(form).PieceCommand(5);
        });
        before = Access::State(form);
        QTest::mouseClick(box, Qt::MiddleButton, {}, ColumnPoint(4, 4));
        QTest::mouseDClick(box, Qt::MiddleButton, {}, ColumnPoint(4, 4));
        QTest::mouseRelease(box, Qt::MiddleButton, {}, ColumnPoint(4, 4));
        expect(before, [&] {
            Access::Rules(form).PieceCommand(6);
            Access::Rules(form).PieceCommand(6);
        });

        // Beside the square nothing, not even a drop.
        before = Access::State(form);
        QTest::mouseClick(box, Qt::LeftButton, {}, beside);
        QTest::mouseDClick(box, Qt::LeftButton, {}, beside);
        QTest::mouseRelease(box, Qt::LeftButton, {}, beside);
        QCOMPARE(ViewOf(Access::State(form)), ViewOf(before));

        // A left click moves to the cell (clamped), the double click drops.
        QTest::mouseClick(box, Qt::LeftButton, {}, ColumnPoint(8, 0));
        QCOMPARE(Access::State(form).PieceY, 0);
        QVERIFY(Access::State(form).PieceX > 4);
        const int32_t score = Access::State(form).Score;
        QTest::mouseDClick(box, Qt::LeftButton, {}, ColumnPoint(8, 0));
        QTest::mouseRelease(box, Qt::LeftButton, {}, ColumnPoint(8, 0));
        QVERIFY(Access::State(form).Score > score);
        QCOMPARE(Access::State(form).PieceLayer, 0);

        // No button of interest in the state: nothing.
        before = Access::State(form);
        form.PaintBox1MouseDown(box, Qt::BackButton, ShiftState{Qt::BackButton, {}, true}, ColumnPoint(1, 1).x(),
                                ColumnPoint(1, 1).y());
        QCOMPARE(ViewOf(Access::State(form)), ViewOf(before));
    }

    void speedButtonsGiveTheirTagsCommands_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("command"); // 0: hard drop
        QTest::newRow("left") << QStringLiteral("SpeedButton3") << 1;
        QTest::newRow("up") << QStringLiteral("SpeedButton2") << 2;
        QTest::newRow("right") << QStringLiteral("SpeedButton1") << 3;
        QTest::newRow("down") << QStringLiteral("SpeedButton4") << 4;
        QTest::newRow("turn") << QStringLiteral("SpeedButton5") << 5;
        QTest::newRow("turn back") << QStringLiteral("SpeedButton7") << 6;
        QTest::newRow("drop") << QStringLiteral("SpeedButton6") << 0;
    }

    void speedButtonsGiveTheirTagsCommands()
    {
        QFETCH(QString, button);
        QFETCH(int, command);
        WriteIni({"FieldCount=9"});
        TForm2& form = Start();
        auto* speedButton = form.findChild<QToolButton*>(button);
        QVERIFY(speedButton != nullptr);
        QCOMPARE(speedButton->focusPolicy(), Qt::NoFocus);
        QCOMPARE(speedButton->size(), QSize(25, 25));

        Key(Qt::Key_F2);
        Key(Qt::Key_F3);
        const GameState before = Access::State(form);
        QTest::mousePress(speedButton, Qt::LeftButton);
        QCOMPARE(ViewOf(Access::State(form)), ViewOf(before)); // a speed button fires on release
        QTest::mouseRelease(speedButton, Qt::LeftButton);
        const GameState seen = Access::State(form);
        Access::State(form) = before;
        if (command == 0) {
            // The next piece is drawn at random; the landing is what must match.
            Access::Rules(form).HardDrop();
            QVERIFY(seen.Pit == Access::State(form).Pit);
            QCOMPARE(seen.Score, Access::State(form).Score);
            QVERIFY(seen.Score > before.Score);
        } else {
            Access::Rules(form).PieceCommand(command);
            QCOMPARE(ViewOf(seen), ViewOf(Access::State(form)));
        }
    }
};

QTEST_MAIN(MainWindowInputTest)
#include "tst_main_window_input.moc"
