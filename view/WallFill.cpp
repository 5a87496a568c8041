#include "WallFill.h"

#include "CornerTable.h"
#include "ImageRows.h"
#include "RasterRules.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <system_error>
#include <thread>

namespace zanto {

namespace {

struct Point {
    qreal X = 0;
    qreal Y = 0;
};

Point OnScreen(const QPoint& corner, qreal ratio)
{
    return {PenMiddle(ratio, corner.x()), PenMiddle(ratio, corner.y())};
}

// The brush's colour, opaque, and the pen's.
struct Colours {
    QRgb Inside = 0;
    QRgb Outline = 0;

    explicit Colours(QRgb inside)
        : Inside(inside | 0xff000000)
        , Outline(OutlineRgb())
    {
    }
};

// The columns of row y whose centres lie in the half-open interval (from, to]: Qt's raster
// takes a pixel whose centre lies on the far boundary, not one on the near.
void Span(const ImageRows& rows, int y, qreal from, qreal to, QRgb color)
{
    rows.Fill(y, static_cast<int>(std::floor(from - 0.5)) + 1, static_cast<int>(std::floor(to - 0.5)) + 1, color);
}

bool Slanted(const Point& a, const Point& b)
{
    return a.X != b.X && a.Y != b.Y;
}

bool Covered(qreal centre, qreal middle, qreal half)
{
    return centre > middle - half && centre <= middle + half;
}

// The columns of row y the pen covers along the edge a-b: for an edge along an axis the band
// of the pen's width, for a slanted one the centres within half a pen of its line.
void StrokeRow(const ImageRows& rows, int y, const Point& a, const Point& b, qreal half, QRgb outline)
{
    const qreal centre = y + 0.5;
    const qreal left = std::min(a.X, b.X);
    const qreal right = std::max(a.X, b.X);
    const qreal top = std::min(a.Y, b.Y);
    const qreal bottom = std::max(a.Y, b.Y);
    if (a.Y == b.Y) {
        if (Covered(centre, a.Y, half))
            Span(rows, y, left - half, right + half, outline);
        return;
    }
    if (!Covered(centre, (top + bottom) / 2, (bottom - top) / 2 + half))
        return;
    if (a.X == b.X) {
        Span(rows, y, a.X - half, a.X + half, outline);
        return;
    }
    const qreal slope = (b.X - a.X) / (b.Y - a.Y);
    const qreal along = a.X + slope * (centre - a.Y);
    const qreal reach = half * std::sqrt(1 + slope * slope);
    Span(rows, y, std::max(along - reach, left - half), std::min(along + reach, right + half), outline);
}

// The fill's span on one row: between the lowest and the highest crossing of its centre line
// with the edges.
bool FillRow(const std::array<Point, 4>& corners, qreal centre, qreal& from, qreal& to)
{
    from = 1e300;
    to = -1e300;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const Point& a = corners.at(i);
        const Point& b = corners.at((i + 1) % corners.size());
        if (a.Y == b.Y || centre < std::min(a.Y, b.Y) || centre > std::max(a.Y, b.Y))
            continue;
        const qreal x = a.X + (b.X - a.X) * (centre - a.Y) / (b.Y - a.Y);
        from = std::min(from, x);
        to = std::max(to, x);
    }
    return from <= to;
}

// Where rule 5 holds for the piece.
bool Fits(const std::array<Point, 4>& corners, qreal ratio)
{
    if (!SlantedEdgesHold(ratio))
        return false;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const Point& a = corners.at(i);
        const Point& b = corners.at((i + 1) % corners.size());
        const Point& c = corners.at((i + 2) % corners.size());
        if ((a.X == b.X && a.Y == b.Y) || (!Slanted(a, b) && !Slanted(b, c)))
            return false;
    }
    return true;
}

// A piece's corners on the screen, checked to fit the filler.
struct PreparedPiece {
    std::array<Point, 4> Corners;
    std::array<Point, 4> Filled; // at ratio 1 Qt fills the polygon at its coordinates, unshifted
    qreal Half = 0;
    int First = 0; // the rows the piece may touch
    int Last = -1;
};

std::optional<PreparedPiece> Prepare(const WallPiece& piece, qreal ratio)
{
    PreparedPiece prepared;
    const qreal shift = ratio == 1.0 ? -0.5 : 0.0;
    for (std::size_t i = 0; i < piece.size(); ++i) {
        prepared.Corners.at(i) = OnScreen(piece.at(i), ratio);
        prepared.Filled.at(i) = {prepared.Corners.at(i).X + shift, prepared.Corners.at(i).Y + shift};
    }
    if (!Fits(prepared.Corners, ratio))
        return std::nullopt;
    prepared.Half = ratio / 2;
    qreal top = prepared.Corners[0].Y;
    qreal bottom = top;
    for (const Point& corner : prepared.Corners) {
        top = std::min(top, corner.Y);
        bottom = std::max(bottom, corner.Y);
    }
    prepared.First = static_cast<int>(std::floor(top - prepared.Half));
    prepared.Last = static_cast<int>(std::ceil(bottom + prepared.Half));
    return prepared;
}

