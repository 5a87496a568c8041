#include "PitFixture.h"
#include "PitRenderer.h"

#include <QColor>
#include <QImage>
#include <QRect>
#include <QSet>
#include <QTest>

#include <stdexcept>
#include <vector>

using namespace zanto;
using zanto::test::Colors;
using zanto::test::PitFixture;

namespace {

// As the image reads them back: 0xAARRGGBB.
constexpr QRgb White = 0xffffffff;
constexpr QRgb Aqua = 0xff00ffff;
constexpr QRgb Black = 0xff000000;
constexpr QRgb Red = 0xffff0000;
constexpr QRgb Blue = 0xff0000ff;
constexpr QRgb Fuchsia = 0xffff00ff;
constexpr QRgb Lime = 0xff00ff00;
constexpr QRgb Navy = 0xff000080;

struct Cube {
    int32_t X;
    int32_t Y;
    int32_t Layer;
};

// The rectangle rule: outline on the columns x1 and x2 - 1 and the rows y1 and y2 - 1,
// inside filled.
void PaintRectangle(QImage& image, QRect outer, QRgb fill)
{
    for (int y = outer.top(); y <= outer.bottom(); ++y)
        for (int x = outer.left(); x <= outer.right(); ++x) {
            const bool edge = x == outer.left() || x == outer.right() || y == outer.top()
                || y == outer.bottom();
            image.setPixel(x, y, edge ? Black : fill);
        }
}

// Columns x1 .. x2 - 1 and rows y1 .. y2 - 1.
QRect Covering(int x1, int y1, int x2, int y2)
{
    return QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1));
}

bool AllPixels(const QImage& image, QRect area, QRgb color)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixel(x, y) != color)
                return false;
    return true;
}

bool SamePixels(const QImage& a, const QImage& b, QRect area)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return false;
    return true;
}

} // namespace

Q_DECLARE_METATYPE(Cube)
Q_DECLARE_METATYPE(std::vector<Cube>)

class TestPitRenderer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void layoutSetsTheSquareAndInvalidatesBothCaches();
    void layoutIsLeftAloneWhileQuitting();
    void tooSmallAnAreaGivesAnEmptyPicture();
    void layerColorsRepeatEveryNineLayers_data();
    void layerColorsRepeatEveryNineLayers();
    void emptyPitIsWhiteAquaAndBlack();
    void floorGridLinesAreTwoPixelsInsideAndOneOutside();
    void wallsShowEachLayerAsABand();
    void middleCubeShowsOnlyItsNearFace_data();
    void middleCubeShowsOnlyItsNearFace();
    void nearerLayersArePaintedOverDeeperOnes();
    void faceOnTheCentreLineIsNotDrawn();
    void neighboursHideTheFacesBetweenThem_data();
    void neighboursHideTheFacesBetweenThem();
    void sideFaceTowardTheCentreShowsOverALowerNeighbour_data();
    void sideFaceTowardTheCentreShowsOverALowerNeighbour();
    void faceTowardTheWallNeverShows_data();
    void faceTowardTheWallNeverShows();
    void pieceOutlineIsRedOverEverything();
    void pieceMoveRedrawsFromTheCaches();
    void landingRebuildsTheStackOnly();
    void layoutRebuildsWallsAndStack();
    void everyRedrawReachesTheScreenAtTheSquaresCorner();
};

void TestPitRenderer::layoutSetsTheSquareAndInvalidatesBothCaches()
{
    PitFixture pit(9, 10);
    QCOMPARE(pit.state.CellSize, 46);
    QCOMPARE(pit.state.BoardSize, 414);
    QCOMPARE(pit.state.BoardRect, (IntRect{14, 13, 428, 427}));
    QCOMPARE(pit.renderer.FrameBitmap().size(), QSize(414, 414));

    pit.renderer.RedrawPit();
    QVERIFY(pit.state.WallsValid);
    QVERIFY(pit.state.StackValid);

    pit.renderer.Panel2Resize(600, 500);
    QCOMPARE(pit.state.CellSize, 53);
    QCOMPARE(pit.state.BoardSize, 477);
    QCOMPARE(pit.state.BoardRect, (IntRect{61, 11, 538, 488}));
    QCOMPARE(pit.renderer.FrameBitmap().size(), QSize(477, 477));
    QVERIFY(!pit.state.WallsValid);
    QVERIFY(!pit.state.StackValid);
}

