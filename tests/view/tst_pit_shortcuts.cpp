#include "CornerTable.h"
#include "PitPainter.h"
#include "PitShortcuts.h"

#include <QImage>
#include <QPainter>
#include <QPen>
#include <QTest>

#include <cstring>
#include <random>

using namespace zanto;

namespace {

// A pattern of no colour of the game, so that a pixel one path writes and the other leaves
// alone shows.
QImage Patterned(int side, qreal ratio)
{
    QImage image = NewBitmap(side, ratio);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb((x * 37) & 0xff, (y * 91) & 0xff, 0x55));
    return image;
}

bool SameBytes(const QImage& a, const QImage& b)
{
    if (a.size() != b.size() || a.format() != b.format())
        return false;
    const auto rowBytes = static_cast<std::size_t>(a.width()) * 4;
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), rowBytes) != 0)
            return false;
    return true;
}

PitShape Shape(int32_t board, int32_t deep, int32_t cellSize)
{
    return {board, deep, Projection{board, 5, cellSize, board * cellSize}};
}

// Layers filled to different degrees, some nearly full, some sparse.
PitGrid RandomPit(const PitShape& shape, uint32_t seed)
{
    std::mt19937 random(seed);
    PitGrid pit{};
    for (int32_t layer = 0; layer <= shape.Deep; ++layer) {
        const auto empty = random() % 4 == 0 ? 2 : random() % 50; // in percent
        for (int32_t x = 0; x < shape.FieldCount; ++x)
            for (int32_t y = 0; y < shape.FieldCount; ++y)
                pit[layer][x][y] = random() % 100 >= empty ? 1 : 0;
    }
    return pit;
}

void AddRatios()
{
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<bool>("fits");
}

} // namespace

class PitShortcutsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cornerTableGivesTheProjectedCorners_data();
    void cornerTableGivesTheProjectedCorners();
    void filledFaceEqualsThePlainRectangle_data();
    void filledFaceEqualsThePlainRectangle();
    void stampedOutlineEqualsThePlainOutline_data();
    void stampedOutlineEqualsThePlainOutline();
    void stampedFaceEqualsThePlainRectangle_data();
    void stampedFaceEqualsThePlainRectangle();
    void cubesLeftOutAreAllPaintedOver_data();
    void cubesLeftOutAreAllPaintedOver();
    void wallsCopiedAroundTopFacesGiveThePlainStack_data();
    void wallsCopiedAroundTopFacesGiveThePlainStack();
};

void PitShortcutsTest::cornerTableGivesTheProjectedCorners_data()
{
    QTest::addColumn<int>("board");
    QTest::addColumn<int>("deep");
    QTest::addColumn<int>("cellSize");
    QTest::newRow("board 5, cell 84") << 5 << 10 << 84;
    QTest::newRow("board 5, cell 83, halves") << 5 << 10 << 83;
    QTest::newRow("board 5, cell 30, extended precision") << 5 << 10 << 30;
    QTest::newRow("board 5, cell 49, extended precision") << 5 << 10 << 49;
    QTest::newRow("board 11, Deep 20") << 11 << 20 << 198;
    QTest::newRow("board 4, even") << 4 << 8 << 75;
    QTest::newRow("board 19, small") << 19 << 20 << 5;
    QTest::newRow("cell 0") << 9 << 12 << 0;
}

void PitShortcutsTest::cornerTableGivesTheProjectedCorners()
{
    QFETCH(int, board);
    QFETCH(int, deep);
    QFETCH(int, cellSize);
    const PitShape shape = Shape(board, deep, cellSize);
    CornerTable table;
    table.Update(shape);
    for (int32_t layer = 0; layer <= deep; ++layer)
        for (int32_t x = 0; x < board; ++x)
            for (int32_t y = 0; y < board; ++y)
                QVERIFY2(table.Cube(x, y, layer) == ProjectCube(shape, x, y, layer),
                         qPrintable(QStringLiteral("cube %1, %2, %3").arg(x).arg(y).arg(layer)));
    // Another shape replaces the table's values.
    const PitShape other = Shape(board, deep, cellSize + 7);
    table.Update(other);
    QVERIFY(table.Cube(0, 0, deep) == ProjectCube(other, 0, 0, deep));
}

