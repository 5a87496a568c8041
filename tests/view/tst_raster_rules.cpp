/*
 * Checks predictions about Qt's painting by drawing into images and comparing the result screen
 * pixel by screen pixel. Shapes are given in logical coordinates, while the comparing loops run
 * over the image's own pixels, so expected positions are first multiplied by the ratio or by a
 * scale. Shape tests paint through one shared helper onto a filled background, and the image test
 * draws onto such a background directly. The expected picture comes from the rule functions, or
 * from a second painting that is shifted or stretched according to them. A test row ends at its
 * first wrong pixel.
 */
#include "PitPainter.h"
#include "RasterRules.h"

#include <QImage>
#include <QPainter>
#include <QPen>
#include <QTest>

#include <algorithm>
#include <functional>

using namespace zanto;

namespace {

// Tests take a pixel of this colour as untouched, so a shape painted in it would pass for a
// missing one.
constexpr QRgb Background = 0xff123456; // no colour of the game

QImage Blank(int side, qreal ratio)
{
    QImage image = NewBitmap(side, ratio);
    image.fill(Background);
    return image;
}

using Shape = std::function<void(QPainter&, QPoint)>;

// The position is only handed on to the shape; the painter is not translated. A shape must add it
// to its own coordinates, and shapes with fixed corners ignore it and get an empty point.
QImage Painted(int side, qreal ratio, const Shape& shape, QPoint at)
{
    QImage image = Blank(side, ratio);
    QPainter canvas(&image);
    PrepareCanvas(canvas);
    shape(canvas, at);
    return image;
}

// The ratios the rules claim to hold at, whole and not.
void RatioRows()
{
    // The tests using these rows loop over phases from 0 up to WholePixelPeriod(ratio). A ratio
    // whose period is 0 would run no iteration and pass without checking anything, so add only
    // ratios with a period here.
    QTest::addColumn<qreal>("ratio");
    for (const qreal ratio : {1.0, 1.25, 1.5, 2.0, 3.0})
        QTest::newRow(qPrintable(QStringLiteral("ratio %1").arg(ratio))) << ratio;
}

} // namespace

// Pins what RasterRules.h says of Qt's raster engine: the shapes painted with Qt, compared
// with what the rules say they are.
class RasterRulesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs the slots by name: the _data slot fills the table, then the test runs once per
    // row. Rename both together, or QFETCH finds no data.
    void faceCoversItsScreenPixels_data();
    void faceCoversItsScreenPixels();
    void shapesMovedByThePeriodMoveByWholeScreenPixels_data();
    void shapesMovedByThePeriodMoveByWholeScreenPixels();
    void largerFacesRepeatTheirMiddle_data();
    void largerFacesRepeatTheirMiddle();
    void faceCoversItsExtentButForCornerHoles_data();
    void faceCoversItsExtentButForCornerHoles();
    void imageLandsOnItsRoundedScreenPixel_data();
    void imageLandsOnItsRoundedScreenPixel();
};

void RasterRulesTest::faceCoversItsScreenPixels_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QRect>("face"); // logical corners: left, top to right, bottom (excluded)
    QTest::addColumn<int>("scale");
    QTest::addColumn<int>("inset");
    // The sizes run from 28 x 25 down to 1 x 1, with faces one pixel wide or one pixel high
    // between them, where the two outline edges fall together.
    const QRect faces[] = {
        QRect(QPoint(3, 4), QPoint(31, 29)), QRect(QPoint(5, 5), QPoint(7, 7)), QRect(QPoint(6, 2), QPoint(9, 7)),
        QRect(QPoint(8, 3), QPoint(9, 20)),  QRect(QPoint(8, 3), QPoint(30, 4)), QRect(QPoint(8, 8), QPoint(9, 9)),
    };
    for (const QRect& face : faces) {
        // right() returns the corner as given, so the difference is the width with the right edge
        // excluded: 31 - 3 = 28. QRect::width() would count the last column too and give 29.
        const int width = face.right() - face.left();
        const int height = face.bottom() - face.top();
        const QString size = QStringLiteral("%1 x %2").arg(width).arg(height);
        QTest::addRow("ratio 1, %s", qPrintable(size)) << 1.0 << face << 1 << 0;
        // At ratio 2 the rule is expected to hold only for faces at least 2 wide and 2 high. The 1
        // x 17 face therefore expects scale 0.
        const bool two = width >= 2 && height >= 2;
        QTest::addRow("ratio 2, %s", qPrintable(size)) << 2.0 << face << (two ? 2 : 0) << (two ? 1 : 0);
        QTest::addRow("ratio 1.5, %s", qPrintable(size)) << 1.5 << face << 0 << 0;
        QTest::addRow("ratio 3, %s", qPrintable(size)) << 3.0 << face << 0 << 0;
    }
}

