/*
 * Checks where the control panel docks, how its groups are laid out and which side a drop point
 * means. Each layout test builds a Window, calls ArrangeControlPanel on its parts, then lets
 * CheckDocked and CheckGroups compare the resulting geometry with rectangles worked out here.
 * Sides are numbers throughout: 1 top, 2 bottom, 3 left, 4 right, and for DropSide also 0 for no
 * side. The drop tests need no widgets; they feed DropSide points on both edges of each band.
 */
#include "AlignLayout.h"
#include "ControlPanel.h"

#include <QFrame>
#include <QTest>

#include <array>
#include <memory>
#include <stdexcept>

using zanto::Align;
using zanto::AlignLayout;
using zanto::ArrangeControlPanel;
using zanto::ControlPanelParts;
using zanto::ControlPanelSide;
using zanto::DropSide;

namespace {

constexpr int kThickness = 97;
constexpr int kGroup = 99;
// The frame set up in Window is one pixel wide on each edge, so 97 - 2 leaves 95.
constexpr int kInside = kThickness - 2; // within the bevel

// The window's client area as the main window builds it: Panel1 on the left with its five
// groups at their design places, Panel2 taking the rest.
struct Window {
    std::unique_ptr<QWidget> client = std::make_unique<QWidget>();
    QFrame* panel1 = new QFrame;
    QFrame* panel2 = new QFrame;
    // The groups are children of panel1, which must therefore stay declared above them: members
    // are initialised in the order of declaration.
    QFrame* panel3 = new QFrame(panel1);
    QFrame* panel4 = new QFrame(panel1);
    QFrame* panel5 = new QFrame(panel1);
    QFrame* panel7 = new QFrame(panel1);
    QFrame* panel8 = new QFrame(panel1);
    ControlPanelParts parts;

    explicit Window(QSize size)
    {
        client->resize(size);
        auto* clientLayout = new AlignLayout(client.get());
        panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
        panel1->setLineWidth(1);
        // Always the design height, whatever size the client was given. The checks measure against
        // the client's real size, so a pass at 800x600 or 60x40 has to come from the layout.
        panel1->setGeometry(0, 0, kThickness, 440);
        panel2->setGeometry(kThickness, 0, 443, 440);
        clientLayout->AddWidget(panel1, Align::Left);
        clientLayout->AddWidget(panel2, Align::Client);
        auto* panelLayout = new AlignLayout(panel1);
        // The design heights run from 41 to 100 and none is 99, so CheckGroups cannot pass on the
        // places set here; ArrangeControlPanel must have resized the groups.
        const std::array<std::pair<QFrame*, QRect>, 5> design{{
            {panel3, QRect(1, 1, 95, 100)},
            {panel4, QRect(12, 324, 60, 49)},
            {panel5, QRect(4, 112, 89, 89)},
            {panel7, QRect(8, 208, 61, 53)},
            {panel8, QRect(4, 256, 61, 41)},
        }};
        for (const auto& [group, place] : design) {
            group->setGeometry(place);
            panelLayout->addWidget(group);
        }
        // The groups are handed over in the reverse of the order Shown expects: the last one here,
        // panel3, ends up nearest the edge. Changing one list means changing the other.
        parts = {panel1, clientLayout, panelLayout, {panel7, panel8, panel4, panel5, panel3}};
    }

