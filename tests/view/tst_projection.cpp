/*
 * Checks the arithmetic that turns a window size and a cube's place in the pit into pixels.
 * ComputeBoardLayout gives the cell size and the board square, PlaceCube gives cube corners in
 * cell units around the pit's axis, and ProjectPoint maps such a point to a pixel. Each stage is
 * fed literal values, not the result of the stage before, so a failure points at one function. A
 * slot ending in _data fills a table, and Qt Test then runs the slot of the same name once per
 * row.
 */
#include "Projection.h"

#include <QTest>

#include <cstdint>
#include <limits>
#include <stdexcept>

using namespace zanto;

// Lets IntRect be stored in a data column and read back by QFETCH. The macro specialises a Qt
// template, so it stands outside any namespace and names the type in full.
Q_DECLARE_METATYPE(zanto::IntRect)

class TestProjection : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void boardSquareFitsTheShorterSide_data();
    void boardSquareFitsTheShorterSide();
    void placedCubeIsCentredOnThePit_data();
    void placedCubeIsCentredOnThePit();
    void pointsProjectOntoKnownPixels_data();
    void pointsProjectOntoKnownPixels();
    void pixelsOutsideTheIntegerRangeAreAnError();
};

void TestProjection::boardSquareFitsTheShorterSide_data()
{
    QTest::addColumn<int32_t>("width");
    QTest::addColumn<int32_t>("height");
    QTest::addColumn<int32_t>("fieldCount");
    QTest::addColumn<int32_t>("cellSize");
    QTest::addColumn<int32_t>("boardSize");
    QTest::addColumn<IntRect>("boardRect");

    // These rows follow cell = (shorter side - 20) / N, board = cell * N and left = (width -
    // board) / 2, in whole numbers. Here (440 - 20) / 3 = 140, the board is 420 and left is (443 -
    // 420) / 2 = 11.
    QTest::newRow("443x440, 3 cells") << 443 << 440 << 3 << 140 << 420 << IntRect{11, 10, 431, 430};
    QTest::newRow("443x440, 5 cells") << 443 << 440 << 5 << 84 << 420 << IntRect{11, 10, 431, 430};
    // 420 does not divide by 9: the cell drops to 46 and the board shrinks to 414, so the square
    // is always a whole number of cells.
    QTest::newRow("443x440, 9 cells") << 443 << 440 << 9 << 46 << 414 << IntRect{14, 13, 428, 427};
    QTest::newRow("443x440, 11 cells") << 443 << 440 << 11 << 38 << 418 << IntRect{12, 11, 430, 429};
    QTest::newRow("portrait") << 440 << 443 << 5 << 84 << 420 << IntRect{10, 11, 430, 431};
    // The smallest side that still gives a cell: (25 - 20) / 5 = 1. The top is (40 - 5) / 2 = 17;
    // halving 40 and 5 separately would give 18.
    QTest::newRow("one pixel per cell") << 25 << 40 << 5 << 1 << 5 << IntRect{10, 17, 15, 22};
    // Shorter sides from 21 - N to 19 + N leave no whole pixel per cell.
    QTest::newRow("19 + N") << 24 << 40 << 5 << 0 << 0 << IntRect{12, 20, 12, 20};
    QTest::newRow("21 - N") << 16 << 40 << 5 << 0 << 0 << IntRect{8, 20, 8, 20};
    // Smaller still, the cell size would be negative: the square stays empty instead.
    QTest::newRow("20 - N") << 15 << 40 << 5 << 0 << 0 << IntRect{7, 20, 7, 20};
    QTest::newRow("no area at all") << 0 << 0 << 11 << 0 << 0 << IntRect{0, 0, 0, 0};
}