// Rule 1: where it says it holds, every screen pixel is what it says, and nothing outside
// the face's pixels is touched.
void RasterRulesTest::faceCoversItsScreenPixels()
{
    QFETCH(qreal, ratio);
    QFETCH(QRect, face);
    QFETCH(int, scale);
    QFETCH(int, inset);
    const Pixel topLeft{face.left(), face.top()};
    const Pixel bottomRight{face.right(), face.bottom()};
    const FaceRaster raster = FaceRasterAt(ratio, topLeft, bottomRight);
    QCOMPARE(raster.Scale, scale);
    QCOMPARE(raster.CornerInset, inset);
    // Scale 0 means the rule makes no statement about this face, so there is nothing to compare a
    // painting with.
    if (scale == 0)
        return;
    // The fill has to differ from both the black outline and the background, so that a wrong pixel
    // of either kind is noticed.
    const QRgb brush = LayerColor(2).rgb();
    const QImage image = Painted(40, ratio, [&](QPainter& canvas, QPoint) {
        canvas.setPen(OutlinePen());
        canvas.setBrush(QColor::fromRgb(brush));
        DrawRectangle(canvas, topLeft, bottomRight);
    }, {});
    // The face 3, 4 to 31, 29 at scale 2 covers screen columns 6 to 61 and rows 8 to 57.
    const int left = scale * face.left();
    const int top = scale * face.top();
    const int right = scale * face.right();
    const int bottom = scale * face.bottom();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            QRgb expected = Background;
            if (x >= left && x < right && y >= top && y < bottom) {
                const bool edgeRow = y == top || y == bottom - 1;
                // The outline is one logical pixel wide, which is scale screen pixels: at scale 2
                // the face above has it in columns 6, 7, 60 and 61.
                const bool band = x < left + scale || x >= right - scale || y < top + scale || y >= bottom - scale;
                // The inset applies only to the left end of the first and last row. With inset 1
                // the example face leaves pixels 6, 8 and 6, 57 as background, while the right
                // corners are painted.
                if (!(edgeRow && x < left + inset))
                    expected = band ? qRgb(0, 0, 0) : brush;
            }
            if (image.pixel(x, y) != expected)
                QFAIL(qPrintable(QStringLiteral("screen pixel %1, %2").arg(x).arg(y)));
        }
}

void RasterRulesTest::shapesMovedByThePeriodMoveByWholeScreenPixels_data()
{
    QTest::addColumn<qreal>("ratio");
    // The period is a count of logical pixels that makes a whole number of screen pixels: 4 x 1.25
    // = 5 and 2 x 1.5 = 3. For ratio 1.1 the expected answer is 0, and the test stops after
    // checking that.
    QTest::addColumn<int>("period");
    QTest::newRow("ratio 1") << 1.0 << 1;
    QTest::newRow("ratio 1.25") << 1.25 << 4;
    QTest::newRow("ratio 1.5") << 1.5 << 2;
    QTest::newRow("ratio 2") << 2.0 << 1;
    QTest::newRow("ratio 3") << 3.0 << 1;
    QTest::newRow("ratio 1.1") << 1.1 << 0;
}