// The piece's fill and outline on the rows first to last, no others.
void FillRows(const ImageRows& rows, const PreparedPiece& piece, const Colours& colours, int first, int last)
{
    const int from = std::max(first, piece.First);
    const int to = std::min(last, piece.Last);
    for (int y = std::max(0, from); y <= to; ++y) {
        qreal left = 0;
        qreal right = 0;
        if (FillRow(piece.Filled, y + 0.5, left, right))
            Span(rows, y, left, right, colours.Inside);
        for (std::size_t i = 0; i < piece.Corners.size(); ++i)
            StrokeRow(rows, y, piece.Corners.at(i), piece.Corners.at((i + 1) % piece.Corners.size()), piece.Half,
                      colours.Outline);
    }
}

} // namespace

std::vector<WallPiece> AllWallPieces(const CornerTable& table)
{
    std::vector<WallPiece> pieces;
    const int32_t n = table.FieldCount();
    if (n <= 0)
        return pieces;
    pieces.reserve(static_cast<std::size_t>(table.Deep() + 1) * static_cast<std::size_t>(n) * 4);
    for (int32_t i = 0; i <= table.Deep(); ++i)
        for (int32_t j = 0; j < n; ++j) {
            const std::array<WallPiece, 4> four = WallPieces(table.Cube(j, 0, i), table.Cube(j, n - 1, i),
                                                             table.Cube(0, j, i), table.Cube(n - 1, j, i));
            pieces.insert(pieces.end(), four.begin(), four.end());
        }
    return pieces;
}

std::vector<WallPiece> AllWallPieces(const PitShape& shape)
{
    CornerTable table;
    table.Update(shape);
    return AllWallPieces(table);
}

bool FillWallPiece(QImage& bitmap, const WallPiece& piece, QRgb inside)
{
    const std::optional<PreparedPiece> prepared = Prepare(piece, bitmap.devicePixelRatio());
    if (!prepared)
        return false;
    FillRows(ImageRows(bitmap), *prepared, Colours(inside), 0, bitmap.height() - 1);
    return true;
}

void FillWallPieces(QPainter& canvas, QImage& bitmap, const std::vector<WallPiece>& pieces, int threads,
                    std::optional<QRgb> clear)
{
    const ImageRows rows(bitmap);
    const Colours colours(canvas.brush().color().rgb());
    const int height = rows.Height();
    const int bands = std::clamp(threads, 1, std::max(1, height));
    std::vector<PreparedPiece> run;
    // Each band of rows sees every piece of the run in the same order, so each pixel ends as
    // it would one piece after the other; no two threads write the same row.
    const auto fillBand = [&](int band, int count) {
        const int first = height * band / count;
        const int last = height * (band + 1) / count - 1;
        if (clear)
            for (int y = first; y <= last; ++y)
                rows.Fill(y, 0, rows.Width(), *clear);
        for (const PreparedPiece& piece : run)
            FillRows(rows, piece, colours, first, last);
    };
    const auto fillRun = [&] {
        // A short run between two of Qt's pieces costs more in threads than it saves.
        const int count = run.size() < 64 && !clear ? 1 : bands;
        std::vector<std::thread> helpers;
        helpers.reserve(static_cast<std::size_t>(count - 1));
        try {
            for (int band = 1; band < count; ++band)
                helpers.emplace_back(fillBand, band, count);
        } catch (const std::system_error&) {
            // No thread to be had: this one fills what is left.
            for (int band = static_cast<int>(helpers.size()) + 1; band < count; ++band)
                fillBand(band, count);
        }
        fillBand(0, count);
        for (std::thread& helper : helpers)
            helper.join();
        run.clear();
        clear.reset();
    };
    for (const WallPiece& piece : pieces) {
        std::optional<PreparedPiece> prepared = Prepare(piece, bitmap.devicePixelRatio());
        if (prepared) {
            run.push_back(*prepared);
            continue;
        }
        fillRun();
        canvas.drawPolygon(piece.data(), static_cast<int>(piece.size()));
    }
    fillRun();
}

QImage FilledWalls(const PitShape& shape, qreal ratio, int threads)
{
    return PaintedWalls(shape, ratio, [&](QPainter& canvas, QImage& walls) {
        FillWallPieces(canvas, walls, AllWallPieces(shape), threads);
        DrawFloor(canvas, shape);
    });
}

} // namespace zanto
