#include "AutoAbout.h"
#include "HighScores.h"
#include "MainWindowFixture.h"
#include "PaintBox.h"
#include "PanelDrag.h"
#include "PitRenderer.h"
#include "Projection.h"
#include "ScriptedPrompt.h"
#include "UiTestKit.h"
#include "Zantofrm3.h"

#include <QAction>
#include <QApplication>
#include <QDrag>
#include <QFontMetrics>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>

using zanto::TForm2;
using zanto::test::Access;
using zanto::test::PanelData;

namespace {

constexpr int kThickness = 97;
constexpr int kGroup = 99;
constexpr int kInside = kThickness - 2; // within the bevel

// Where the panel and the play area lie in the window's client area with the panel on side.
struct Docked {
    QRect Panel;
    QRect PlayArea;
};

Docked Expected(int side, QSize area)
{
    const int w = area.width();
    const int h = area.height();
    switch (side) {
    case 1:
        return {QRect(0, 0, w, kThickness), QRect(0, kThickness, w, h - kThickness)};
    case 2:
        return {QRect(0, h - kThickness, w, kThickness), QRect(0, 0, w, h - kThickness)};
    case 3:
        return {QRect(0, 0, kThickness, h), QRect(kThickness, 0, w - kThickness, h)};
    case 4:
        return {QRect(w - kThickness, 0, kThickness, h), QRect(0, 0, w - kThickness, h)};
    default:
        return {};
    }
}

// A point in the middle of the drop band of side on a picture of the given size.
QPoint InBand(int side, QSize picture)
{
    const int w = picture.width();
    const int h = picture.height();
    switch (side) {
    case 1:
        return {w / 2, 2};
    case 2:
        return {w / 2, h - 3};
    case 3:
        return {2, h / 2};
    case 4:
        return {w - 3, h / 2};
    default:
        return {w / 2, h / 2}; // the middle ninth
    }
}

struct DragResult {
    bool EnterAccepted = false;
    bool MoveAccepted = false;
    bool DropAccepted = false;
};

// What the toolkit sends the pit picture while something is dragged onto it and dropped at at.
DragResult DragOnto(QWidget* target, const QMimeData& data, QPoint at)
{
    DragResult result;
    QDragEnterEvent enter(at, Qt::MoveAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(target, &enter);
    result.EnterAccepted = enter.isAccepted();
    QDragMoveEvent move(at, Qt::MoveAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(target, &move);
    result.MoveAccepted = move.isAccepted();
    QDropEvent drop(QPointF(at), Qt::MoveAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(target, &drop);
    result.DropAccepted = drop.isAccepted();
    return result;
}

} // namespace

class MainWindowDockingTest : public QObject, private zanto::test::MainWindowFixture<zanto::test::ScriptedPrompt> {
    Q_OBJECT

private:
    QWidget* PaintBox1() const { return Get<zanto::PaintBox>("PaintBox1"); }

    DragResult DropPanel(int side)
    {
        const auto data = PanelData();
        return DragOnto(PaintBox1(), *data, InBand(side, PaintBox1()->size()));
    }

    // The panel on side, 97 pixels thick, the play area in the rest with the pit picture over
    // all of its inside, the groups stacked or lined up in the order move, turn and drop, points, time,
    // level, and the board square laid out for the play area as it is now.
    void CheckDocked(int side)
    {
        QCOMPARE(zanto::ControlPanelSide(Access::PanelParts(*form_)), side);
        const Docked expected = Expected(side, Get("ClientArea")->size());
        QCOMPARE(Get("Panel1")->geometry(), expected.Panel);
        QCOMPARE(Get("Panel2")->geometry(), expected.PlayArea);
        QCOMPARE(PaintBox1()->geometry(), Get("Panel2")->contentsRect());

        const bool stacked = side == 3 || side == 4;
        int place = 1;
        for (const char* group : {"Panel3", "Panel5", "Panel4", "Panel8", "Panel7"}) {
            const QRect rect = stacked ? QRect(1, place, kInside, kGroup) : QRect(place, 1, kGroup, kInside);
            QVERIFY2(Get(group)->geometry() == rect, group);
            place += kGroup;
        }

        const zanto::BoardLayout layout =
            zanto::ComputeBoardLayout(expected.PlayArea.width(), expected.PlayArea.height(), Access::State(*form_).FieldCount);
        QCOMPARE(Access::State(*form_).CellSize, layout.CellSize);
        QCOMPARE(Access::State(*form_).BoardSize, layout.BoardSize);
        QCOMPARE(Access::State(*form_).BoardRect, layout.BoardRect);
    }

private Q_SLOTS:
    void init()
    {
        SetUp();
        // A game that ends while a test runs gives its name at once instead of asking.
        prompt_.Answer(QStringLiteral("Tester"));
    }

    void cleanup() { TearDown(); }

    void startDocksOnTheStoredSide_data()
    {
        QTest::addColumn<QString>("stored"); // empty: no P1Align line
        QTest::addColumn<int>("side");
        QTest::newRow("1 top") << QStringLiteral("1") << 1;
        QTest::newRow("2 bottom") << QStringLiteral("2") << 2;
        QTest::newRow("3 left") << QStringLiteral("3") << 3;
        QTest::newRow("4 right") << QStringLiteral("4") << 4;
        QTest::newRow("9 from an edited file") << QStringLiteral("9") << 3;
        QTest::newRow("0") << QStringLiteral("0") << 3;
        QTest::newRow("5, the client's code") << QStringLiteral("5") << 3;
        QTest::newRow("malformed") << QStringLiteral("links") << 3;
        QTest::newRow("none stored") << QString() << 3;
    }

    void startDocksOnTheStoredSide()
    {
        QFETCH(QString, stored);
        QFETCH(int, side);
        if (!stored.isNull())
            WriteIni({QStringLiteral("P1Align=") + stored});
        Start();
        // The window opens at its design size.
        QCOMPARE(Get("ClientArea")->size(), QSize(540, 440));
        CheckDocked(side);
    }

    void theSideInForceIsWrittenAtTheEnd_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("dropOn"); // 0: no drop
        QTest::addColumn<QString>("written");
        QTest::newRow("none stored, dropped on top") << QString() << 1 << QStringLiteral("P1Align=1");
        QTest::newRow("left, dropped at the bottom") << QStringLiteral("3") << 2 << QStringLiteral("P1Align=2");
        QTest::newRow("top, dropped right") << QStringLiteral("1") << 4 << QStringLiteral("P1Align=4");
        QTest::newRow("right, dropped left") << QStringLiteral("4") << 3 << QStringLiteral("P1Align=3");
        QTest::newRow("bottom, kept") << QStringLiteral("2") << 0 << QStringLiteral("P1Align=2");
        QTest::newRow("9, kept as left") << QStringLiteral("9") << 0 << QStringLiteral("P1Align=3");
        QTest::newRow("right, dropped in the middle") << QStringLiteral("4") << -1 << QStringLiteral("P1Align=4");
    }

    void theSideInForceIsWrittenAtTheEnd()
    {
        QFETCH(QString, stored);
        QFETCH(int, dropOn);
        QFETCH(QString, written);
        if (!stored.isNull())
            WriteIni({QStringLiteral("Deep=12"), QStringLiteral("P1Align=") + stored});
        TForm2& form = Start();
        if (dropOn != 0)
            DropPanel(dropOn);
        QVERIFY(form.close());
        const QStringList lines = IniLines();
        QCOMPARE(lines.filter(QStringLiteral("P1Align=")), QStringList{written});
        // The line stays where it was in the file.
        if (!stored.isNull())
            QCOMPARE(lines.indexOf(written), 1);
    }

    void dockingRoundTheWindowKeepsThicknessAndOrder()
    {
        WriteIni({QStringLiteral("P1Align=2")}); // so that every drop moves the panel
        Start();
        const auto data = PanelData();
        for (const int side : {3, 1, 4, 2, 3, 3}) {
            const DragResult drag = DragOnto(PaintBox1(), *data, InBand(side, PaintBox1()->size()));
            QVERIFY(drag.EnterAccepted);
            QVERIFY(drag.MoveAccepted);
            QVERIFY(drag.DropAccepted);
            CheckDocked(side);
        }
    }

    void captionsTakeOnlyTheirTextFromTheDrag_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("group");
        QTest::addColumn<int>("side");
        QTest::newRow("Punkte, left") << "Label1" << "Panel4" << 3;
        QTest::newRow("Zeit, left") << "Label2" << "Panel8" << 3;
        QTest::newRow("Level, left") << "Label3" << "Panel7" << 3;
        QTest::newRow("Zeit, top") << "Label2" << "Panel8" << 1;
    }

    // A caption is as big as its text, so a press on the blank panel right beside the text
    // starts the panel's drag; one on the text still goes to the caption and starts none.
    void captionsTakeOnlyTheirTextFromTheDrag()
    {
        QFETCH(QString, caption);
        QFETCH(QString, group);
        QFETCH(int, side);
        WriteIni({QStringLiteral("P1Align=%1").arg(side)});
        Start();
        auto* label = Get<QLabel>(caption.toLatin1().constData());
        QWidget* panel = Get(group.toLatin1().constData());
        const int textWidth = QFontMetrics(label->font()).horizontalAdvance(label->text());
        // What the drag leaves behind until the event loop runs again: the QDrag, a child of
        // the surface it started from.
        auto drags = [panel] { return panel->findChildren<QDrag*>(Qt::FindDirectChildrenOnly).size(); };

        const QPoint onText = label->geometry().topLeft() + QPoint(textWidth / 2, label->height() / 2);
        QTest::mousePress(panel, Qt::LeftButton, {}, onText);
        QTest::mouseRelease(panel, Qt::LeftButton, {}, onText);
        QCOMPARE(drags(), 0);

        const QPoint beside = label->geometry().topLeft() + QPoint(textWidth + 4, label->height() / 2);
        QVERIFY(beside.x() < 4 + 60); // within the caption's place in the form
        QTest::mousePress(panel, Qt::LeftButton, {}, beside);
        QCOMPARE(drags(), 1);
        QTest::mouseRelease(panel, Qt::LeftButton, {}, beside);

        QCOMPARE(label->size(), label->sizeHint());
        QCOMPARE(label->pos(), QPoint(4, 4));
    }

    void dockingDuringAGameKeepsItRunningAndLaysTheBoardOutAnew()
    {
        WriteIni({QStringLiteral("Speed=50")});
        TForm2& form = Start();
        form.findChild<QAction*>(QStringLiteral("NeuesSpiel1"))->trigger();
        QVERIFY(Access::State(form).Running);
        QSignalSpy ticks(Access::Timer1(form), &QTimer::timeout);
        for (const int side : {1, 4, 2}) {
            const zanto::IntRect board = Access::State(form).BoardRect;
            const int32_t cell = Access::State(form).CellSize;
            const int walls = Access::Renderer(form)->WallsRebuilds();
            DropPanel(side);
            CheckDocked(side);
            // Between a vertical and a horizontal side the play area changes from 443 x 440 to
            // 540 x 343 or back, and the square with it.
            QVERIFY(!(Access::State(form).BoardRect == board));
            QVERIFY(Access::State(form).CellSize != cell);
            QTRY_VERIFY(Access::Renderer(form)->WallsRebuilds() > walls); // the pit repainted in its new place
            QVERIFY(Access::State(form).Running);
            QVERIFY(Access::Timer1(form)->isActive());
            const qsizetype seen = ticks.count();
            QTRY_VERIFY(ticks.count() >= seen + 2);
            QVERIFY(Access::State(form).Running);
        }
    }

    void middleNinthAndOtherDataChangeNothing()
    {
        WriteIni({QStringLiteral("P1Align=1")});
        TForm2& form = Start();
        form.findChild<QAction*>(QStringLiteral("NeuesSpiel1"))->trigger();
        const zanto::IntRect board = Access::State(form).BoardRect;
        const QRect panel = Get("Panel1")->geometry();

        // The pit takes the panel over its middle too; only the drop there docks nothing.
        const DragResult middle = DropPanel(0);
        QVERIFY(middle.EnterAccepted);
        QVERIFY(middle.MoveAccepted);
        CheckDocked(1);
        QCOMPARE(Get("Panel1")->geometry(), panel);
        QCOMPARE(Access::State(form).BoardRect, board);

        // Text dragged in from elsewhere, over the left band: not taken, and nothing moves.
        QMimeData text;
        text.setText(QStringLiteral("links"));
        const DragResult other = DragOnto(PaintBox1(), text, InBand(3, PaintBox1()->size()));
        QVERIFY(!other.EnterAccepted);
        QVERIFY(!other.MoveAccepted);
        QVERIFY(!other.DropAccepted);
        CheckDocked(1);
        QVERIFY(Access::State(form).Running);
    }

    void infoShowsTheAboutBoxModallyWithoutPausingTheGame()
    {
        WriteIni({QStringLiteral("Speed=50")});
        TForm2& form = Start();
        auto* box = new zanto::TAboutBox(&form);
        form.SetAboutBox(box);
        form.findChild<QAction*>(QStringLiteral("NeuesSpiel1"))->trigger();
        QSignalSpy ticks(Access::Timer1(form), &QTimer::timeout);
        auto* info = form.findChild<QAction*>(QStringLiteral("Info1"));
        QVERIFY(info != nullptr);

        QString firstProduct;
        for (int showing = 1; showing <= 2; ++showing) {
            struct Seen {
                bool Modal = false;
                qsizetype TicksAtOpen = -1;
                qsizetype TicksLater = -1;
                bool RunningLater = false;
                bool TimerLater = false;
                QString Product;
            } seen;
            QTimer::singleShot(0, &form, [&] {
                seen.Modal = QApplication::activeModalWidget() == box;
                seen.TicksAtOpen = ticks.count();
            });
            // Later, still inside the box's own loop: has the game gone on? Then "OK".
            QTimer::singleShot(400, &form, [&] {
                seen.TicksLater = ticks.count();
                seen.RunningLater = Access::State(form).Running;
                seen.TimerLater = Access::Timer1(form)->isActive();
                seen.Product = box->findChild<QLabel*>(QStringLiteral("ProductName"))->text();
                if (QApplication::activeModalWidget() == box)
                    box->findChild<QPushButton*>(QStringLiteral("OKButton"))->click();
            });
            info->trigger(); // returns when the box is closed
            QVERIFY2(seen.Modal, "the about box was not the modal window");
            QVERIFY(seen.TicksLater > seen.TicksAtOpen + 1);
            QVERIFY(seen.RunningLater);
            QVERIFY(seen.TimerLater);
            QVERIFY(!box->isVisible());
            QCOMPARE(box->result(), int(QDialog::Accepted));
            QVERIFY(Access::State(form).Running);
            QVERIFY(Access::Timer1(form)->isActive());
            if (showing == 1)
                firstProduct = seen.Product;
            QCOMPARE(seen.Product, firstProduct);
            QVERIFY(!seen.Product.isEmpty());
        }
    }
};

QTEST_MAIN(MainWindowDockingTest)
#include "tst_main_window_docking.moc"