// Rule 2: the piece's outline of faces, and a wall piece with the outline pen, painted at a
// place and again a few periods away, at every phase, and cut at the bitmap's edges.
void RasterRulesTest::shapesMovedByThePeriodMoveByWholeScreenPixels()
{
    QFETCH(qreal, ratio);
    QFETCH(int, period);
    QCOMPARE(WholePixelPeriod(ratio), period);
    if (period == 0)
        return;
    // The second rectangle is only one pixel wide, so the two sides of its outline run into each
    // other.
    const Shape outline = [](QPainter& canvas, QPoint at) {
        canvas.setPen(PiecePen());
        canvas.setBrush(Qt::NoBrush);
        DrawRectangle(canvas, {at.x(), at.y()}, {at.x() + 13, at.y() + 11});
        DrawRectangle(canvas, {at.x() + 16, at.y()}, {at.x() + 17, at.y() + 5});
    };
    // The trapezoid narrows from 17 to 10 pixels, so its slanted sides are compared as well as its
    // straight ones.
    const Shape wall = [](QPainter& canvas, QPoint at) {
        canvas.setPen(OutlinePen());
        canvas.setBrush(WallColor());
        const QPoint points[] = {at, at + QPoint(17, 0), at + QPoint(13, 5), at + QPoint(3, 5)};
        canvas.drawPolygon(points, 4);
    };
    for (const Shape& shape : {outline, wall})
        for (int phase = 0; phase < period; ++phase) {
            // Starting points one logical pixel apart cover each position within a period. The
            // reference must lie wholly inside the bitmap, since the moved picture is predicted
            // from it and anything cut off would be lost.
            const QPoint from(20 + phase, 20 + phase);
            const QImage reference = Painted(80, ratio, shape, from);
            for (const QPoint& move : {QPoint(3, 2), QPoint(-5, 7), QPoint(-8, -8), QPoint(14, -7), QPoint(16, 15)}) {
                // Moves are counted in periods. At ratio 1.25 the move 14, -7 becomes 56, -28, so
                // an outline starting at 20, 20 spans rows -8 to 3 and is cut by the top edge.
                const QPoint by = move * period;
                const QImage moved = Painted(80, ratio, shape, from + by);
                // The product is already whole for a multiple of the period, for example -20 x
                // 1.25 = -25; rounding only turns it into an int.
                const int dx = qRound(by.x() * ratio);
                const int dy = qRound(by.y() * ratio);
                for (int y = 0; y < moved.height(); ++y)
                    for (int x = 0; x < moved.width(); ++x) {
                        // Each pixel is traced back to the reference. One that comes from beyond
                        // the reference's edge must be background, because the whole shape lies
                        // inside it.
                        const QPoint source(x - dx, y - dy);
                        const QRgb expected = reference.rect().contains(source) ? reference.pixel(source) : Background;
                        if (moved.pixel(x, y) != expected)
                            QFAIL(qPrintable(QStringLiteral("phase %1, moved by %2, %3: screen pixel %4, %5")
                                                 .arg(phase).arg(by.x()).arg(by.y()).arg(x).arg(y)));
                    }
            }
        }
}

void RasterRulesTest::largerFacesRepeatTheirMiddle_data()
{
    RatioRows();
}

