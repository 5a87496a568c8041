/*
 * Checks how a pointer position is turned into a board column, and how the top of a column is
 * found. The pointer tests settle cubes in a fixed 5 by 5 pit, ask PickColumn about one pixel and
 * compare the cell it reports. A column is hit where its top surface is drawn, the underside of
 * its highest cube or else its floor cell, so expected pixels follow from the perspective at that
 * depth.
 */
#include "Picking.h"
#include "PitFixture.h"

#include <QTest>

#include <stdexcept>
#include <vector>

using namespace zanto;
using zanto::test::PitFixture;

namespace {

struct Cube {
    int32_t X;
    int32_t Y;
    // Counts downward: 0 is nearest the eye and Deep is the layer resting on the floor.
    int32_t Layer;
};

using Cubes = std::vector<Cube>;

} // namespace

// QFETCH and addColumn carry the cubes through Qt's metatype system, and this macro has to stand
// at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Cubes)

class TestPicking : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void columnTopIsTheHighestSettledCube();
    void columnTopRefusesCellsOffTheBoard();
    void pointerPicksTheColumnUnderIt_data();
    void pointerPicksTheColumnUnderIt();
    void emptySquarePicksNothing();
};

void TestPicking::columnTopIsTheHighestSettledCube()
{
    PitFixture pit(5, 10);
    // An empty column reports Deep, here 10.
    QCOMPARE(ColumnTop(pit.state, 1, 3), 10);

    pit.Settle(1, 3, 7);
    // Settled below-first, 7 then 3: the smaller layer number is the higher cube, so 3 wins.
    pit.Settle(1, 3, 3);
    QCOMPARE(ColumnTop(pit.state, 1, 3), 3);
    QCOMPARE(ColumnTop(pit.state, 3, 1), 10); // [x][y], not [y][x]

    pit.Settle(1, 3, 0);
    QCOMPARE(ColumnTop(pit.state, 1, 3), 0);

    // The falling piece is no part of the column.
    pit.state.PieceOverlay[4][4] = 1;
    QCOMPARE(ColumnTop(pit.state, 4, 4), 10);
}

void TestPicking::columnTopRefusesCellsOffTheBoard()
{
    PitFixture pit(5, 10);
    // Valid indices on this board run 0 to 4, so 5 is the first one refused.
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, ColumnTop(pit.state, 5, 0));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, ColumnTop(pit.state, 0, -1));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, ColumnTop(pit.state, 21, 21));
}