void TestPitRenderer::layoutIsLeftAloneWhileQuitting()
{
    PitFixture pit(5, 10);
    pit.renderer.RedrawPit();
    const GameState before = pit.state;

    pit.renderer.Panel2Resize(200, 300, true);
    QCOMPARE(pit.state.CellSize, before.CellSize);
    QCOMPARE(pit.state.BoardSize, before.BoardSize);
    QCOMPARE(pit.state.BoardRect, before.BoardRect);
    QVERIFY(pit.state.WallsValid);
    QVERIFY(pit.state.StackValid);
    QCOMPARE(pit.renderer.FrameBitmap().size(), QSize(420, 420));
}

void TestPitRenderer::tooSmallAnAreaGivesAnEmptyPicture()
{
    // 10 pixels would make the cell size negative.
    for (int32_t side : {24, 16, 10, 0}) {
        PitFixture pit(5, 10, side, side);
        QCOMPARE(pit.state.CellSize, 0);
        QCOMPARE(pit.state.BoardSize, 0);
        pit.Settle(2, 2, 3);
        pit.state.PieceOverlay[0][0] = 1;
        pit.renderer.RedrawPit();
        QCOMPARE(pit.target.frames.size(), 1u);
        QVERIFY(pit.target.frames[0].size().isEmpty());
        QVERIFY(pit.renderer.WallsBitmap().size().isEmpty());
        QVERIFY(pit.renderer.StackBitmap().size().isEmpty());
        QVERIFY(pit.state.WallsValid);
        QVERIFY(pit.state.StackValid);
    }
}

void TestPitRenderer::layerColorsRepeatEveryNineLayers_data()
{
    QTest::addColumn<int32_t>("layer");
    QTest::addColumn<QRgb>("color");

    QTest::newRow("0 blue") << 0 << Blue;
    QTest::newRow("1 fuchsia") << 1 << Fuchsia;
    QTest::newRow("2 green") << 2 << qRgb(0, 128, 0);
    QTest::newRow("3 lime") << 3 << Lime;
    QTest::newRow("4 maroon") << 4 << qRgb(128, 0, 0);
    QTest::newRow("5 navy") << 5 << Navy;
    QTest::newRow("6 olive") << 6 << qRgb(128, 128, 0);
    QTest::newRow("7 purple") << 7 << qRgb(128, 0, 128);
    QTest::newRow("8 teal") << 8 << qRgb(0, 128, 128);
    QTest::newRow("9 blue again") << 9 << Blue;
    QTest::newRow("20 green") << 20 << qRgb(0, 128, 0);
}

void TestPitRenderer::layerColorsRepeatEveryNineLayers()
{
    QFETCH(int32_t, layer);
    QFETCH(QRgb, color);
    QCOMPARE(LayerColor(layer).rgb(), color);
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, LayerColor(-1));
}

void TestPitRenderer::emptyPitIsWhiteAquaAndBlack()
{
    for (int32_t fieldCount : {3, 4, 5, 11}) {
        PitFixture pit(fieldCount, 10);
        pit.renderer.RedrawPit();
        const QImage& frame = pit.renderer.FrameBitmap();
        QCOMPARE(Colors(frame), (QSet<QRgb>{White, Aqua, Black}));
        QCOMPARE(frame, pit.renderer.WallsBitmap());
        QCOMPARE(pit.renderer.StackBitmap(), pit.renderer.WallsBitmap());
        // The middle of the square is floor.
        QCOMPARE(frame.pixel(pit.state.BoardSize / 2 + 2, pit.state.BoardSize / 2 + 2), White);
    }
}