// Rule 3: faces of every width and height up to well beyond the small ones, at every phase,
// against the small face with its middle column and row repeated.
void RasterRulesTest::largerFacesRepeatTheirMiddle()
{
    QFETCH(qreal, ratio);
    const int period = WholePixelPeriod(ratio);
    const auto face = [&](QPoint at, QSize size) {
        return Painted(60, ratio, [&](QPainter& canvas, QPoint) {
            canvas.setPen(OutlinePen());
            canvas.setBrush(WallColor());
            DrawRectangle(canvas, {at.x(), at.y()}, {at.x() + size.width(), at.y() + size.height()});
        }, {});
    };
    for (int phase = 0; phase < period; ++phase)
        for (int width = 1; width <= 23; width += 1)
            for (const int height : {1, 2, 5, StretchBase + period, 21, 24}) {
                // The vertical phase runs one ahead of the horizontal one, so for periods above 1
                // the axes are tested at different phases: with period 4, phase 3 gives 11, 8.
                const QPoint at(8 + phase, 8 + (phase + 1) % period);
                const QSize small(StretchedFrom(width, period), StretchedFrom(height, period));
                const QImage big = face(at, QSize(width, height));
                const QImage base = face(at, small);
                // Screen pixels the big face has beyond the small one. If StretchedFrom returns
                // the size unchanged this is 0, and the two pictures must agree along that axis
                // without any repeating.
                const int extraX = qRound(ratio * (width - small.width()));
                const int extraY = qRound(ratio * (height - small.height()));
                // The base face's middle screen column and row, where it is widest.
                int left = base.width(), right = -1, top = base.height(), bottom = -1;
                for (int y = 0; y < base.height(); ++y)
                    for (int x = 0; x < base.width(); ++x)
                        if (base.pixel(x, y) != Background) {
                            // The bounds are measured from the painted pixels, not taken from
                            // FaceEdge, so this test does not depend on rule 4. They start
                            // inverted, so the first painted pixel sets all four.
                            left = std::min(left, x);
                            right = std::max(right, x);
                            top = std::min(top, y);
                            bottom = std::max(bottom, y);
                        }
                const int middleX = (left + right) / 2;
                const int middleY = (top + bottom) / 2;
                // Maps a pixel of the big picture to the small one. With middle 20 and extra 3,
                // pixel 20 stays 20, pixels 21 to 23 repeat 20, and 24 becomes 21.
                const auto from = [](int v, int middle, int extra) {
                    return v <= middle ? v : v <= middle + extra ? middle : v - extra;
                };
                for (int y = 0; y < big.height(); ++y)
                    for (int x = 0; x < big.width(); ++x) {
                        const QPoint source(from(x, middleX, extraX), from(y, middleY, extraY));
                        if (big.pixel(x, y) != base.pixel(source))
                            QFAIL(qPrintable(QStringLiteral("phase %1, %2 x %3: screen pixel %4, %5")
                                                 .arg(phase).arg(width).arg(height).arg(x).arg(y)));
                    }
            }
}

void RasterRulesTest::faceCoversItsExtentButForCornerHoles_data()
{
    RatioRows();
}

// Rule 4: faces of every small size at every phase paint their extent and nothing beyond,
// leaving out at most pixels near their corners.
void RasterRulesTest::faceCoversItsExtentButForCornerHoles()
{
    QFETCH(qreal, ratio);
    // The phases of both axes are combined because a corner depends on both. At ratio 1.25 that is
    // 16 combinations of 144 sizes, or 2304 paintings, so widening the ranges quickly costs time.
    const int period = WholePixelPeriod(ratio);
    for (int phaseX = 0; phaseX < period; ++phaseX)
        for (int phaseY = 0; phaseY < period; ++phaseY)
            for (int width = 2; width <= 13; ++width)
                for (int height = 2; height <= 13; height += 1) {
                    const int x1 = 8 + phaseX, y1 = 8 + phaseY, x2 = x1 + width, y2 = y1 + height;
                    const QImage image = Painted(30, ratio, [&](QPainter& canvas, QPoint) {
                        canvas.setPen(OutlinePen());
                        canvas.setBrush(WallColor());
                        DrawRectangle(canvas, {x1, y1}, {x2, y2});
                    }, {});
                    // The right edge is excluded and comes from the same function as the left one,
                    // so a face starting at x2 would begin exactly where this one ends.
                    const int left = FaceEdge(ratio, x1), right = FaceEdge(ratio, x2);
                    const int top = FaceEdge(ratio, y1), bottom = FaceEdge(ratio, y2);
                    // A hole is allowed only where both the column and the row are near an end; a
                    // gap in the middle of an edge still fails. On a face no larger than twice
                    // HoleReach in both directions, this allows holes everywhere.
                    const auto nearCorner = [](int v, int low, int high) { return v < low + HoleReach || v >= high - HoleReach; };
                    for (int y = 0; y < image.height(); ++y)
                        for (int x = 0; x < image.width(); ++x) {
                            const bool inside = x >= left && x < right && y >= top && y < bottom;
                            const bool painted = image.pixel(x, y) != Background;
                            const bool mayBeHole = nearCorner(x, left, right) && nearCorner(y, top, bottom);
                            // A painted pixel outside the extent fails wherever it is; an
                            // unpainted one inside fails unless it may be a corner hole.
                            if (painted != inside && !(inside && mayBeHole))
                                QFAIL(qPrintable(QStringLiteral("phase %1, %2, face %3 x %4: screen pixel %5, %6")
                                                     .arg(phaseX).arg(phaseY).arg(width).arg(height).arg(x).arg(y)));
                        }
                }
}