void PitShortcutsTest::filledFaceEqualsThePlainRectangle_data()
{
    AddRatios();
    QTest::addColumn<QRect>("face"); // logical corners: left, top to right, bottom (excluded)
    const struct {
        const char* Name;
        QRect Face;
    } faces[] = {
        {"large", QRect(QPoint(3, 4), QPoint(41, 39))},
        {"two by two", QRect(QPoint(5, 5), QPoint(7, 7))},
        {"three by five", QRect(QPoint(10, 2), QPoint(13, 7))},
        {"one wide", QRect(QPoint(8, 3), QPoint(9, 20))},
        {"one high", QRect(QPoint(8, 3), QPoint(30, 4))},
        {"one pixel", QRect(QPoint(8, 8), QPoint(9, 9))},
        {"at the corner", QRect(QPoint(0, 0), QPoint(12, 12))},
        {"against the far edges", QRect(QPoint(30, 31), QPoint(50, 50))},
        {"beyond the far edges", QRect(QPoint(40, 40), QPoint(51, 52))},
        {"beyond the near edges", QRect(QPoint(-2, -1), QPoint(9, 10))},
    };
    const struct {
        qreal Ratio;
        bool Whole; // a face of at least one pixel at ratio 1, of two at ratio 2
    } ratios[] = {{1.0, true}, {1.5, false}, {2.0, true}, {3.0, false}};
    for (const auto& ratio : ratios)
        for (const auto& face : faces) {
            const int width = face.Face.right() - face.Face.left();
            const int height = face.Face.bottom() - face.Face.top();
            const bool inside = face.Face.left() >= 0 && face.Face.top() >= 0 && face.Face.right() <= 50
                && face.Face.bottom() <= 50;
            const int least = ratio.Ratio == 2.0 ? 2 : 1;
            const bool fits = ratio.Whole && inside && width >= least && height >= least;
            QTest::addRow("ratio %g, %s", ratio.Ratio, face.Name) << ratio.Ratio << fits << face.Face;
        }
}

// The face of a cube, or a floor cell, written straight into the bitmap gives the pixels the
// rectangle drawn with the outline pen and the brush gives, wherever the shortcut says it fits.
void PitShortcutsTest::filledFaceEqualsThePlainRectangle()
{
    QFETCH(qreal, ratio);
    QFETCH(bool, fits);
    QFETCH(QRect, face);
    const Pixel topLeft{face.left(), face.top()};
    const Pixel bottomRight{face.right(), face.bottom()};
    const QColor inside = LayerColor(4);

    QImage shortcut = Patterned(50, ratio);
    const FaceRaster raster = FillableFace(shortcut, topLeft, bottomRight);
    QCOMPARE(raster.Scale != 0, fits);
    if (!fits)
        return;
    FillFaceAtWholePixels(shortcut, raster, topLeft, bottomRight, inside.rgb());

    QImage plain = Patterned(50, ratio);
    {
        QPainter canvas(&plain);
        PrepareCanvas(canvas);
        canvas.setPen(OutlinePen());
        canvas.setBrush(inside);
        DrawRectangle(canvas, topLeft, bottomRight);
    }
    QVERIFY(SameBytes(shortcut, plain));
}

void PitShortcutsTest::stampedOutlineEqualsThePlainOutline_data()
{
    AddRatios();
    for (const qreal ratio : {1.0, 1.5, 2.0, 3.0})
        QTest::addRow("ratio %g", ratio) << ratio << true;
    QTest::newRow("ratio 1.25") << 1.25 << true;
    QTest::newRow("ratio 1.1") << 1.1 << false;
}

// The piece's outline of near faces of several sizes, each at positions of every phase
// against the screen pixels and cut at every edge, stamped one after another onto one
// bitmap: the second and later ones of a size come from what the first one kept.
void PitShortcutsTest::stampedOutlineEqualsThePlainOutline()
{
    QFETCH(qreal, ratio);
    QFETCH(bool, fits);
    QCOMPARE(OutlineStamps::Fit(ratio), fits);
    if (!fits)
        return;
    const QSize sizes[] = {{1, 1}, {1, 6}, {6, 1}, {2, 2}, {3, 4}, {17, 16}};
    const QPoint places[] = {{20, 20}, {21, 20}, {20, 23}, {23, 21}, {-2, 10}, {10, -1}, {56, 30}, {30, 58}, {-3, -3}};
    OutlineStamps stamps;
    for (const QSize& size : sizes) {
        QImage shortcut = Patterned(60, ratio);
        QImage plain = Patterned(60, ratio);
        QPainter canvas(&plain);
        PrepareCanvas(canvas);
        canvas.setPen(PiecePen());
        canvas.setBrush(Qt::NoBrush);
        for (const QPoint& place : places) {
            const Pixel topLeft{place.x(), place.y()};
            const Pixel bottomRight{place.x() + size.width(), place.y() + size.height()};
            stamps.Stamp(shortcut, topLeft, bottomRight);
            DrawRectangle(canvas, topLeft, bottomRight);
        }
        canvas.end();
        QVERIFY2(SameBytes(shortcut, plain), qPrintable(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())));
    }
}