void TestPitRenderer::floorGridLinesAreTwoPixelsInsideAndOneOutside()
{
    // FieldCount 5, CellSize 84, Deep 10: floor cells bounded at 144, 171, 197, 223, 249, 276.
    PitFixture pit(5, 10);
    pit.renderer.RedrawPit();
    const QImage& walls = pit.renderer.WallsBitmap();

    const QSet<int> lines{144, 170, 171, 196, 197, 222, 223, 248, 249, 275};
    for (int along = 144; along <= 275; ++along) {
        const QRgb expected = lines.contains(along) ? Black : White;
        QCOMPARE(walls.pixel(along, 157), expected); // across floor row 0
        QCOMPARE(walls.pixel(157, along), expected); // down floor column 0
        QCOMPARE(walls.pixel(along, 260), expected); // across floor row 4
    }
    // Outside the floor's own one-pixel border lies the bottom layer's wall.
    QCOMPARE(walls.pixel(143, 157), Aqua);
    QCOMPARE(walls.pixel(157, 143), Aqua);
}

void TestPitRenderer::wallsShowEachLayerAsABand()
{
    // Down the middle of the top wall: the edges of layers 0, 1 and 10 at rows 0, 35 and 140,
    // the floor from 144.
    PitFixture pit(5, 10);
    pit.renderer.RedrawPit();
    const QImage& walls = pit.renderer.WallsBitmap();
    const QSet<int> edges{0, 35, 140, 144};
    for (int row : {0, 1, 20, 34, 35, 36, 139, 140, 141, 143, 144})
        QCOMPARE(walls.pixel(210, row), edges.contains(row) ? Black : Aqua);
    QCOMPARE(walls.pixel(210, 145), White);

    // The same bands on the other walls. The outline of the bottom and right edges lies on
    // pixel 420, just outside the square.
    QCOMPARE(walls.pixel(0, 210), Black);
    QCOMPARE(walls.pixel(1, 210), Aqua);
    QCOMPARE(walls.pixel(35, 210), Black);
    for (const QPoint& point : {QPoint(210, 419), QPoint(419, 210), QPoint(210, 386), QPoint(386, 210)})
        QCOMPARE(walls.pixel(point), Aqua);
    QCOMPARE(walls.pixel(210, 385), Black);
    QCOMPARE(walls.pixel(385, 210), Black);
}

void TestPitRenderer::middleCubeShowsOnlyItsNearFace_data()
{
    QTest::addColumn<int32_t>("layer");
    QTest::addColumn<QRect>("nearFace");
    QTest::addColumn<QRgb>("color");

    // FieldCount 5, CellSize 84, Deep 10: the middle cell spans X -0.5 .. 0.5.
    QTest::newRow("top layer, blue") << 0 << Covering(168, 168, 252, 252) << Blue;
    QTest::newRow("layer 5, navy") << 5 << Covering(189, 189, 231, 231) << Navy;
    QTest::newRow("layer 9, blue again") << 9 << Covering(195, 195, 225, 225) << Blue;
    QTest::newRow("bottom layer, fuchsia") << 10 << Covering(196, 196, 224, 224) << Fuchsia;
}

void TestPitRenderer::middleCubeShowsOnlyItsNearFace()
{
    QFETCH(int32_t, layer);
    QFETCH(QRect, nearFace);
    QFETCH(QRgb, color);

    PitFixture pit(5, 10);
    pit.Settle(2, 2, layer);
    pit.renderer.RedrawPit();

    // The whole picture is the empty pit with that one rectangle on it: no side face leaves
    // so much as a pixel.
    QImage expected = pit.renderer.WallsBitmap().copy();
    PaintRectangle(expected, nearFace, color);
    QCOMPARE(pit.renderer.StackBitmap(), expected);
}

void TestPitRenderer::nearerLayersArePaintedOverDeeperOnes()
{
    // In the middle column a cube in layer 0 covers the whole picture of one in layer 5.
    PitFixture pit(5, 10);
    pit.Settle(2, 2, 5);
    pit.Settle(2, 2, 0);
    pit.renderer.RedrawPit();

    QImage expected = pit.renderer.WallsBitmap().copy();
    PaintRectangle(expected, Covering(168, 168, 252, 252), Blue);
    QCOMPARE(pit.renderer.StackBitmap(), expected);
}

