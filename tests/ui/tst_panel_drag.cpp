/*
 * Checks both ends of dragging the control panel without running a real drag. On the source side,
 * mouse presses go to a small panel whose PanelDragSource callback only records the widget a drag
 * would start from. On the target side, hand-made drag events go to a widget with a
 * PanelDropTarget, whose callback records the chosen side. The mime data carried by the events
 * decides whether the target takes them.
 */
#include "ControlPanel.h"
#include "PanelDrag.h"
#include "UiTestKit.h"

#include <QFrame>
#include <QLabel>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <memory>
#include <vector>

using zanto::kPanelMimeType;
using zanto::PanelDragSource;
using zanto::PanelDropTarget;
using zanto::test::PanelData;

namespace {

// Panel1 with one group holding a speed button and a label, each source watched; the drags it
// would start are recorded instead of run.
struct Panel {
    // Members are built in this order and destroyed in reverse, so the widgets must follow their
    // parents. source comes last: it is destroyed first, while started and panel1 still exist. The
    // raw pointers are owned by their Qt parents. The callback holds this, so a Panel must stay at
    // its address.
    std::unique_ptr<QFrame> panel1 = std::make_unique<QFrame>();
    QFrame* group = new QFrame(panel1.get());
    QToolButton* button = new QToolButton(group);
    QLabel* label = new QLabel(QStringLiteral("Zeit"), group);
    std::vector<QWidget*> started;
    PanelDragSource source{panel1.get(), [this](QWidget* from) { started.push_back(from); }};

    Panel()
    {
        panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
        panel1->setGeometry(0, 0, 97, 440);
        group->setGeometry(1, 1, 95, 99);
        button->setGeometry(32, 0, 25, 25);
        label->move(4, 40);
        label->adjustSize();
        // Only the panel and the group are watched; button and label are left out so that presses
        // on them can be told apart.
        source.Watch(panel1.get());
        source.Watch(group);
        panel1->show();
    }
};

} // namespace

class PanelDragTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void leftPressOnASurfaceStartsTheDragAtOnce()
    {
        Panel p;
        QVERIFY(QTest::qWaitForWindowExposed(p.panel1.get()));
        QTest::mousePress(p.group, Qt::LeftButton, {}, QPoint(80, 90));
        // Checked before the release and without any mouse move, so the press alone must start the
        // drag. The group appears once and Panel1 not at all, although both are watched: one press
        // gives one drag.
        QCOMPARE(p.started, std::vector<QWidget*>{p.group});
        QTest::mouseRelease(p.group, Qt::LeftButton, {}, QPoint(80, 90));
        // Below the group, on the panel's own surface.
        QTest::mousePress(p.panel1.get(), Qt::LeftButton, {}, QPoint(40, 300));
        QCOMPARE(p.started, (std::vector<QWidget*>{p.group, p.panel1.get()}));
        QTest::mouseRelease(p.panel1.get(), Qt::LeftButton, {}, QPoint(40, 300));
    }

    void pressOnAButtonOrLabelStartsNothing()
    {
        Panel p;
        QVERIFY(QTest::qWaitForWindowExposed(p.panel1.get()));
        QSignalSpy clicked(p.button, &QToolButton::clicked);
        QTest::mouseClick(p.button, Qt::LeftButton, {}, QPoint(12, 12));
        QCOMPARE(clicked.count(), 1); // the button still gets its click
        // The label takes no press, so Qt hands it on to the group and Panel1.
        QTest::mousePress(p.label, Qt::LeftButton, {}, QPoint(2, 2));
        QTest::mouseRelease(p.label, Qt::LeftButton, {}, QPoint(2, 2));
        // The label's press did travel up to watched widgets, so an empty list means that a press
        // first aimed at a child does not count as one on the surface.
        QVERIFY(p.started.empty());
    }

    void otherButtonsStartNothing_data()
    {
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::newRow("right") << Qt::RightButton;
        QTest::newRow("middle") << Qt::MiddleButton;
    }

    void otherButtonsStartNothing()
    {
        QFETCH(Qt::MouseButton, button);
        Panel p;
        QVERIFY(QTest::qWaitForWindowExposed(p.panel1.get()));
        QTest::mouseClick(p.group, button, {}, QPoint(80, 90));
        QTest::mouseClick(p.panel1.get(), button, {}, QPoint(40, 300));
        QVERIFY(p.started.empty());
    }

    // Sides are 1 top, 2 bottom, 3 left, 4 right and 0 for no docking. The corners lie in two
    // bands at once and show that left and right win over top and bottom. The "right" row sits at
    // 292, twice 440 / 3 rounded down, so that band must begin there at the latest.
    void dropDocksOnTheSideOfItsBand_data()
    {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<int>("side");
        // A picture of 440 x 438.
        QTest::newRow("left") << QPoint(10, 200) << 3;
        QTest::newRow("top-left corner") << QPoint(0, 0) << 3;
        QTest::newRow("right") << QPoint(292, 200) << 4;
        QTest::newRow("bottom-right corner") << QPoint(439, 437) << 4;
        QTest::newRow("top") << QPoint(200, 10) << 1;
        QTest::newRow("bottom") << QPoint(200, 300) << 2;
        QTest::newRow("middle") << QPoint(220, 219) << 0;
    }

    void dropDocksOnTheSideOfItsBand()
    {
        QFETCH(QPoint, at);
        QFETCH(int, side);
        QWidget paintBox;
        paintBox.resize(440, 438);
        std::vector<int32_t> docked;
        // Constructing the target is enough to tie it to the widget and to switch on its drops,
        // which are off by default in a QWidget.
        new PanelDropTarget(&paintBox, [&docked](int32_t chosen) { docked.push_back(chosen); });
        QVERIFY(paintBox.acceptDrops());
        const auto data = PanelData();

        // The enter has to come first and be accepted, because QApplication passes the later move
        // and drop on to the widget that took it. The events keep only a pointer to the mime data,
        // so data must outlive them.
        QDragEnterEvent enter(at, Qt::MoveAction, data.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(&paintBox, &enter);
        QVERIFY(enter.isAccepted());
        // Over the middle too: the pit accepts the panel everywhere, only the drop decides.
        QDragMoveEvent move(at, Qt::MoveAction, data.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(&paintBox, &move);
        QVERIFY(move.isAccepted());
        QVERIFY(docked.empty());

        QDropEvent drop(at, Qt::MoveAction, data.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(&paintBox, &drop);
        QVERIFY(drop.isAccepted());
        // Side 0 means the callback is not called at all, rather than called with 0: (220, 219)
        // leaves the list empty, while (10, 200) gives {3}. Comparing the whole list also catches
        // a second call.
        QCOMPARE(docked, side == 0 ? std::vector<int32_t>{} : std::vector<int32_t>{side});
    }

    void otherDragsAreNotTaken()
    {
        QWidget paintBox;
        paintBox.resize(440, 438);
        int docks = 0;
        new PanelDropTarget(&paintBox, [&docks](int32_t) { ++docks; });
        QMimeData text;
        text.setText(QStringLiteral("links"));

        // (10, 10) would lie in the left band for a panel drag, so the refusal does not come from
        // the position.
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &text, Qt::LeftButton, {});
        QCoreApplication::sendEvent(&paintBox, &enter);
        QVERIFY(!enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &text, Qt::LeftButton, {});
        QCoreApplication::sendEvent(&paintBox, &drop);
        QVERIFY(!drop.isAccepted());
        QCOMPARE(docks, 0);
    }
};

QTEST_MAIN(PanelDragTest)
#include "tst_panel_drag.moc"