void PitShortcutsTest::stampedFaceEqualsThePlainRectangle_data()
{
    AddRatios();
    for (const qreal ratio : {1.0, 1.5, 2.0, 3.0, 1.25})
        QTest::addRow("ratio %g", ratio) << ratio << true;
    QTest::newRow("ratio 1.1") << 1.1 << false;
}

// Faces and floor cells of many sizes, from a pixel to far more than the small faces the
// stamps are taken from, lines among them, at every phase and against every edge, stamped in
// several colours one after another onto one bitmap; none where a face reaches beyond an edge.
void PitShortcutsTest::stampedFaceEqualsThePlainRectangle()
{
    QFETCH(qreal, ratio);
    QFETCH(bool, fits);
    QCOMPARE(FaceStamps::Fit(Patterned(70, ratio), {20, 20}, {30, 30}), fits);
    if (!fits)
        return;
    const QSize sizes[] = {{1, 1}, {1, 7}, {13, 1}, {2, 2}, {3, 4}, {9, 8}, {10, 11}, {12, 17}, {31, 30}, {47, 23}};
    FaceStamps stamps;
    for (const QSize& size : sizes) {
        const int farX = 70 - size.width();
        const int farY = 70 - size.height();
        const QPoint places[] = {{20, 20}, {21, 20}, {20, 23}, {23, 21}, {0, 10}, {10, 0}, {farX, 30}, {30, farY},
                                 {0, 0}, {farX, farY}, {-2, 10}, {10, -1}, {farX + 1, 30}, {30, farY + 1}};
        QImage shortcut = Patterned(70, ratio);
        QImage plain = Patterned(70, ratio);
        QPainter canvas(&plain);
        PrepareCanvas(canvas);
        canvas.setPen(OutlinePen());
        int i = 0;
        for (const QPoint& place : places) {
            const QColor inside = LayerColor(i++);
            const Pixel topLeft{place.x(), place.y()};
            const Pixel bottomRight{place.x() + size.width(), place.y() + size.height()};
            const bool inside70 = place.x() >= 0 && place.y() >= 0 && place.x() <= farX && place.y() <= farY;
            QCOMPARE(FaceStamps::Fit(shortcut, topLeft, bottomRight), inside70);
            canvas.setBrush(inside);
            DrawRectangle(canvas, topLeft, bottomRight);
            if (inside70) {
                stamps.Stamp(shortcut, topLeft, bottomRight, inside.rgb());
            } else {
                // Painted the plain way on both, as the renderer does.
                QPainter other(&shortcut);
                PrepareCanvas(other);
                other.setPen(OutlinePen());
                other.setBrush(inside);
                DrawRectangle(other, topLeft, bottomRight);
            }
        }
        canvas.end();
        QVERIFY2(SameBytes(shortcut, plain), qPrintable(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())));
    }
}

// The ratios the geometry shortcuts are tried at, and whether they apply there: at 1.1 no move
// of up to four logical pixels is a whole number of screen pixels.
constexpr struct {
    qreal Ratio;
    bool Fits;
} RatiosWithTheirFit[] = {{1.0, true}, {1.5, true}, {2.0, true}, {3.0, true}, {1.25, true}, {1.1, false}};

void PitShortcutsTest::cubesLeftOutAreAllPaintedOver_data()
{
    AddRatios();
    QTest::addColumn<int>("board");
    QTest::addColumn<int>("deep");
    QTest::addColumn<int>("cellSize");
    for (const auto& ratio : RatiosWithTheirFit) {
        QTest::addRow("ratio %g, board 11", ratio.Ratio) << ratio.Ratio << ratio.Fits << 11 << 20 << 27;
        QTest::addRow("ratio %g, board 5", ratio.Ratio) << ratio.Ratio << ratio.Fits << 5 << 12 << 53;
        QTest::addRow("ratio %g, board 19, small cells", ratio.Ratio) << ratio.Ratio << ratio.Fits << 19 << 20 << 6;
        QTest::addRow("ratio %g, board 4", ratio.Ratio) << ratio.Ratio << ratio.Fits << 4 << 9 << 33;
    }
}