void TestPitRenderer::faceOnTheCentreLineIsNotDrawn()
{
    // FieldCount 4, CellSize 105: the piece in layer 0 of (1, 1) covers 105 .. 209 and its
    // high-X and high-Y faces lie on the centre line 210. Drawn, the 3-pixel pen would reach
    // column and row 211.
    PitFixture pit(4, 10);
    QCOMPARE(pit.state.CellSize, 105);
    pit.state.PieceOverlay[1][1] = 1;
    pit.renderer.RedrawPit();
    const QImage& frame = pit.renderer.FrameBitmap();
    const QImage& stack = pit.renderer.StackBitmap();

    QCOMPARE(frame.pixel(210, 150), Red);
    QCOMPARE(frame.pixel(150, 210), Red);
    QVERIFY(SamePixels(frame, stack, QRect(QPoint(211, 0), QPoint(419, 419))));
    QVERIFY(SamePixels(frame, stack, QRect(QPoint(0, 211), QPoint(419, 419))));
}

void TestPitRenderer::neighboursHideTheFacesBetweenThem_data()
{
    QTest::addColumn<std::vector<Cube>>("cubes");
    QTest::addColumn<QRect>("inside");

    // Layer 3 (lime). Right of the centre the outer cube is painted after the inner one, so
    // its face toward the centre would land on the inner cube's near face.
    QTest::newRow("side by side in x") << std::vector<Cube>{{3, 2, 3}, {4, 2, 3}}
                                       << Covering(237, 185, 288, 235);
    QTest::newRow("one below the other in y") << std::vector<Cube>{{2, 3, 3}, {2, 4, 3}}
                                              << Covering(185, 237, 235, 288);
}

void TestPitRenderer::neighboursHideTheFacesBetweenThem()
{
    QFETCH(std::vector<Cube>, cubes);
    QFETCH(QRect, inside);

    PitFixture pit(5, 10);
    for (const Cube& cube : cubes)
        pit.Settle(cube.X, cube.Y, cube.Layer);
    pit.renderer.RedrawPit();
    QVERIFY(AllPixels(pit.renderer.StackBitmap(), inside, Lime));
}

void TestPitRenderer::sideFaceTowardTheCentreShowsOverALowerNeighbour_data()
{
    QTest::addColumn<std::vector<Cube>>("cubes");
    QTest::addColumn<QPoint>("onFace");

    // The face of (4, 2) in layer 3 toward the centre spans x 280 .. 289, over the aqua band
    // of the right wall's layer 9. Only the cube's own layer decides whether it shows.
    QTest::newRow("alone, in x") << std::vector<Cube>{{4, 2, 3}} << QPoint(283, 210);
    QTest::newRow("neighbour's cell filled one layer down, in x")
        << std::vector<Cube>{{4, 2, 3}, {3, 2, 4}} << QPoint(283, 210);
    QTest::newRow("alone, in y") << std::vector<Cube>{{2, 4, 3}} << QPoint(210, 283);
    QTest::newRow("neighbour's cell filled one layer down, in y")
        << std::vector<Cube>{{2, 4, 3}, {2, 3, 4}} << QPoint(210, 283);
}

void TestPitRenderer::sideFaceTowardTheCentreShowsOverALowerNeighbour()
{
    QFETCH(std::vector<Cube>, cubes);
    QFETCH(QPoint, onFace);

    PitFixture pit(5, 10);
    for (const Cube& cube : cubes)
        pit.Settle(cube.X, cube.Y, cube.Layer);
    pit.renderer.RedrawPit();
    QCOMPARE(pit.renderer.WallsBitmap().pixel(onFace), Aqua);
    QCOMPARE(pit.renderer.StackBitmap().pixel(onFace), Lime);
}