void TestProjection::boardSquareFitsTheShorterSide()
{
    QFETCH(int32_t, width);
    QFETCH(int32_t, height);
    QFETCH(int32_t, fieldCount);
    QFETCH(int32_t, cellSize);
    QFETCH(int32_t, boardSize);
    QFETCH(IntRect, boardRect);

    const BoardLayout layout = ComputeBoardLayout(width, height, fieldCount);
    QCOMPARE(layout.CellSize, cellSize);
    QCOMPARE(layout.BoardSize, boardSize);
    // Compared side by side so that a failure names the side that is wrong.
    QCOMPARE(layout.BoardRect.Left, boardRect.Left);
    QCOMPARE(layout.BoardRect.Top, boardRect.Top);
    QCOMPARE(layout.BoardRect.Right, boardRect.Right);
    QCOMPARE(layout.BoardRect.Bottom, boardRect.Bottom);
}

void TestProjection::placedCubeIsCentredOnThePit_data()
{
    QTest::addColumn<int32_t>("fieldCount");
    QTest::addColumn<int32_t>("x");
    QTest::addColumn<int32_t>("y");
    QTest::addColumn<int32_t>("layer");
    QTest::addColumn<int>("corner");
    QTest::addColumn<double>("cornerX");
    QTest::addColumn<double>("cornerY");
    QTest::addColumn<double>("cornerZ");

    // A low corner lies at cell - N / 2 with a true half, here 0 - 2.5, and a high corner one
    // further. The near face has Z = layer and the far face layer + 1. The corner column is an
    // index into CubeCorners, so these rows also pin the corner order.
    QTest::newRow("odd board, top-left cell, near low corner") << 5 << 0 << 0 << 0 << 4 << -2.5 << -2.5 << 0.0;
    QTest::newRow("odd board, top-left cell, near high-Y corner") << 5 << 0 << 0 << 0 << 0 << -2.5 << -1.5 << 0.0;
    QTest::newRow("odd board, middle cell, far high corner") << 5 << 2 << 2 << 7 << 2 << 0.5 << 0.5 << 8.0;
    // With an even N the axis runs between cells: cell 3 of 4 spans 1 to 2, and cell 1 spans -1 to
    // 0.
    QTest::newRow("even board, far low-Y corner") << 4 << 3 << 1 << 7 << 6 << 2.0 << -1.0 << 8.0;
    QTest::newRow("even board, far low corner") << 4 << 1 << 2 << 3 << 7 << -1.0 << 0.0 << 4.0;
    QTest::newRow("largest board, bottom layer") << 19 << 18 << 18 << 20 << 1 << 9.5 << 9.5 << 20.0;
}

void TestProjection::placedCubeIsCentredOnThePit()
{
    QFETCH(int32_t, fieldCount);
    QFETCH(int32_t, x);
    QFETCH(int32_t, y);
    QFETCH(int32_t, layer);
    QFETCH(int, corner);
    QFETCH(double, cornerX);
    QFETCH(double, cornerY);
    QFETCH(double, cornerZ);

    CubeCorners corners;
    PlaceCube(corners, fieldCount, x, y, layer);
    const PitPoint& point = corners.at(static_cast<std::size_t>(corner));
    // Whole numbers and halves: exact in either precision.
    QCOMPARE(static_cast<double>(point.X), cornerX);
    QCOMPARE(static_cast<double>(point.Y), cornerY);
    QCOMPARE(static_cast<double>(point.Z), cornerZ);
}

