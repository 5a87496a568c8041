#include "DrawGrid.h"
#include "HighScores.h"
#include "MainWindowFixture.h"
#include "PaintBox.h"
#include "Picking.h"
#include "Projection.h"
#include "ScoreGridCells.h"
#include "ScriptedPrompt.h"
#include "Settings.h"
#include "Zantofrm3.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>

using zanto::GameState;
using zanto::ShiftState;
using zanto::TForm2;
using zanto::test::Access;
using zanto::test::ScriptedPrompt;

namespace {

// The parts of GameState that input commands change.
struct PieceView {
    zanto::PieceGrid Piece;
    int32_t PieceX = 0;
    int32_t PieceY = 0;
    int32_t PieceLayer = 0;
    int32_t Score = 0;
    // The defaulted comparison covers each member, so a field added to the struct takes part in
    // the QCOMPAREs at once.
    bool operator==(const PieceView&) const = default;
};

// Copies the values, so a view keeps what it saw while the state it came from moves on or is
// rewound.
PieceView ViewOf(const GameState& s)
{
    // The values go in by position. The four numbers after the grid have one type in PieceView, so
    // a swapped pair would compile and mix up the fields.
    return {s.Piece, s.PieceX, s.PieceY, s.PieceLayer, s.Score};
}

// Qt Test calls this overload to print a failed QCOMPARE. It is found through the namespace of
// PieceView, so it has to stay in the same namespace as the type.
char* toString(const PieceView& v)
{
    QString text = QStringLiteral("x %1 y %2 layer %3 score %4 cells").arg(v.PieceX).arg(v.PieceY).arg(v.PieceLayer).arg(v.Score);
    // Lists the filled cells alone: the three-cell test shape reads " (0,0) (1,0) (1,1)".
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 3; ++y)
            if (v.Piece[x][y] != 0)
                text += QStringLiteral(" (%1,%2)").arg(x).arg(y);
    // Qt Test frees the text with delete[], so it must come from an allocation with new[], as
    // qstrdup makes it.
    return qstrdup(text.toUtf8().constData());
}

} // namespace

class MainWindowTest : public QObject, private zanto::test::MainWindowFixture<ScriptedPrompt> {
    Q_OBJECT

private:
    // Sends the press and release to the form's window, not to a chosen widget, so Qt picks the
    // receiver by focus. The focus tests depend on that. Start must have run, since form_ is used
    // without a check.
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(form_->windowHandle(), static_cast<Qt::Key>(key), modifiers);
    }

    QWidget* ScorePanel() const { return Get<QWidget>("ScorePanel"); }
    // isHidden looks at the panel's own state, whereas isVisible would also be false whenever the
    // window around it is not on the screen.
    bool ListShown() const { return !ScorePanel()->isHidden(); }

    // Where a press on the paint box hits the column (x, y) as it stands.
    QPoint ColumnPoint(int32_t x, int32_t y) const
    {
        const GameState& s = Access::State(*form_);
        zanto::CubeCorners corners;
        // The cube is put at the height the column has now, so the point can shift when a piece
        // lands. Ask for it anew after a landing; do not keep it.
        zanto::PlaceCube(corners, s.FieldCount, x, y, zanto::ColumnTop(s, x, y));
        const auto projection = zanto::Projection::Of(s);
        const zanto::Pixel a = zanto::ProjectPoint(corners[7], projection);
        const zanto::Pixel b = zanto::ProjectPoint(corners[2], projection);
        // Projected pixels count from the corner of the board and mouse positions from the corner
        // of the paint box, hence the added offset. Corners at x 40 and 60 with the board starting
        // at 12 give 12 + 50 = 62.
        return QPoint(s.BoardRect.Left + (a.X + b.X) / 2, s.BoardRect.Top + (a.Y + b.Y) / 2);
    }

    // A game ended by hard drops, which lands every piece in the middle column.
    void PlayToGameOver(bool newGame = true)
    {
        // With newGame false the game already begun is played to its end, also a paused one, since
        // drops do not need the timer.
        if (newGame)
            form_->NeuesSpiel1Click(nullptr);
        // The limit of 200 drops keeps a game that does not end from hanging the test; the check
        // after the loop then fails instead.
        for (int i = 0; i < 200 && Access::State(*form_).Running; ++i)
            form_->SpeedButton6Click(nullptr);
        // A failed QVERIFY leaves just this helper by default. The calling test goes on, with the
        // failure recorded.
        QVERIFY(!Access::State(*form_).Running);
    }