void TestPitRenderer::faceTowardTheWallNeverShows_data()
{
    QTest::addColumn<Cube>("cube");
    QTest::addColumn<QRect>("beyond");
    QTest::addColumn<QPoint>("outline");

    // Layer 3: a cube at the right wall covers columns 289 .. 340 with its near face; from
    // there to the wall the empty pit must stay as it was.
    QTest::newRow("right wall") << Cube{4, 2, 3} << QRect(QPoint(341, 0), QPoint(419, 419))
                                << QPoint(340, 210);
    QTest::newRow("bottom wall") << Cube{2, 4, 3} << QRect(QPoint(0, 341), QPoint(419, 419))
                                 << QPoint(210, 340);
    QTest::newRow("left wall") << Cube{0, 2, 3} << QRect(QPoint(0, 0), QPoint(78, 419))
                               << QPoint(79, 210);
    QTest::newRow("top wall") << Cube{2, 0, 3} << QRect(QPoint(0, 0), QPoint(419, 78))
                              << QPoint(210, 79);
}

void TestPitRenderer::faceTowardTheWallNeverShows()
{
    QFETCH(Cube, cube);
    QFETCH(QRect, beyond);
    QFETCH(QPoint, outline);

    PitFixture pit(5, 10);
    pit.Settle(cube.X, cube.Y, cube.Layer);
    pit.renderer.RedrawPit();
    QVERIFY(SamePixels(pit.renderer.StackBitmap(), pit.renderer.WallsBitmap(), beyond));
    // The cube's near face ends right beside that strip.
    QCOMPARE(pit.renderer.StackBitmap().pixel(outline), Black);
    const QPoint inward = outline + (QPoint(210, 210) - outline) / 10;
    QCOMPARE(pit.renderer.StackBitmap().pixel(inward), Lime);
}

void TestPitRenderer::pieceOutlineIsRedOverEverything()
{
    // A settled cube in layer 0 of (1, 1) covers 84 .. 167 and stands nearer to the eye than
    // the piece in layer 5 of (0, 0), whose near face spans 105 .. 146.
    PitFixture pit(5, 10);
    pit.Settle(1, 1, 0);
    pit.state.PieceOverlay[0][0] = 1;
    pit.state.PieceLayer = 5;
    pit.renderer.RedrawPit();
    const QImage& stack = pit.renderer.StackBitmap();
    const QImage& frame = pit.renderer.FrameBitmap();

    QCOMPARE(stack.pixel(105, 125), Blue);
    // A 3-pixel line centred on the outline column.
    QCOMPARE(frame.pixel(103, 125), Blue);
    QCOMPARE(frame.pixel(104, 125), Red);
    QCOMPARE(frame.pixel(105, 125), Red);
    QCOMPARE(frame.pixel(106, 125), Red);
    QCOMPARE(frame.pixel(107, 125), Blue);
    QCOMPARE(frame.pixel(125, 105), Red);
    QCOMPARE(frame.pixel(146, 125), Red);
    QCOMPARE(frame.pixel(125, 146), Red);
    // Hollow: the stack shows through the piece.
    QCOMPARE(frame.pixel(125, 125), Blue);

    // Nothing but the red outline is added.
    int redPixels = 0;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            if (frame.pixel(x, y) != stack.pixel(x, y)) {
                QCOMPARE(frame.pixel(x, y), Red);
                ++redPixels;
            }
    QVERIFY(redPixels > 4 * 3 * 30);
}

void TestPitRenderer::pieceMoveRedrawsFromTheCaches()
{
    PitFixture pit(5, 10);
    pit.renderer.RedrawPit();
    QCOMPARE(pit.renderer.WallsRebuilds(), 1);
    QCOMPARE(pit.renderer.StackRebuilds(), 1);
    const QImage stackBefore = pit.renderer.StackBitmap();

    // A cube settled without the landing's invalidation stays out of the picture: proof that
    // the stack picture was not repainted.
    pit.Settle(2, 2, 0);
    pit.state.PieceOverlay[1][1] = 1;
    pit.renderer.RedrawPit();
    QCOMPARE(pit.renderer.WallsRebuilds(), 1);
    QCOMPARE(pit.renderer.StackRebuilds(), 1);
    QCOMPARE(pit.renderer.StackBitmap(), stackBefore);
    QVERIFY(pit.renderer.FrameBitmap() != stackBefore);
    QVERIFY(!Colors(pit.renderer.FrameBitmap()).contains(Blue));
    QVERIFY(Colors(pit.renderer.FrameBitmap()).contains(Red));
}