// The stack painted the plain way without the cubes the occlusion test leaves out is the
// stack painted with all of them, over random pits of every degree of filling.
void PitShortcutsTest::cubesLeftOutAreAllPaintedOver()
{
    QFETCH(qreal, ratio);
    QFETCH(bool, fits);
    QFETCH(int, board);
    QFETCH(int, deep);
    QFETCH(int, cellSize);
    const PitShape shape = Shape(board, deep, cellSize);
    CornerTable table;
    table.Update(shape);
    int leftOut = 0;
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        const PitGrid pit = RandomPit(shape, seed);
        PitGrid shown = pit;
        for (int32_t layer = 0; layer <= deep; ++layer)
            for (int32_t x = 0; x < board; ++x)
                for (int32_t y = 0; y < board; ++y)
                    if (pit[layer][x][y] != 0 && HiddenBehindNearerFaces(table, pit, x, y, layer, ratio)) {
                        ++leftOut;
                        shown[layer][x][y] = 0;
                    }
        // The side faces a cube shows depend on its neighbours, so the cubes left out are
        // left out of the painting, not of the cells the faces are chosen by.
        QImage plain = PlainWalls(shape, ratio);
        PaintPlainStack(plain, shape, pit);
        QImage without = PlainWalls(shape, ratio);
        {
            QPainter canvas(&without);
            PrepareCanvas(canvas);
            canvas.setPen(OutlinePen());
            for (int32_t layer = deep; layer >= 0; --layer) {
                canvas.setBrush(LayerColor(layer));
                for (int32_t x = 0; x < board; ++x)
                    for (int32_t y = 0; y < board; ++y)
                        if (shown[layer][x][y] != 0)
                            DrawCube(canvas, shape, pit[layer], x, y, layer);
            }
        }
        QVERIFY2(SameBytes(plain, without), qPrintable(QStringLiteral("seed %1").arg(seed)));
    }
    // Where the test applies, the pits must give it something to leave out.
    QCOMPARE(leftOut > 0, fits);
}

void PitShortcutsTest::wallsCopiedAroundTopFacesGiveThePlainStack_data()
{
    AddRatios();
    QTest::addColumn<int>("board");
    QTest::addColumn<int>("cellSize");
    for (const auto& ratio : RatiosWithTheirFit) {
        QTest::addRow("ratio %g, board 11", ratio.Ratio) << ratio.Ratio << ratio.Fits << 11 << 31;
        QTest::addRow("ratio %g, board 6", ratio.Ratio) << ratio.Ratio << ratio.Fits << 6 << 47;
        QTest::addRow("ratio %g, board 19, cells of 1", ratio.Ratio) << ratio.Ratio << ratio.Fits << 19 << 1;
        QTest::addRow("ratio %g, board 3, cells of 2", ratio.Ratio) << ratio.Ratio << ratio.Fits << 3 << 2;
    }
}

// The stack picture built over another picture's pixels, with the walls copied only around
// the near faces of layer 0, is the plain one once the stack is painted the plain way.
void PitShortcutsTest::wallsCopiedAroundTopFacesGiveThePlainStack()
{
    QFETCH(qreal, ratio);
    QFETCH(bool, fits);
    QFETCH(int, board);
    QFETCH(int, cellSize);
    QCOMPARE(TopFacesCoverTheirWalls(ratio), fits);
    if (!fits)
        return;
    const PitShape shape = Shape(board, 14, cellSize);
    CornerTable table;
    table.Update(shape);
    const QImage walls = PlainWalls(shape, ratio);
    for (uint32_t seed = 1; seed <= 4; ++seed) {
        const PitGrid pit = RandomPit(shape, seed);
        QImage stack = Patterned(shape.Lens.BoardSize, ratio);
        CopyWallsAroundTopFaces(stack, walls, table, pit[0]);
        PaintPlainStack(stack, shape, pit);
        QImage plain = walls.copy();
        PaintPlainStack(plain, shape, pit);
        QVERIFY2(SameBytes(stack, plain), qPrintable(QStringLiteral("seed %1").arg(seed)));
    }
}

QTEST_APPLESS_MAIN(PitShortcutsTest)
#include "tst_pit_shortcuts.moc"
