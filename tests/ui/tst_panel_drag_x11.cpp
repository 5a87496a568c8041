// Real drags through a real X server, driven by xdotool: the offscreen platform cannot run one.
#include "AlignLayout.h"
#include "ControlPanel.h"
#include "PanelDrag.h"

#include <QFrame>
#include <QLabel>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <array>
#include <memory>

using zanto::Align;
using zanto::AlignLayout;
using zanto::ArrangeControlPanel;
using zanto::ControlPanelParts;
using zanto::ControlPanelSide;
using zanto::PanelDragSource;

namespace {

// The main window's client area in small: Panel1 with five labelled groups, Panel2 holding the
// pit picture; the drags are real, and a clock ticks all along.
struct Window {
    std::unique_ptr<QWidget> client = std::make_unique<QWidget>();
    QFrame* panel1 = new QFrame;
    QFrame* panel2 = new QFrame;
    QWidget* paintBox = new QWidget;
    std::array<QFrame*, 5> groups{}; // treatment order: level, time, points, turn, move
    ControlPanelParts parts;
    PanelDragSource* source = nullptr;
    QTimer clock;
    int ticks = 0;
    int drags = 0;
    int ticksAtStart = -1;
    int ticksAtEnd = -1;
    int docked = 0;

    Window()
    {
        client->setGeometry(0, 0, 540, 440);
        auto* clientLayout = new AlignLayout(client.get());
        panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
        panel1->setGeometry(0, 0, 97, 440);
        panel2->setFrameStyle(QFrame::Panel | QFrame::Raised);
        clientLayout->AddWidget(panel1, Align::Left);
        clientLayout->AddWidget(panel2, Align::Client);
        auto* playLayout = new AlignLayout(panel2);
        playLayout->AddWidget(paintBox, Align::Client);
        auto* panelLayout = new AlignLayout(panel1);
        for (QFrame*& group : groups) {
            group = new QFrame;
            panelLayout->addWidget(group);
            (new QLabel(QStringLiteral("Zeit"), group))->move(4, 4);
        }
        parts = {panel1, clientLayout, panelLayout, {groups[0], groups[1], groups[2], groups[3], groups[4]}};
        ArrangeControlPanel(parts, 3);

        source = new PanelDragSource(client.get(), [this](QWidget* from) {
            ++drags;
            ticksAtStart = ticks;
            zanto::StartPanelDrag(from);
            ticksAtEnd = ticks;
        });
        source->Watch(panel1);
        for (QFrame* group : groups)
            source->Watch(group);
        new zanto::PanelDropTarget(paintBox, [this](int32_t side) {
            docked = side;
            ArrangeControlPanel(parts, side);
        });

        QObject::connect(&clock, &QTimer::timeout, [this] { ++ticks; });
        clock.start(20);
    }
};

QStringList At(QPoint global)
{
    return {QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y())};
}

// Presses at from, moves in two steps to to and releases there, pausing between the steps.
void Drag(QPoint from, QPoint to)
{
    const QPoint halfway = (from + to) / 2;
    QStringList args = At(from);
    args << QStringLiteral("sleep") << QStringLiteral("0.2") << QStringLiteral("mousedown") << QStringLiteral("1")
         << QStringLiteral("sleep") << QStringLiteral("0.3");
    args << At(halfway) << QStringLiteral("sleep") << QStringLiteral("0.2");
    args << At(to) << QStringLiteral("sleep") << QStringLiteral("0.3") << QStringLiteral("mouseup")
         << QStringLiteral("1");
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), args);
    QVERIFY2(xdotool.waitForStarted(), "xdotool is missing");
    // The drag runs its own loop inside this wait; the process ends after the release.
    QTRY_VERIFY_WITH_TIMEOUT(xdotool.state() == QProcess::NotRunning, 15000);
    QCOMPARE(xdotool.exitCode(), 0);
}

} // namespace

class PanelDragX11Test : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void draggingTheTimeGroupDocksTheWholePanelWhileTheClockTicks()
    {
        Window w;
        w.client->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.client.get()));
        QWidget* time = w.groups[1];
        const QPoint from = time->mapToGlobal(QPoint(80, 80));
        const QPoint to = w.paintBox->mapToGlobal(QPoint(w.paintBox->width() * 5 / 6, w.paintBox->height() / 2));
        Drag(from, to);
        QTRY_COMPARE(w.docked, 4);
        QCOMPARE(w.drags, 1);
        QCOMPARE(ControlPanelSide(w.parts), 4);
        QCOMPARE(w.panel1->geometry(), QRect(540 - 97, 0, 97, 440));
        // The drag lasted about 0.8 s; a clock of 20 ms must have gone on meanwhile.
        QVERIFY2(w.ticksAtEnd - w.ticksAtStart >= 5,
                 qPrintable(QStringLiteral("%1 ticks during the drag").arg(w.ticksAtEnd - w.ticksAtStart)));
        QVERIFY(w.clock.isActive());
    }

    void releasingAnywhereElseDoesNothing()
    {
        Window w;
        w.client->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.client.get()));
        // From the panel's own surface below the groups to another place on the panel.
        const QPoint from = w.panel1->mapToGlobal(QPoint(50, 420));
        const QPoint to = w.panel1->mapToGlobal(QPoint(50, 50));
        Drag(from, to);
        QTRY_COMPARE(w.drags, 1);
        QTRY_VERIFY(w.ticksAtEnd >= 0); // the drag is over
        QCOMPARE(w.docked, 0);
        QCOMPARE(ControlPanelSide(w.parts), 3);
        QCOMPARE(w.panel1->geometry(), QRect(0, 0, 97, 440));
    }
};

QTEST_MAIN(PanelDragX11Test)
#include "tst_panel_drag_x11.moc"