    // From the edge on: move, turn and drop, points, time, level.
    std::array<QWidget*, 5> Shown() const { return {panel3, panel5, panel4, panel8, panel7}; }
};

// The groups stacked or lined up from the edge, each 99 pixels along the panel and across its
// whole inside.
void CheckGroups(const Window& w, int32_t side)
{
    // Left and right docking give a vertical panel with the groups below each other; top and
    // bottom give a horizontal one with the groups side by side.
    const bool stacked = side == 3 || side == 4;
    // Starts at 1 to clear the bevel. The groups follow without gaps at 1, 100, 199, 298 and 397,
    // so the last one ends 496 pixels in, however short the panel is.
    int place = 1;
    for (QWidget* group : w.Shown()) {
        const QRect expected = stacked ? QRect(1, place, kInside, kGroup) : QRect(place, 1, kGroup, kInside);
        QCOMPARE(group->geometry(), expected);
        // The alignment follows the panel's direction, not its side: a panel docked right still
        // has its groups aligned Top, and one docked at the bottom has them aligned Left.
        QCOMPARE(w.parts.PanelLayout->AlignOf(group), stacked ? Align::Top : Align::Left);
        place += kGroup;
    }
}

// Expects the panel at full thickness along its side and Panel2 in whatever is left. A failed
// comparison leaves only this helper, so the calling test runs on, though it is recorded as
// failed.
void CheckDocked(const Window& w, int32_t side)
{
    const QSize area = w.client->size();
    QRect panel;
    QRect rest;
    switch (side) {
    case 1:
        panel = QRect(0, 0, area.width(), kThickness);
        // Panel2 shrinks to nothing but never below: in a 60x40 area the height is max(0, 40 - 97)
        // = 0, while its top stays at 97.
        rest = QRect(0, kThickness, area.width(), std::max(0, area.height() - kThickness));
        break;
    case 2:
        // Measured from the far edge, so in a small area the panel starts outside it: 40 - 97 puts
        // its top at -57. It keeps its thickness and overhangs at the top.
        panel = QRect(0, area.height() - kThickness, area.width(), kThickness);
        rest = QRect(0, 0, area.width(), std::max(0, area.height() - kThickness));
        break;
    case 3:
        panel = QRect(0, 0, kThickness, area.height());
        rest = QRect(kThickness, 0, std::max(0, area.width() - kThickness), area.height());
        break;
    case 4:
        panel = QRect(area.width() - kThickness, 0, kThickness, area.height());
        rest = QRect(0, 0, std::max(0, area.width() - kThickness), area.height());
        break;
    default:
        QFAIL("not a side");
    }
    QCOMPARE(w.panel1->geometry(), panel);
    QCOMPARE(w.panel2->geometry(), rest);
    // The side read back from the layout must be the one asked for, so the two functions have to
    // agree on the numbering.
    QCOMPARE(ControlPanelSide(w.parts), side);
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the table for the slot of
// the same name, and QFETCH there must use the column names and types given to addColumn.
class ControlPanelTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everySideGivesTheFixedOrder_data()
    {
        QTest::addColumn<int>("side");
        QTest::addColumn<QSize>("area");
        // Four areas times four sides give 16 rows. 540x440 is the design size, 300x250 is too
        // short for the 496 pixels of groups either way, and 60x40 is smaller than the panel's own
        // thickness.
        for (const QSize area : {QSize(540, 440), QSize(800, 600), QSize(300, 250), QSize(60, 40)}) {
            for (int side = 1; side <= 4; ++side) {
                const QByteArray name = QByteArray::number(side) + " at " + QByteArray::number(area.width()) + "x"
                                        + QByteArray::number(area.height());
                QTest::newRow(name.constData()) << side << area;
            }
        }
    }

    void everySideGivesTheFixedOrder()
    {
        // Small areas included: the groups keep their 99 pixels and the last ones are cut off.
        QFETCH(int, side);
        QFETCH(QSize, area);
        Window w(area);
        // The window is not shown here and no events are processed, so the geometry must be in
        // place when this call returns.
        ArrangeControlPanel(w.parts, side);
        CheckDocked(w, side);
        CheckGroups(w, side);
    }

    void dockingRoundTheWindowKeepsThicknessAndOrder()
    {
        Window w(QSize(540, 440));
        w.client->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.client.get()));
        // Visits all four sides, comes back to the left and then docks left once more, so
        // repeating a side must change nothing. From 3 to 1 the 97 pixels have to pass from the
        // panel's width to its height.
        for (const int32_t side : {3, 1, 4, 2, 3, 3}) {
            ArrangeControlPanel(w.parts, side);
            CheckDocked(w, side);
            CheckGroups(w, side);
        }
    }

    void resizingKeepsTheOrder_data()
    {
        QTest::addColumn<int>("side");
        QTest::newRow("left") << 3;
        QTest::newRow("top") << 1;
    }

    void resizingKeepsTheOrder()
    {
        QFETCH(int, side);
        Window w(QSize(540, 440));
        w.client->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.client.get()));
        ArrangeControlPanel(w.parts, side);
        // 150x120 cannot hold the groups; going back to 540x440 afterwards shows that being cut
        // off leaves no trace in their sizes or order.
        for (const QSize size : {QSize(900, 700), QSize(150, 120), QSize(540, 440)}) {
            w.client->resize(size);
            CheckDocked(w, side);
            CheckGroups(w, side);
        }
    }

    void tooSmallCutsTheLevelOffFirst()
    {
        // Inside a panel 250 high: move and turn whole, points partly, time and level not at all.
        Window w(QSize(540, 250));
        ArrangeControlPanel(w.parts, 3);
        // The inside covers rows 1 to 248. The groups take rows 1 to 99, 100 to 198, 199 to 297,
        // 298 to 396 and 397 to 495, so only the third crosses the lower edge.
        const QRect inside = w.panel1->contentsRect();
        QCOMPARE(inside.height(), 248);
        QVERIFY(inside.contains(w.panel3->geometry()));
        QVERIFY(inside.contains(w.panel5->geometry()));
        QVERIFY(inside.intersects(w.panel4->geometry()) && !inside.contains(w.panel4->geometry()));
        QVERIFY(!inside.intersects(w.panel8->geometry()));
        QVERIFY(!inside.intersects(w.panel7->geometry()));
        QCOMPARE(w.panel1->height(), 250); // the panel is not made taller to fit them
    }

    void aSideOutsideOneToFourDocksLeft_data()
    {
        QTest::addColumn<int>("side");
        QTest::newRow("0") << 0;
        QTest::newRow("5, the client") << 5;
        QTest::newRow("9") << 9;
        QTest::newRow("-1") << -1;
    }

    void aSideOutsideOneToFourDocksLeft()
    {
        QFETCH(int, side);
        Window w(QSize(540, 440));
        // Docks at the top first: a new Window already has its panel on the left, so without this
        // step a call that did nothing would pass.
        ArrangeControlPanel(w.parts, 1);
        ArrangeControlPanel(w.parts, side);
        CheckDocked(w, 3);
        CheckGroups(w, 3);
    }

    void missingPartsThrow()
    {
        Window w(QSize(540, 440));
        // A copy of the parts holds the same pointers, so clearing one here leaves w.parts whole
        // for the next case. Side 3 is valid, which leaves the missing part as the reason to
        // throw.
        ControlPanelParts noPanel = w.parts;
        noPanel.Panel1 = nullptr;
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, ArrangeControlPanel(noPanel, 3));
        ControlPanelParts noGroup = w.parts;
        noGroup.Groups[2] = nullptr;
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, ArrangeControlPanel(noGroup, 3));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, ControlPanelSide(ControlPanelParts{}));
    }

    // The left and right bands run the full height and win in the corners; top and bottom count
    // only in the middle third of the width.
    void dropBands_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("side");
        // W = 440: left x < 146, right x >= 292; H = 438: top y < 146, bottom y >= 292.
        QTest::newRow("top-left corner goes left") << 0 << 0 << 440 << 438 << 3;
        QTest::newRow("last column of the left band") << 145 << 200 << 440 << 438 << 3;
        QTest::newRow("bottom-left corner goes left") << 10 << 437 << 440 << 438 << 3;
        QTest::newRow("first column past the left band, top") << 146 << 0 << 440 << 438 << 1;
        QTest::newRow("top band, last row") << 291 << 145 << 440 << 438 << 1;
        QTest::newRow("middle ninth, top-left") << 146 << 146 << 440 << 438 << 0;
        QTest::newRow("middle ninth, bottom-right") << 291 << 291 << 440 << 438 << 0;
        QTest::newRow("bottom band, first row") << 200 << 292 << 440 << 438 << 2;
        QTest::newRow("bottom band, last row") << 200 << 437 << 440 << 438 << 2;
        QTest::newRow("first column of the right band") << 292 << 200 << 440 << 438 << 4;
        QTest::newRow("top-right corner goes right") << 439 << 0 << 440 << 438 << 4;
        QTest::newRow("bottom-right corner goes right") << 439 << 437 << 440 << 438 << 4;
        // The remainder of W / 3 goes to the right band: 441 gives 147 and 294.
        QTest::newRow("W 441, left band end") << 146 << 200 << 441 << 438 << 3;
        QTest::newRow("W 441, middle start") << 147 << 200 << 441 << 438 << 0;
        QTest::newRow("W 441, right band start") << 294 << 200 << 441 << 438 << 4;
        // 442 / 3 is still 147, so the right band starts at 294 again and is 148 wide.
        QTest::newRow("W 442, right band start") << 294 << 200 << 442 << 438 << 4;
        QTest::newRow("W 442, middle end") << 293 << 200 << 442 << 438 << 0;
        // Outside the picture: nothing.
        QTest::newRow("right of the picture") << 440 << 200 << 440 << 438 << 0;
        QTest::newRow("below the picture") << 200 << 438 << 440 << 438 << 0;
        QTest::newRow("left of the picture") << -1 << 200 << 440 << 438 << 0;
        QTest::newRow("above the picture") << 200 << -1 << 440 << 438 << 0;
        // Tiny pictures: an empty left third leaves it all to the right band.
        QTest::newRow("W 2") << 0 << 0 << 2 << 2 << 4;
        // The point 0, 0 already lies outside a picture without width, so the bounds must be
        // tested before the bands; otherwise this would go right like the row above.
        QTest::newRow("empty picture") << 0 << 0 << 0 << 0 << 0;
    }

    void dropBands()
    {
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, side);
        QCOMPARE(DropSide(x, y, width, height), side);
    }
};

QTEST_MAIN(ControlPanelTest)
#include "tst_control_panel.moc"