private Q_SLOTS:
    void init()
    {
        SetUp();
        prompt_ = ScriptedPrompt{QStringLiteral("Tester")};
    }

    void cleanup() { TearDown(); }

    void startupTakesTheSettingsWithDefaultsAndBounds_data()
    {
        QTest::addColumn<QStringList>("file");
        QTest::addColumn<int>("fieldCount");
        QTest::addColumn<int>("deep");
        QTest::addColumn<int>("speed");
        QTest::addColumn<QStringList>("ticked");
        QTest::newRow("no file") << QStringList{} << 5 << 10 << 1000
                                 << QStringList{"N5x51", "N101", "mittel1"};
        // A value inside the bounds is kept even if no menu item stands for it, and its menu then
        // shows no tick: 7 and 1200 stay as they are. Deep=2 is out of bounds and raised to 3,
        // which has no item either.
        QTest::newRow("values no item offers")
            << QStringList{"FieldCount=7", "Deep=2", "Speed=1200"} << 7 << 3 << 1200 << QStringList{};
        // A leading $ marks a hexadecimal number, so $B is 11. The item that stands for 11 is
        // N13x131, whatever its name suggests.
        QTest::newRow("hex and the largest items")
            << QStringList{"FieldCount=$B", "Deep=20", "Speed=800"} << 11 << 20 << 800
            << QStringList{"N13x131", "N201", "schnell1"};
        // 40 is cut to 19 and 99 to 20, while 1600 passes. An item exists for 20 but none for 19,
        // so the board menu has no tick.
        QTest::newRow("beyond what the pit holds")
            << QStringList{"FieldCount=40", "Deep=99", "Speed=1600"} << 19 << 20 << 1600
            << QStringList{"N201", "langsam1"};
        // Text that is not a whole number counts as if the line were absent: "abc", " 12x" and an
        // empty value give the defaults 5, 10 and 1000.
        QTest::newRow("malformed") << QStringList{"FieldCount=abc", "Deep= 12x", "Speed="} << 5 << 10 << 1000
                                   << QStringList{"N5x51", "N101", "mittel1"};
    }

    void startupTakesTheSettingsWithDefaultsAndBounds()
    {
        QFETCH(QStringList, file);
        QFETCH(int, fieldCount);
        QFETCH(int, deep);
        QFETCH(int, speed);
        QFETCH(QStringList, ticked);
        if (!file.isEmpty())
            WriteIni(file);
        TForm2& form = Start();
        const GameState& s = Access::State(form);
        QCOMPARE(s.FieldCount, fieldCount);
        QCOMPARE(s.Deep, deep);
        QCOMPARE(s.Speed, speed);
        QCOMPARE(s.EyeDistance, 5);
        QCOMPARE(Access::NewRank(form), -1);
        QVERIFY(!s.Running);

        QStringList ticks;
        for (const char* menu : {"Felder1", "Tiefe1", "Geschwindigkeit1"})
            for (QAction* item : Get<QMenu>(menu)->actions())
                if (item->isChecked())
                    ticks << item->objectName();
        QCOMPARE(ticks, ticked);

        // The start-up status, never the labels' design captions.
        QCOMPARE(Get<QLabel>("LbScore")->text(), QStringLiteral("0"));
        QCOMPARE(Get<QLabel>("LbTime")->text(), QString());
        QCOMPARE(Get<QLabel>("LbSpeed")->text(), QStringLiteral("999"));
        QVERIFY(!ListShown());
        QVERIFY(Get<QMenu>("Einstellungen1")->menuAction()->isEnabled());
    }

    void controlPanelKeepsItsThicknessAndThePlayAreaTakesTheRest_data()
    {
        QTest::addColumn<QSize>("client");
        QTest::newRow("design size") << QSize(540, 440);
        QTest::newRow("low") << QSize(400, 250);
        QTest::newRow("wide") << QSize(900, 600);
    }

    void controlPanelKeepsItsThicknessAndThePlayAreaTakesTheRest()
    {
        QFETCH(QSize, client);
        TForm2& form = Start();
        QWidget* area = Get<QWidget>("ClientArea");
        // The form is higher than its client area by whatever else it holds, and that difference
        // is added. For a client height of 440, a form of 470 around an area of 448 is resized to
        // 440 + 22 = 462.
        form.resize(client.width(), client.height() + (form.height() - area->height()));
        // The new size may arrive with later events, so the check is repeated until the layout has
        // settled.
        QTRY_COMPARE(area->size(), client);

        QWidget* panel1 = Get<QWidget>("Panel1");
        QWidget* panel2 = Get<QWidget>("Panel2");
        // Panel1 keeps 97 pixels at every size and Panel2 begins where it ends: a client 540 wide
        // leaves 443 for the play area.
        QCOMPARE(panel1->geometry(), QRect(0, 0, 97, client.height()));
        QCOMPARE(panel2->geometry(), QRect(97, 0, client.width() - 97, client.height()));
        // Stacked from the top: move, turn and drop, points, time, level; 99 pixels each,
        // and what the panel cannot hold is cut off.
        int top = 1;
        // The tops come to 1, 100, 199, 298 and 397. The last group would end at 496, beyond the
        // design height of 440, yet its geometry keeps the full 99 pixels: it is cut off, not
        // squeezed.
        for (const char* group : {"Panel3", "Panel5", "Panel4", "Panel8", "Panel7"}) {
            QCOMPARE(Get<QWidget>(group)->geometry(), QRect(1, top, 95, 99));
            top += 99;
        }
        // The board square follows the play area.
        const zanto::BoardLayout layout = zanto::ComputeBoardLayout(panel2->width(), panel2->height(), 5);
        // The expected layout comes from the real size of Panel2 and a field count of 5, the
        // default, since no settings were written here.
        QCOMPARE(Access::State(form).CellSize, layout.CellSize);
        QCOMPARE(Access::State(form).BoardRect, layout.BoardRect);
        QVERIFY(Get<QWidget>("LbSpeed")->geometry().top() >= Get<QWidget>("Panel4")->height());
    }

    void settingsItemsSetTheirValueAndTickOnlyThemselves_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("fieldCount");
        QTest::addColumn<int>("deep");
        QTest::addColumn<int>("speed");
        // An item changes one of the three values and leaves the other two at the defaults 5, 10
        // and 1000. Names are no guide to the numbers: N13x131 sets 11.
        const struct {
            const char* name;
            int f, d, s;
        } rows[] = {{"N3x31", 3, 10, 1000},  {"N5x51", 5, 10, 1000},   {"N9x91", 9, 10, 1000},
                    {"N13x131", 11, 10, 1000}, {"N81", 5, 8, 1000},      {"N101", 5, 10, 1000},
                    {"N121", 5, 12, 1000},   {"N141", 5, 14, 1000},    {"N161", 5, 16, 1000},
                    {"N201", 5, 20, 1000},   {"langsam1", 5, 10, 1600}, {"mittel1", 5, 10, 1000},
                    {"schnell1", 5, 10, 800}};
        for (const auto& row : rows)
            QTest::newRow(row.name) << QString::fromLatin1(row.name) << row.f << row.d << row.s;
    }

    void settingsItemsSetTheirValueAndTickOnlyThemselves()
    {
        QFETCH(QString, item);
        QFETCH(int, fieldCount);
        QFETCH(int, deep);
        QFETCH(int, speed);
        TForm2& form = Start();
        // Counted after the start, which may build walls of its own, so that a later rise comes
        // from the item.
        const int wallsBefore = Access::Renderer(form)->WallsRebuilds();
        auto* action = form.findChild<QAction*>(item);
        QVERIFY(action != nullptr);
        action->trigger();
        QCOMPARE(Access::State(form).FieldCount, fieldCount);
        QCOMPARE(Access::State(form).Deep, deep);
        QCOMPARE(Access::State(form).Speed, speed);
        // An expected speed other than 1000 gives away langsam1 and schnell1. mittel1 sets the
        // default and looks like a board or depth item by its numbers, so it is asked for by name.
        const bool speedItem = speed != 1000 || item == QLatin1String("mittel1");
        // A board or depth item lays the pit out again and repaints it at once.
        QCOMPARE(Access::Renderer(form)->WallsRebuilds() > wallsBefore, !speedItem);
        for (const char* menu : {"Felder1", "Tiefe1", "Geschwindigkeit1"})
            for (QAction* each : Get<QMenu>(menu)->actions()) {
                // The form's items carry their value in the dynamic property "tag", and an item
                // must be ticked exactly when its tag is the current value of its menu. After
                // N9x91 that means 9 for the board, 10 for the depth and 1000 for the speed.
                const int value = each->property("tag").toInt();
                const bool expected = value == (QLatin1String(menu) == QLatin1String("Felder1") ? fieldCount
                                                : QLatin1String(menu) == QLatin1String("Tiefe1") ? deep
                                                                                                  : speed);
                QCOMPARE(each->isChecked(), expected);
                // No empty box beside the others: only the ticked item can hold a tick.
                QCOMPARE(each->isCheckable(), expected);
            }
        // Choosing the same item again leaves the ticks as they are.
        action->trigger();
        // Qt toggles a checkable action when it is triggered, so a second choice of the ticked
        // item would take the tick away if the form did not keep it.
        QVERIFY(action->isChecked());
    }

    // The commands are numbered 1 left, 2 up, 3 right, 4 down, 5 turn and 6 turn back, as
    // PieceCommand takes them. A 0 in the table means that the key must leave the piece alone.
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
        // With Num Lock the keypad sends digits that have key codes of their own, and these give
        // no command. Without it the same keys arrive as arrows and Page keys, and those steer.
        QTest::newRow("keypad 2") << int(Qt::Key_2) << keypad << 0;
        QTest::newRow("keypad 4") << int(Qt::Key_4) << keypad << 0;
        QTest::newRow("keypad 6") << int(Qt::Key_6) << keypad << 0;
        QTest::newRow("keypad 8") << int(Qt::Key_8) << keypad << 0;
        QTest::newRow("keypad left") << int(Qt::Key_Left) << keypad << 1;
        QTest::newRow("keypad page up") << int(Qt::Key_PageUp) << keypad << 6;
        // Shift and Ctrl do not change which command a key gives.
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
        // A corner of three cells looks different after a quarter turn. A square piece could come
        // out of it unchanged, and the last check would then fail for the two turns.
        Access::State(form).Piece[0][0] = Access::State(form).Piece[1][0] = Access::State(form).Piece[1][1] = 1;
        // The piece was put in past the rules, so the overlay that goes with it has to be brought
        // up to date by hand.
        Access::Rules(form).UpdateOverlay();

        // The whole state is copied, not just a view, because it must be put back to replay the
        // command from the same start.
        const GameState before = Access::State(form);
        Key(key, Qt::KeyboardModifiers(modifiers));
        const PieceView byKey = ViewOf(Access::State(form));

        // Rewinds to the moment before the key and gives the command straight to the rules. For
        // command 0 nothing is replayed, so the key must have left the piece exactly as it was.
        Access::State(form) = before;
        if (command != 0)
            Access::Rules(form).PieceCommand(command);
        QCOMPARE(byKey, ViewOf(Access::State(form)));
        // Without this check a key and a command that both did nothing would compare equal and
        // pass.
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
        // One first press and two repeats without a release between them, as a held key sends
        // them. Each must move the piece, so it ends three columns to the left; a board of 11
        // leaves the room.
        for (bool repeated : {false, true, true}) {
            // The event is built by hand because keyClick offers no way to mark a press as a
            // repeat.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier, QString(), repeated);
            // Goes to the widget in the form that has the focus, as a real key would, and to the
            // form itself if none has it.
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
        // The rise in score is the sign that Enter reached the game and dropped the piece, though
        // the game is paused.
        Key(Qt::Key_Return);
        QVERIFY(Access::State(form).Score > score);

        // A menu command chosen by its letters leaves the keys with the game as well.
        QTest::keyClick(form_->windowHandle(), Qt::Key_S, Qt::AltModifier);
        QTRY_VERIFY(spiel->isVisible());
        // An open menu is a window of its own, so the letter goes to the menu's window and not
        // through Key, which sends to the form.
        QTest::keyClick(spiel->windowHandle(), Qt::Key_P); // &Pause: resumes
        QTRY_VERIFY(!spiel->isVisible());
        QVERIFY(Access::Timer1(form)->isActive());
        // Choosing Pause in the menu set the timer going again. The game is paused once more, and
        // only then is the column read, so no tick comes between reading and moving.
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
        // The click has to fall on the title of the menu, so its place is asked from the bar, in
        // the bar's own coordinates.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(spiel->menuAction()).center());
        QTRY_VERIFY(spiel->isVisible());
        QTest::keyClick(spiel, Qt::Key_Escape);
        QTRY_VERIFY(!spiel->isVisible());
        // Lets the events left over from closing the menu run first, so the next key meets the
        // focus as it finally is.
        QTest::qWait(20);

        const int32_t x = Access::State(form).PieceX;
        Key(Qt::Key_Left);
        QCOMPARE(Access::State(form).PieceX, x - 1);
        QCOMPARE(bar->activeAction(), nullptr);
        QVERIFY(!bar->hasFocus());
        // A second arrow, back to where the piece was, shows that the keys stay with the game and
        // that not just the first one got through.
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

    // The list opens with the new entry's row in view, scrolled to it when it lies below the
    // rows shown; the game's keys in between never move the grid.
    void theListOpensAtTheNewEntry_data()
    {
        QTest::addColumn<int>("higherRanks");
        QTest::newRow("entry at the top") << 0;
        QTest::newRow("entry below the rows shown") << 18;
    }
    void theListOpensAtTheNewEntry()
    {
        QFETCH(int, higherRanks);
        QStringList lines;
        for (int rank = 1; rank <= higherRanks; ++rank)
            lines << QStringLiteral("slScore%1=100000").arg(rank) << QStringLiteral("slName%1=Vorne").arg(rank);
        WriteIni(lines);
        TForm2& form = Start();
        auto* grid = Get<zanto::DrawGrid>("ScoreGrid");

        // A first game leaves the list open with the grid holding the keys.
        PlayToGameOver();
        QVERIFY(ListShown());
        QVERIFY(grid->hasFocus());
        const int row = grid->Row();
        const int topRow = grid->TopRow();

        // The next game: arrows and Page keys steer the piece, and the grid is not moved.
        Key(Qt::Key_F2);
        for (int i = 0; i < 3; ++i)
            for (int key : {Qt::Key_PageDown, Qt::Key_Down, Qt::Key_Down, Qt::Key_Right, Qt::Key_PageDown})
                Key(key);
        QCOMPARE(grid->Row(), row);
        QCOMPARE(grid->TopRow(), topRow);
        PlayToGameOver(false);
        // Either game may have scored more: the second entry is at one of the two ranks.
        const int rank = Access::NewRank(form);
        QVERIFY(rank == higherRanks + 1 || rank == higherRanks + 2);
        QVERIFY(ListShown());

        const int rowsShown = grid->verticalScrollBar()->pageStep();
        if (higherRanks > 0)
            QVERIFY2(rank > rowsShown, "the window shows the new row unscrolled; nothing to test");
        const QRect cell = grid->CellRect(0, rank);
        QVERIFY(!cell.isEmpty());
        QVERIFY(grid->viewport()->rect().contains(cell));
        // At the top unless the row lies below what the first rows show.
        QCOMPARE(grid->TopRow(), rank <= rowsShown ? 1 : rank + 1 - rowsShown);
    }

    void enterDropsInAGameAndTogglesTheListBetweenGames()
    {
        TForm2& form = Start();
        // Between games: shown, hidden, shown.
        Key(Qt::Key_Return);
        QVERIFY(ListShown());
        QVERIFY(Get<zanto::DrawGrid>("ScoreGrid")->hasFocus());
        Key(Qt::Key_Return); // the grid has the focus now; the window still sees the key first
        QVERIFY(!ListShown());
        // Enter on the keypad is another key to Qt than Return, and has to toggle the list in the
        // same way.
        Key(Qt::Key_Enter, Qt::KeypadModifier);
        QVERIFY(ListShown());

        Key(Qt::Key_F2);
        QVERIFY(!ListShown());
        // The score serves as the sign of a drop, here and below: it must be higher after Enter
        // than just before.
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
        // The interval at the start of a game is the speed setting, here the default of 1000
        // milliseconds.
        QCOMPARE(Access::Timer1(form)->interval(), 1000);
        QVERIFY(!einstellungen->isEnabled());

        Key(Qt::Key_F3);
        QVERIFY(pause->isChecked());
        QVERIFY(!Access::Timer1(form)->isActive());
        // The settings stay locked for the whole game, a pause included, and open again once it
        // has ended.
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

    void theListShowsRanksTheNewRowInRedAndClears()
    {
        WriteIni({"slScore1=5000", "slName1=Anna", "slTime1=00:01:00", "slLevel1=3", "Remark without equals"});
        TForm2& form = Start();
        prompt_.Answer(QStringLiteral("Bert"));
        PlayToGameOver(); // a few points: rank 2 under Anna
        QCOMPARE(Access::NewRank(form), 2);
        QCOMPARE(prompt_.Prefills(), QStringList{QString()});

        const zanto::Settings& list = Access::SettingsList(form);
        QCOMPARE(zanto::ScoreGridCell(list, 2, 0, 5).Text, QStringLiteral("5"));
        QCOMPARE(zanto::ScoreGridCell(list, 2, 2, 1).Text, QStringLiteral("Anna"));
        QCOMPARE(zanto::ScoreGridCell(list, 2, 2, 2).Text, QStringLiteral("Bert"));
        QCOMPARE(zanto::ScoreGridCell(list, 2, 2, 0).Text, QStringLiteral("Name"));
        QCOMPARE(zanto::ScoreGridCell(list, 2, 0, 0).Text, QString());

        // Painted: the whole row 2 in red, rank number included, row 1 in black.
        auto* grid = Get<zanto::DrawGrid>("ScoreGrid");
        QVERIFY(ListShown());
        auto redIn = [&](QRect cell) {
            const QImage shot = grid->viewport()->grab().toImage();
            for (int y = cell.top(); y <= cell.bottom(); ++y)
                for (int x = cell.left(); x <= cell.right(); ++x) {
                    const QColor c = shot.pixelColor(x, y);
                    if (c.red() > 180 && c.green() < 80 && c.blue() < 80)
                        return true;
                }
            return false;
        };
        QVERIFY(redIn(grid->CellRect(0, 2)));
        QVERIFY(redIn(grid->CellRect(2, 2)));
        QVERIFY(!redIn(grid->CellRect(0, 1)));
        QVERIFY(!redIn(grid->CellRect(2, 1)));

        QTest::mouseClick(Get<QPushButton>("Button1"), Qt::LeftButton);
        QCOMPARE(Access::NewRank(form), -1);
        for (const QString& line : list.Lines())
            QVERIFY2(!line.startsWith(QLatin1String("sl")), qPrintable(line));
        QVERIFY(list.Lines().contains(QStringLiteral("Remark without equals")));
        QCOMPARE(zanto::ScoreGridCell(list, -1, 0, 2).Text, QStringLiteral("2"));
        QCOMPARE(zanto::ScoreGridCell(list, -1, 1, 2).Text, QString());
        QVERIFY(!redIn(grid->CellRect(0, 2)));
    }

    // However long a stored text, a cell paints only what it can show, and the picture is the
    // one the whole text gives: drawn here both ways, the whole text as the grid always drew
    // it and the part it draws now.
    void longStoredTextsPaintAsBefore_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("alignment");
        QTest::addColumn<int>("width");
        const QString mixed = QStringLiteral("Jörg iiii WWWW ,.;' ßÄ€ ");
        QTest::newRow("name of 255 letters") << QString(255, u'W') << int(zanto::CellAlignment::Left) << 300;
        // 2000 letters are more than the 300 + 16 a cell of this width may take, so this text is
        // really cut, as is the mixed one below with 9600. The 255 letters above stay under that
        // limit.
        QTest::newRow("narrow letters, left") << QString(2000, u'i') << int(zanto::CellAlignment::Left) << 300;
        QTest::newRow("mixed, left") << mixed.repeated(400) << int(zanto::CellAlignment::Left) << 300;
        // Right-aligned, a text as long as the cell may take it is drawn whole, so a score,
        // a time or a level the game wrote paints as it always did.
        QTest::newRow("longest drawn whole, right") << QString(106, u'1') << int(zanto::CellAlignment::Right) << 90;
        QTest::newRow("mixed, right") << mixed.left(20) << int(zanto::CellAlignment::Right) << 90;
        QTest::newRow("short, left") << QStringLiteral("Anna") << int(zanto::CellAlignment::Left) << 300;
    }
    void longStoredTextsPaintAsBefore()
    {
        QFETCH(QString, text);
        QFETCH(int, alignment);
        QFETCH(int, width);
        // The window is needed just for the font of its grid; the painting below goes into images.
        Start();
        const QFont font = Get<zanto::DrawGrid>("ScoreGrid")->font();
        const auto align = static_cast<zanto::CellAlignment>(alignment);
        // The cell starts at 10 in an image 20 pixels wider than itself, so there is a margin on
        // both sides where text that ran over would show.
        const QRect cell(10, 0, width, 24);
        // Paints one text the way the grid does, into an image of its own. Two calls give equal
        // images only if both texts leave the same pixels in the cell.
        auto paint = [&](const QString& drawn) {
            QImage image(width + 20, 24, QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter canvas(&image);
            canvas.setFont(font);
            const QFontMetrics metrics(font);
            // The start is worked out from the width of the text actually drawn, so the cut text
            // and the whole one may start at different places; what shows in the cell must still
            // be the same.
            const int x = zanto::CellTextX(cell.left(), cell.width(), metrics.horizontalAdvance(drawn), align);
            canvas.setClipRect(cell);
            canvas.setPen(Qt::black);
            canvas.setBackgroundMode(Qt::OpaqueMode);
            canvas.setBackground(Qt::white);
            canvas.drawText(QPoint(x, cell.top() + 2 + metrics.ascent()), drawn);
            return image;
        };
        const QString part = zanto::CellVisibleText(text, width, align);
        // A cell takes at most as many characters as it has pixels, plus 16: 316 for a width of
        // 300, and 106 for 90, which is the length of the row of ones.
        QVERIFY(part.size() <= width + 16);
        QCOMPARE(paint(part), paint(text));
    }

    // A name of ten megabytes in the file: the list still paints, from a bounded part of it.
    void hugeStoredNamePaintsAPartOnly()
    {
        const QString huge(10 * 1024 * 1024, u'x');
        // Left-aligned, the beginning is kept: 200 + 16 = 216 characters.
        QCOMPARE(zanto::CellVisibleText(huge, 200, zanto::CellAlignment::Left), QString(216, u'x'));
        const QString tail = QStringLiteral("Ende");
        // Right-aligned, the end is kept, again 216 characters: 212 of the x and the four of
        // "Ende".
        QCOMPARE(zanto::CellVisibleText(huge + tail, 200, zanto::CellAlignment::Right),
                 QString(212, u'x') + tail);
        WriteIni({"slScore1=10", QStringLiteral("slName1=") + huge.left(300)});
        TForm2& form = Start();
        form.Punkteliste1Click(nullptr);
        auto* grid = Get<zanto::DrawGrid>("ScoreGrid");
        const QImage cut = grid->viewport()->grab().toImage();
        // The long name goes straight into the list, past the form. Grabbing paints the grid
        // afresh, so the second picture comes from the new text, and it must be the same as with
        // 300 letters.
        Access::SettingsList(form).WriteString(QStringLiteral("slName1"), huge);
        QCOMPARE(grid->viewport()->grab().toImage(), cut);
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
        // Opening the list a second time must not act as a toggle: the game stays paused and the
        // tick stays.
        list->trigger();
        QVERIFY(pause->isChecked());
        QVERIFY(!Access::Timer1(form)->isActive());
        Key(Qt::Key_F3); // resuming hides the list
        QVERIFY(!ListShown());
        QVERIFY(Access::Timer1(form)->isActive());
    }

    void mousePressesFollowTheButtonState()
    {
        WriteIni({"FieldCount=9"});
        TForm2& form = Start();
        auto* box = Get<zanto::PaintBox>("PaintBox1");
        // Two pixels from the left edge at half height; the next check makes sure that this really
        // lies outside the board square.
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
        // Compares the piece as the mouse left it with the one the rules make of the same starting
        // state. The state stays as the rules left it, so the next step goes on from there.
        auto expect = [&](const GameState& before, const std::function<void()>& rules) {
            const PieceView seen = ViewOf(Access::State(form));
            Access::State(form) = before;
            rules();
            QCOMPARE(seen, ViewOf(Access::State(form)));
        };

        // The right button over the left one turns.
        GameState before = Access::State(form);
        // The left press moves the piece to the column and stays down; the right press that
        // follows is then the one that turns. The releases must change nothing.
        QTest::mousePress(box, Qt::LeftButton, {}, ColumnPoint(1, 1));
        QTest::mousePress(box, Qt::RightButton, {}, ColumnPoint(1, 1));
        QTest::mouseRelease(box, Qt::RightButton, {}, ColumnPoint(1, 1));
        QTest::mouseRelease(box, Qt::LeftButton, {}, ColumnPoint(1, 1));
        // The expected result in the rules' own steps: place, clamp, refresh the overlay, turn.
        // Clamping comes first because column 1 may lie too close to the edge for the shape.
        expect(before, [&] {
            Access::State(form).PieceX = 1;
            Access::State(form).PieceY = 1;
            Access::Rules(form).ClampPiece();
            Access::Rules(form).UpdateOverlay();
            Access::Rules(form).PieceCommand(5);
        });

        // A right double click turns twice, a middle one the other way twice.
        before = Access::State(form);
        // Together the three calls give the series of a real double click: press, release,
        // double-click event, release. The first press and the double-click event each turn the
        // piece once, hence two commands.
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
        // The piece is kept inside the pit, so it need not reach column 8; it is enough that it
        // has gone beyond 4, the middle of nine columns.
        QVERIFY(Access::State(form).PieceX > 4);
        const int32_t score = Access::State(form).Score;
        QTest::mouseDClick(box, Qt::LeftButton, {}, ColumnPoint(8, 0));
        QTest::mouseRelease(box, Qt::LeftButton, {}, ColumnPoint(8, 0));
        QVERIFY(Access::State(form).Score > score);
        QCOMPARE(Access::State(form).PieceLayer, 0);

        // No button of interest in the state: nothing.
        before = Access::State(form);
        // The handler is called directly with a state in which neither the left, the right nor the
        // middle button is down.
        form.PaintBox1MouseDown(box, Qt::BackButton, ShiftState{Qt::BackButton, {}, true}, ColumnPoint(1, 1).x(),
                                ColumnPoint(1, 1).y());
        QCOMPARE(ViewOf(Access::State(form)), ViewOf(before));
    }

    void speedButtonsGiveTheirTagsCommands_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("command"); // 0: hard drop
        // The numbers in the button names do not follow the commands: SpeedButton3 gives 1, left,
        // and SpeedButton1 gives 3, right.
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
        // A button that took the focus on a click would take the keys away from the game.
        QCOMPARE(speedButton->focusPolicy(), Qt::NoFocus);
        QCOMPARE(speedButton->size(), QSize(25, 25));

        Key(Qt::Key_F2);
        Key(Qt::Key_F3);
        const GameState before = Access::State(form);
        QTest::mousePress(speedButton, Qt::LeftButton);
        QCOMPARE(ViewOf(Access::State(form)), ViewOf(before)); // a speed button fires on release
        QTest::mouseRelease(speedButton, Qt::LeftButton);
        // The outcome of the click is copied before the state is rewound, since the rules then
        // work on that same state.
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

    void everyFrameIsOnTheScreenAtOnce()
    {
        TForm2& form = Start();
        auto* box = Get<zanto::PaintBox>("PaintBox1");
        QImage frame(10, 10, QImage::Format_RGB32);
        frame.fill(QColor(255, 0, 255));
        box->ShowFrame(frame, QPoint(5, 7), frame.rect());
        // No event is processed in between: the screen already shows it.
        const QPoint at = box->mapTo(&form, QPoint(5, 7));
        const QImage screen = form.screen()->grabWindow(form.winId(), at.x(), at.y(), 10, 10).toImage();
        QCOMPARE(screen.pixelColor(0, 0), QColor(255, 0, 255));
        QCOMPARE(screen.pixelColor(9, 9), QColor(255, 0, 255));
    }

    // Every step of a hard drop is drawn, but the screen gets a picture at most once per
    // refresh, and the last one when the drop is done.
    void aHardDropGoesToTheScreenAtTheDisplaysPaceAndEndsOnItsLastFrame()
    {
        TForm2& form = Start();
        auto* box = Get<zanto::PaintBox>("PaintBox1");
        const qreal rate = form.screen()->refreshRate();
        const qint64 refresh = static_cast<qint64>(1e9 / (rate >= 1 ? rate : 60.0));
        QCoreApplication::processEvents(); // the paints of the window's start are not the game's
        QList<qint64> paints;
        QElapsedTimer clock;
        clock.start();
        connect(box, &zanto::PaintBox::FramePainted, box, [&] { paints.append(clock.nsecsElapsed()); });
        Key(Qt::Key_F2);
        QTRY_VERIFY(!paints.isEmpty() && !box->Waiting());
        const qsizetype newGame = paints.size();
        const int built = Access::Renderer(form)->FramesBuilt();
        Key(Qt::Key_Return);
        QVERIFY(Access::Renderer(form)->FramesBuilt() - built > Access::State(form).Deep); // each step drawn
        QTRY_VERIFY(paints.size() > newGame && !box->Waiting());
        for (qsizetype i = 1; i < paints.size(); ++i)
            QVERIFY2(paints[i] - paints[i - 1] >= refresh,
                     qPrintable(QStringLiteral("paint %1 came %2 ns after the one before")
                                    .arg(i).arg(paints[i] - paints[i - 1])));
        const GameState& s = Access::State(form);
        const QPoint at = box->mapTo(&form, QPoint(s.BoardRect.Left, s.BoardRect.Top));
        const QImage screen = form.screen()->grabWindow(form.winId(), at.x(), at.y(), s.BoardSize, s.BoardSize).toImage();
        QCOMPARE(screen.convertToFormat(QImage::Format_RGB32),
                 Access::Renderer(form)->FrameBitmap().convertToFormat(QImage::Format_RGB32));
        QCOMPARE(Access::Renderer(form)->FrameBitmap(), Access::Renderer(form)->PlainFrame());
    }

    // Two copies of the game on one file, each with an entry, closed one after the other:
    // the second close keeps the first one's entry, and both are ranked.
    void twoCopiesClosedOneAfterTheOtherKeepBothEntries()
    {
        WriteIni({"slScore1=900000", "slName1=Anna", "Deep=12"});
        TForm2& first = Start();
        ScriptedPrompt secondPrompt{QStringLiteral("Zweite")};
        auto second = std::make_unique<TForm2>(ini_);
        Access::SetNamePrompt(*second, &secondPrompt);
        second->show();

        prompt_.Answer(QStringLiteral("Erste"));
        PlayToGameOver();
        QCOMPARE(Access::NewRank(first), 2);
        second->NeuesSpiel1Click(nullptr);
        for (int i = 0; i < 200 && Access::State(*second).Running; ++i)
            second->SpeedButton6Click(nullptr);
        QCOMPARE(Access::NewRank(*second), 2);
        second->findChild<QAction*>(QStringLiteral("N9x91"))->trigger(); // a setting of its own

        first.close();
        second->close();
        const QStringList lines = IniLines();
        QVERIFY2(lines.contains(QStringLiteral("slName1=Anna")), qPrintable(lines.join(u'|')));
        QVERIFY2(lines.contains(QStringLiteral("slName2=Erste")) || lines.contains(QStringLiteral("slName3=Erste")),
                 qPrintable(lines.join(u'|')));
        QVERIFY2(lines.contains(QStringLiteral("slName2=Zweite")) || lines.contains(QStringLiteral("slName3=Zweite")),
                 qPrintable(lines.join(u'|')));
        QVERIFY(lines.contains(QStringLiteral("FieldCount=9")));
        QVERIFY(lines.contains(QStringLiteral("Deep=12")));
    }

    void aMoveRepaintsOnlyItsRectangle()
    {
        // On a board of 11 even the largest piece moved by a cell is a small part of the square.
        WriteIni({"FieldCount=11"});
        TForm2& form = Start();
        auto* box = Get<zanto::PaintBox>("PaintBox1");
        Key(Qt::Key_F2);
        Key(Qt::Key_F3); // paused: no tick comes in between
        const int wholeFrames = Access::Renderer(form)->WholeFrames();
        QSignalSpy painted(box, &zanto::PaintBox::FramePainted);
        Key(Qt::Key_Left);
        QTRY_VERIFY(!box->Waiting()); // it goes to the screen once the key's handler is done
        QCOMPARE(painted.count(), 1);
        const QRect area = painted.front().front().toRect();
        const GameState& s = Access::State(form);
        const QRect square(s.BoardRect.Left, s.BoardRect.Top, s.BoardSize, s.BoardSize);
        QVERIFY(square.contains(area));
        QVERIFY2(area.width() * area.height() * 4 < s.BoardSize * s.BoardSize,
                 qPrintable(QStringLiteral("%1 x %2").arg(area.width()).arg(area.height())));
        QCOMPARE(Access::Renderer(form)->WholeFrames(), wholeFrames);
        QCOMPARE(Access::Renderer(form)->FrameBitmap(), Access::Renderer(form)->PlainFrame());
    }

    void aMinimisedWindowBuildsNoFrameAndShowsTheRightOneAgain()
    {
        TForm2& form = Start();
        auto* box = Get<zanto::PaintBox>("PaintBox1");
        Key(Qt::Key_F2);
        form.showMinimized();
        QTRY_VERIFY(form.isMinimized());
        // Counted once the window is minimised, since frames may still be built until then.
        const int built = Access::Renderer(form)->FramesBuilt();
        const int32_t layer = Access::State(form).PieceLayer;
        // The ticks are given by calling the handler, so the three steps do not depend on the
        // timer's pace. The game goes on by three layers while the number of built frames stays
        // the same.
        for (int i = 0; i < 3; ++i)
            form.Timer1Timer(Access::Timer1(form));
        QCOMPARE(Access::State(form).PieceLayer, layer + 3); // ticks that come all the same
        QCOMPARE(Access::Renderer(form)->FramesBuilt(), built);

        // Set up before the window comes back, or its first frame could be missed.
        QSignalSpy painted(box, &zanto::PaintBox::FramePainted);
        form.showNormal();
        QTRY_VERIFY(!painted.isEmpty());
        QVERIFY(Access::Renderer(form)->FramesBuilt() > built);
        QCOMPARE(Access::Renderer(form)->FrameBitmap(), Access::Renderer(form)->PlainFrame());
        // And it is what the screen shows.
        const GameState& s = Access::State(form);
        const QPoint at = box->mapTo(&form, QPoint(s.BoardRect.Left, s.BoardRect.Top));
        const QImage screen = form.grab(QRect(at, QSize(s.BoardSize, s.BoardSize))).toImage();
        // Images of different formats compare as unequal in Qt whatever they show, so both are
        // brought to the same one first.
        QCOMPARE(screen.convertToFormat(QImage::Format_RGB32),
                 Access::Renderer(form)->FrameBitmap().convertToFormat(QImage::Format_RGB32));
    }

    void settingsAreWrittenOnceWhenTheWindowCloses()
    {
        WriteIni({"Remark", "Deep=12"});
        TForm2& form = Start();
        form.findChild<QAction*>(QStringLiteral("N9x91"))->trigger();
        form.NeuesSpiel1Click(nullptr); // a running game is given up without an entry
        form.showMinimized();
        QTest::qWait(20);
        QCOMPARE(IniLines(), (QStringList{"Remark", "Deep=12"}));

        // Closing it while minimised: "&Beenden" is the same close.
        form.findChild<QAction*>(QStringLiteral("Beenden1"))->trigger();
        QVERIFY(form.isHidden());
        QCOMPARE(IniLines(), (QStringList{"Remark", "Deep=12", "P1Align=3", "FieldCount=9", "Speed=1000"}));
        QVERIFY(prompt_.Prefills().isEmpty());

        QVERIFY(QFile::remove(ini_));
        form_.reset(); // destroying the closed window does not write again
        QVERIFY(!QFile::exists(ini_));
    }

    void destroyingAShownWindowWritesTheSettings()
    {
        TForm2& form = Start();
        Q_UNUSED(form);
        // The window goes away without being closed first, and its destructor has to do the
        // writing. The reference form is dead from here on.
        form_.reset();
        // With no file to begin with, all four settings are written, at their defaults and in this
        // order.
        QCOMPARE(IniLines(), (QStringList{"P1Align=3", "FieldCount=5", "Deep=10", "Speed=1000"}));
    }
};

QTEST_MAIN(MainWindowTest)
#include "tst_main_window.moc"