void TestPicking::pointerPicksTheColumnUnderIt_data()
{
    QTest::addColumn<Cubes>("cubes");
    QTest::addColumn<int32_t>("px");
    QTest::addColumn<int32_t>("py");
    QTest::addColumn<bool>("picked");
    QTest::addColumn<int32_t>("cellX");
    QTest::addColumn<int32_t>("cellY");

    // FieldCount 5, CellSize 84, Deep 10: empty columns are the floor cells, bounded at
    // 144, 171, 197, 223, 249 and 276.
    const Cubes empty;
    QTest::newRow("floor cell 0") << empty << 150 << 150 << true << 0 << 0;
    QTest::newRow("right edge excluded") << empty << 171 << 150 << true << 1 << 0;
    QTest::newRow("bottom edge excluded") << empty << 150 << 171 << true << 0 << 1;
    QTest::newRow("last pixel of cell 0") << empty << 170 << 170 << true << 0 << 0;
    // 200 lies in 197 .. 222, index 2, and 230 in 223 .. 248, index 3; swapped axes would give (3,
    // 2).
    QTest::newRow("first is x, second is y") << empty << 200 << 230 << true << 2 << 3;
    QTest::newRow("last floor pixel") << empty << 275 << 275 << true << 4 << 4;
    // In rows that expect a miss, the two cell values are placeholders the test doesn't compare.
    QTest::newRow("left of the floor") << empty << 143 << 150 << false << 0 << 0;
    QTest::newRow("above the floor") << empty << 150 << 143 << false << 0 << 0;
    QTest::newRow("right of the floor") << empty << 276 << 150 << false << 0 << 0;
    QTest::newRow("outside the square") << empty << -5 << 500 << false << 0 << 0;

    // A cube in layer 0 of cell (0, 0): its underside at depth 1 spans 35 .. 104.
    const Cubes corner{{0, 0, 0}};
    QTest::newRow("underside of a top cube") << corner << 50 << 50 << true << 0 << 0;
    QTest::newRow("underside's first pixel") << corner << 35 << 35 << true << 0 << 0;
    QTest::newRow("underside's last pixel") << corner << 104 << 104 << true << 0 << 0;
    QTest::newRow("underside's right edge excluded") << corner << 105 << 50 << false << 0 << 0;
    // The near face starts at pixel 0, but only the underside, from 35, counts.
    QTest::newRow("drawn near face outside the underside") << corner << 10 << 10 << false << 0 << 0;
    QTest::newRow("the floor below the cube no longer counts") << corner << 150 << 150 << false << 0 << 0;

    // Cell (1, 2) empty (171 .. 196, 197 .. 222) overlaps the underside of a cube in layer 0
    // of the centre cell (175 .. 244): the earlier column in the scan wins.
    const Cubes centre{{2, 2, 0}};
    QTest::newRow("overlap goes to the earlier column") << centre << 180 << 200 << true << 1 << 2;
    QTest::newRow("beside the overlap") << centre << 200 << 200 << true << 2 << 2;
    // Pixel 243 also lies in floor cell (3, 3), 223 .. 248, which comes later in the scan.
    QTest::newRow("centre underside's last pixel") << centre << 243 << 243 << true << 2 << 2;

    // A cube on the floor leaves its column's area as it was.
    const Cubes bottom{{2, 2, 10}};
    // The underside of a cube in layer 10 is at depth 11, the same depth as the floor, so the
    // bounds stay 197 and 223.
    QTest::newRow("bottom cube, cell's last pixel") << bottom << 222 << 222 << true << 2 << 2;
    QTest::newRow("bottom cube, next cell") << bottom << 223 << 222 << true << 3 << 2;
    QTest::newRow("bottom cube, previous cell") << bottom << 196 << 197 << true << 1 << 2;
}

void TestPicking::pointerPicksTheColumnUnderIt()
{
    QFETCH(Cubes, cubes);
    QFETCH(int32_t, px);
    QFETCH(int32_t, py);
    QFETCH(bool, picked);
    QFETCH(int32_t, cellX);
    QFETCH(int32_t, cellY);

    PitFixture pit(5, 10);
    // The pixel bounds in the data rows hold only for this cell size.
    QCOMPARE(pit.state.CellSize, 84);
    for (const Cube& cube : cubes)
        pit.Settle(cube.X, cube.Y, cube.Layer);

    // No cell has negative indices, and the two values differ, so any write or swap on a miss
    // shows.
    int32_t x = -7;
    int32_t y = -9;
    QCOMPARE(PickColumn(pit.state, px, py, x, y), picked);
    if (picked) {
        QCOMPARE(x, cellX);
        QCOMPARE(y, cellY);
    } else {
        // A miss leaves the caller's cell alone.
        QCOMPARE(x, -7);
        QCOMPARE(y, -9);
    }
}

void TestPicking::emptySquarePicksNothing()
{
    // An area of 24 pixels leaves no room for cells, so the square has no extent and even pixel 0
    // must miss.
    PitFixture pit(5, 10, 24, 24);
    QCOMPARE(pit.state.CellSize, 0);
    int32_t x = 0;
    int32_t y = 0;
    for (int32_t p : {-1, 0, 1, 2})
        QVERIFY(!PickColumn(pit.state, p, p, x, y));
}

QTEST_APPLESS_MAIN(TestPicking)
#include "tst_picking.moc"
