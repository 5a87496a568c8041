#include "PitFixture.h"
#include "PitPainter.h"
#include "WallFill.h"

#include <QPainter>
#include <QTest>

#include <stdexcept>

using namespace zanto;
using namespace zanto::test;

namespace {

void Sizes()
{
    QTest::addColumn<int>("fieldCount");
    QTest::addColumn<int>("deep");
    QTest::addColumn<int>("side");
    QTest::addColumn<qreal>("ratio");
    const struct {
        int FieldCount, Deep, Side;
    } boards[] = {{5, 10, 440}, {11, 20, 1452}, {8, 12, 300}, {3, 3, 61}, {9, 15, 203}, {4, 30, 500}};
    for (const auto& board : boards)
        for (const qreal ratio : {1.0, 1.5, 2.0})
            QTest::addRow("%d x %d, %d px at %g", board.FieldCount, board.Deep, board.Side, ratio)
                << board.FieldCount << board.Deep << board.Side << ratio;
}

struct Board {
    int FieldCount, Deep, Side;
    qreal Ratio;
};

Board FetchedBoard()
{
    QFETCH(int, fieldCount);
    QFETCH(int, deep);
    QFETCH(int, side);
    QFETCH(qreal, ratio);
    return {fieldCount, deep, side, ratio};
}

} // namespace

class WallFillTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fillerDiffersFromQtOnlyOnSlantedEdges_data() { Sizes(); }

    // The whole walls, floor included, painted once with the filler and once with Qt's
    // polygons: the same picture but for pixels along slanted edges.
    void fillerDiffersFromQtOnlyOnSlantedEdges()
    {
        const Board board = FetchedBoard();
        const qreal ratio = board.Ratio;
        PitFixture pit(board.FieldCount, board.Deep, board.Side, board.Side);
        const PitShape shape = PitShape::Of(pit.state);
        const QImage filled = FilledWalls(shape, ratio);
        const QImage byQt = PlainWalls(shape, ratio);
        int differing = 0;
        const std::vector<WallPiece> pieces = AllWallPieces(shape);
        QCOMPARE(UnexplainedDifference(filled, byQt, pieces, differing), QString());
        // Few pixels differ at all: a filler that painted its pieces elsewhere would show.
        QVERIFY2(differing * 20 < filled.width() * filled.height(), qPrintable(QString::number(differing)));
    }

    void threadsPaintWhatOneThreadPaints_data() { Sizes(); }

    // The walls with the pieces shared out in bands of rows among threads, Qt's pieces in
    // between, against the pieces painted one after the other on one thread, every row of each
    // worked out from its edges: the same picture to the pixel, however many bands, also more
    // bands than rows, the rows that take fixed spans included.
    void threadsPaintWhatOneThreadPaints()
    {
        const Board board = FetchedBoard();
        const qreal ratio = board.Ratio;
        PitFixture pit(board.FieldCount, board.Deep, board.Side, board.Side);
        const PitShape shape = PitShape::Of(pit.state);
        const std::vector<WallPiece> pieces = AllWallPieces(shape);
        const auto walls = [&](int threads) {
            QImage bitmap = NewBitmap(board.Side, ratio);
            bitmap.fill(BackgroundColor());
            QPainter canvas(&bitmap);
            PrepareCanvas(canvas);
            canvas.setPen(OutlinePen());
            canvas.setBrush(WallColor());
            if (threads == 0) {
                for (const WallPiece& piece : pieces)
                    if (!FillWallPiece(bitmap, piece, WallColor().rgb()))
                        canvas.drawPolygon(piece.data(), static_cast<int>(piece.size()));
            } else {
                FillWallPieces(canvas, bitmap, pieces, threads);
            }
            canvas.end();
            return bitmap;
        };
        const QImage oneByOne = walls(0);
        for (const int threads : {1, 2, 3, 4, 7, oneByOne.height() + 3})
            QVERIFY2(walls(threads) == oneByOne, qPrintable(QStringLiteral("%1 threads").arg(threads)));
        // Cleared on the threads over whatever was there.
        QImage cleared = NewBitmap(board.Side, ratio);
        cleared.fill(Qt::darkRed);
        {
            QPainter canvas(&cleared);
            PrepareCanvas(canvas);
            canvas.setPen(OutlinePen());
            canvas.setBrush(WallColor());
            FillWallPieces(canvas, cleared, pieces, 3, BackgroundColor().rgb());
        }
        QVERIFY(cleared == oneByOne);
        // The floor over them, as the plain walls paint it.
        QVERIFY(FilledWalls(shape, ratio, 3) == FilledWalls(shape, ratio));
    }

    void twinGetsTheSamePixels_data() { Sizes(); }

    // A twin painted along with the walls, cleared over a colour of its own, holds the walls
    // to the pixel, Qt's pieces between the runs included, on one thread and on several.
    void twinGetsTheSamePixels()
    {
        const Board board = FetchedBoard();
        PitFixture pit(board.FieldCount, board.Deep, board.Side, board.Side);
        const std::vector<WallPiece> pieces = AllWallPieces(PitShape::Of(pit.state));
        for (const int threads : {1, 3}) {
            QImage walls = NewBitmap(board.Side, board.Ratio);
            QImage twin = NewBitmap(board.Side, board.Ratio);
            walls.fill(Qt::darkRed);
            twin.fill(Qt::darkGreen);
            {
                QPainter canvas(&walls);
                QPainter twinCanvas(&twin);
                for (QPainter* painter : {&canvas, &twinCanvas}) {
                    PrepareCanvas(*painter);
                    painter->setPen(OutlinePen());
                    painter->setBrush(WallColor());
                }
                FillWallPieces(canvas, walls, pieces, threads, BackgroundColor().rgb(), &twinCanvas);
            }
            QVERIFY2(twin == walls, qPrintable(QStringLiteral("%1 threads").arg(threads)));
        }
    }

    // A twin of another size could not take the walls' rows.
    void twinOfAnotherSizeIsRefused()
    {
        QImage walls = NewBitmap(100, 1.0);
        QImage twin = NewBitmap(99, 1.0);
        QPainter canvas(&walls);
        QPainter twinCanvas(&twin);
        const std::vector<WallPiece> pieces = {{QPoint(0, 0), QPoint(90, 0), QPoint(70, 20), QPoint(20, 20)}};
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 FillWallPieces(canvas, walls, pieces, 1, std::nullopt, &twinCanvas));
    }

    void fillerPaintsAtTheMeasuredRatios_data()
    {
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<bool>("fills");
        QTest::newRow("1") << 1.0 << true;
        QTest::newRow("1.5") << 1.5 << true;
        QTest::newRow("2") << 2.0 << true;
        QTest::newRow("1.25, left to Qt") << 1.25 << false;
    }

    // A piece of a wall with slanted sides, as the pit has them, at a ratio.
    void fillerPaintsAtTheMeasuredRatios()
    {
        QFETCH(qreal, ratio);
        QFETCH(bool, fills);
        QImage bitmap = NewBitmap(100, ratio);
        bitmap.fill(Qt::white);
        const WallPiece piece = {QPoint(0, 0), QPoint(90, 0), QPoint(70, 20), QPoint(20, 20)};
        QCOMPARE(FillWallPiece(bitmap, piece, qRgb(0, 255, 255)), fills);
        const QPoint middle(qRound(45 * ratio), qRound(10 * ratio));
        QCOMPARE(bitmap.pixel(middle), fills ? qRgb(0, 255, 255) : qRgb(255, 255, 255));
    }

    // Where two edges along the axes meet, Qt's joins decide the corner's pixels: Qt paints it.
    void cornerBetweenStraightEdgesIsLeftToQt()
    {
        QImage bitmap = NewBitmap(100, 2.0);
        const WallPiece piece = {QPoint(0, 0), QPoint(50, 0), QPoint(50, 20), QPoint(20, 20)};
        QVERIFY(!FillWallPiece(bitmap, piece, qRgb(0, 255, 255)));
    }
};

QTEST_MAIN(WallFillTest)
#include "tst_wall_fill.moc"