void TestProjection::pointsProjectOntoKnownPixels_data()
{
    QTest::addColumn<double>("pointX");
    QTest::addColumn<double>("pointY");
    QTest::addColumn<double>("pointZ");
    QTest::addColumn<int32_t>("cellSize");
    QTest::addColumn<int32_t>("boardSize");
    QTest::addColumn<int32_t>("pixelX");
    QTest::addColumn<int32_t>("pixelY");
    QTest::addColumn<bool>("needsExtendedPrecision");

    // FieldCount 5 throughout; EyeDistance 5.
    QTest::newRow("left edge at the top") << -2.5 << 2.5 << 0.0 << 84 << 420 << 0 << 420 << false;
    // A pixel is BoardSize / 2 plus the rounded value of coordinate * CellSize * 5 / (5 + Z). Here
    // -2.5 * 84 * 5 / 6 = -175, and 210 - 175 = 35. Y uses the same sign as X, so 2.5 lands at
    // 385.
    QTest::newRow("left edge one layer down") << -2.5 << 2.5 << 1.0 << 84 << 420 << 35 << 385 << false;
    // 2.5 * 84 * 5 / 16 = 65.625 rounds to 66, giving 210 - 66 = 144 and 210 + 66 = 276.
    QTest::newRow("left edge on the floor of Deep 10") << -2.5 << 2.5 << 11.0 << 84 << 420 << 144 << 276 << false;
    QTest::newRow("right edge at the top") << 2.5 << -2.5 << 0.0 << 84 << 420 << 420 << 0 << false;
    QTest::newRow("right edge one layer down") << 2.5 << -2.5 << 1.0 << 84 << 420 << 385 << 35 << false;
    QTest::newRow("right edge on the floor of Deep 10") << 2.5 << -2.5 << 11.0 << 84 << 420 << 276 << 144 << false;
    QTest::newRow("centre line") << 0.0 << 0.0 << 7.0 << 84 << 420 << 210 << 210 << false;
    // -207.5 and +207.5 are halves with even neighbours -208 and 208.
    QTest::newRow("halves of CellSize 83") << -2.5 << 2.5 << 0.0 << 83 << 415 << -1 << 415 << false;
    // 2.5 and -2.5 go down in magnitude to the even 2, where rounding half away from zero gives 3.
    QTest::newRow("halves going to the lower even") << 2.5 << -2.5 << 0.0 << 1 << 5 << 4 << 0 << false;
    // The quotient rounded to extended precision tips the product to one side of the half.
    QTest::newRow("CellSize 30, product just below the half") << 2.5 << 2.5 << 1.0 << 30 << 150 << 137 << 137 << true;
    // An exact 52.5 would round to the even 52 and give 174 and 70. The expected 175 and 69 lie 53
    // either side of 122, the whole half of 245.
    QTest::newRow("CellSize 49, product just above the half") << 1.5 << -1.5 << 2.0 << 49 << 245 << 175 << 69 << true;
}

void TestProjection::pointsProjectOntoKnownPixels()
{
    QFETCH(double, pointX);
    QFETCH(double, pointY);
    QFETCH(double, pointZ);
    QFETCH(int32_t, cellSize);
    QFETCH(int32_t, boardSize);
    QFETCH(int32_t, pixelX);
    QFETCH(int32_t, pixelY);
    QFETCH(bool, needsExtendedPrecision);

    // 64 digits is the mantissa length of the 80-bit format. With another length the quotient may
    // round the other way, so only the rows marked for it are skipped.
    if (needsExtendedPrecision && std::numeric_limits<Real>::digits != 64)
        QSKIP("long double is not the 80-bit format here; this half-way case depends on it");

    const Projection projection{5, 5, cellSize, boardSize};
    const Pixel pixel = ProjectPoint({pointX, pointY, pointZ}, projection);
    QCOMPARE(pixel.X, pixelX);
    QCOMPARE(pixel.Y, pixelY);
}

void TestProjection::pixelsOutsideTheIntegerRangeAreAnError()
{
    // 2.5 times the largest int32_t is about 5.4 billion, which no int32_t pixel can hold. Depth 0
    // leaves the scale undiminished.
    const Projection huge{5, 5, std::numeric_limits<int32_t>::max(), 0};
    QVERIFY_THROWS_EXCEPTION(std::overflow_error, ProjectPoint({2.5L, 0, 0}, huge));

    // A point in the eye's own plane has no picture.
    const Projection normal{5, 5, 84, 420};
    // At Z = -5 the divisor 5 + Z is zero, so a nonzero coordinate gives an infinity.
    QVERIFY_THROWS_EXCEPTION(std::overflow_error, ProjectPoint({1, 1, -5}, normal));
    // On the axis the same division gives a NaN instead. It fails every ordered comparison, so a
    // range check written as "too small or too large" would let it through; hence a case of its
    // own.
    QVERIFY_THROWS_EXCEPTION(std::overflow_error, ProjectPoint({0, 0, -5}, normal));
}

// The tests need no application object or event loop.
QTEST_APPLESS_MAIN(TestProjection)
#include "tst_projection.moc"