void RasterRulesTest::imageLandsOnItsRoundedScreenPixel_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QPointF>("at"); // logical
    const struct {
        qreal Ratio;
        QPointF At;
        // The name describes the position times the ratio: 3, 6 at ratio 1.25 is 3.75, 7.5, so
        // three quarters and a half.
        const char* Name; // where it lands on the screen
    } cases[] = {
        {1.0, {3, 4}, "whole"},
        {1.0, {4.5, 2.5}, "halves"},
        {1.0, {3.25, 6.75}, "a quarter, three quarters"},
        {1.0, {26.5, 27}, "a half, whole, over the right and bottom edges"},
        {1.5, {8, 6}, "whole"},
        {1.5, {9, 3}, "halves"},
        {1.5, {3.5, 4.5}, "a quarter, three quarters"},
        {1.5, {27, 29}, "halves, over the right and bottom edges"},
        {2.0, {5, 2}, "whole"},
        {2.0, {2.25, 3.75}, "halves"},
        {2.0, {4.5, 1.125}, "whole, a quarter"},
        {2.0, {27.25, 28.75}, "halves, over the right and bottom edges"},
        {1.25, {3, 6}, "three quarters, a half"},
        {1.25, {26, 28}, "a half, whole, over the right and bottom edges"},
    };
    for (const auto& row : cases)
        QTest::addRow("ratio %s, %s", qPrintable(QString::number(row.Ratio)), row.Name) << row.Ratio << row.At;
}

// Rule 6: an image at the device's ratio, with a different colour in every pixel, drawn
// through the painter's own scale at whole, half and quarter screen pixels, lies one to one
// from the rounded screen pixel, cut at the edges, and nothing else is touched.
void RasterRulesTest::imageLandsOnItsRoundedScreenPixel()
{
    QFETCH(qreal, ratio);
    QFETCH(QPointF, at);
    // Red steps by 40 up to 240 and green by 50 up to 200, so no value overflows and no two pixels
    // match. The blue of 200 keeps them all apart from the background.
    QImage image(7, 5, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(40 * x, 50 * y, 200));
    // With the same ratio as the screen, one image pixel takes one screen pixel. Without it the
    // painter's scale would enlarge the image.
    image.setDevicePixelRatio(ratio);
    QImage screen = Blank(30, ratio);
    {
        // The inner block ends the painter before the screen's pixels are read.
        QPainter painter(&screen);
        painter.drawImage(at, image);
    }
    // The logical position is scaled first and rounded afterwards; rounding first would lose the
    // fractions these rows are about.
    const QPoint origin(ImagePixel(ratio * at.x()), ImagePixel(ratio * at.y()));
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x) {
            const QPoint source = QPoint(x, y) - origin;
            const QRgb expected = image.rect().contains(source) ? image.pixel(source) : Background;
            if (screen.pixel(x, y) != expected)
                QFAIL(qPrintable(QStringLiteral("screen pixel %1, %2: %3 for %4").arg(x).arg(y)
                                     .arg(screen.pixel(x, y), 0, 16).arg(expected, 0, 16)));
        }
}

// No application object is created, so tests added here must keep to what Qt can do without one,
// such as painting shapes into a QImage.
QTEST_APPLESS_MAIN(RasterRulesTest)
#include "tst_raster_rules.moc"