void TestPitRenderer::landingRebuildsTheStackOnly()
{
    PitFixture pit(5, 10);
    pit.renderer.RedrawPit();
    const QImage walls = pit.renderer.WallsBitmap();

    pit.Settle(2, 2, 0);
    pit.state.StackValid = false;
    pit.renderer.RedrawPit();
    QCOMPARE(pit.renderer.WallsRebuilds(), 1);
    QCOMPARE(pit.renderer.StackRebuilds(), 2);
    QCOMPARE(pit.renderer.WallsBitmap(), walls);
    QCOMPARE(pit.renderer.StackBitmap().pixel(210, 210), Blue);
    QCOMPARE(pit.renderer.FrameBitmap().pixel(210, 210), Blue);
}

void TestPitRenderer::layoutRebuildsWallsAndStack()
{
    PitFixture pit(5, 10);
    pit.renderer.RedrawPit();
    pit.renderer.RedrawPit();
    QCOMPARE(pit.renderer.WallsRebuilds(), 1);
    QCOMPARE(pit.renderer.StackRebuilds(), 1);

    // A deeper pit at the same size: the walls must show the new layers.
    pit.state.Deep = 12;
    pit.renderer.Panel2Resize(443, 440);
    pit.renderer.RedrawPit();
    QCOMPARE(pit.renderer.WallsRebuilds(), 2);
    QCOMPARE(pit.renderer.StackRebuilds(), 2);
    // The floor moved deeper, from row 144 to 152, and layers 11 and 12 took its place.
    QCOMPARE(pit.renderer.WallsBitmap().pixel(210, 150), Aqua);
    QCOMPARE(pit.renderer.WallsBitmap().pixel(210, 152), Black);
    QCOMPARE(pit.renderer.WallsBitmap().pixel(210, 153), White);

    pit.renderer.Panel2Resize(300, 300);
    pit.renderer.RedrawPit();
    QCOMPARE(pit.renderer.WallsRebuilds(), 3);
    QCOMPARE(pit.renderer.StackRebuilds(), 3);
    QCOMPARE(pit.renderer.WallsBitmap().size(), QSize(280, 280));
    QCOMPARE(pit.renderer.StackBitmap().size(), QSize(280, 280));
    QCOMPARE(pit.renderer.FrameBitmap().size(), QSize(280, 280));
}

void TestPitRenderer::everyRedrawReachesTheScreenAtTheSquaresCorner()
{
    // A hard drop redraws once per layer within one call; each of those frames must reach the
    // screen as it was, not as the next one overwrote it.
    PitFixture pit(5, 10);
    pit.state.PieceOverlay[2][2] = 1;
    pit.state.PieceOverlay[3][2] = 1;
    for (int32_t layer = 0; layer <= pit.state.Deep; ++layer) {
        pit.state.PieceLayer = layer;
        pit.renderer.RedrawPit();
    }
    QCOMPARE(pit.target.frames.size(), 11u);
    for (std::size_t i = 0; i < pit.target.frames.size(); ++i) {
        QCOMPARE(pit.target.positions[i], QPoint(11, 10));
        QCOMPARE(pit.target.frames[i].size(), QSize(420, 420));
        if (i > 0)
            QVERIFY(pit.target.frames[i] != pit.target.frames[i - 1]);
    }
    QCOMPARE(pit.target.frames.back(), pit.renderer.FrameBitmap());
    // The first frame has the piece at the top: the left edge of its near face at X -0.5.
    QCOMPARE(pit.target.frames.front().pixel(168, 210), Red);
    QCOMPARE(pit.target.frames.back().pixel(168, 210), White);
}

QTEST_APPLESS_MAIN(TestPitRenderer)
#include "tst_pitrenderer.moc"
