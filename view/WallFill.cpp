#include "WallFill.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <optional>
#include <system_error>
#include <thread>

namespace zanto {

namespace {

constexpr QRgb OutlineRgb = 0xff000000;

// How far from a slanted edge, in screen pixels beyond the pen's half width, Qt's rounding
// of its fill and of its stroke may put a pixel elsewhere.
constexpr qreal SlantReach = 1.5;

struct Point {
    qreal X = 0;
    qreal Y = 0;
};

// Where the outline pen's middle runs through a logical corner: PrepareCanvas's half-pixel
// shift at ratios other than 1, the pixel right of and below the coordinate at ratio 1.
Point OnScreen(const QPoint& corner, qreal ratio)
{
    return {ratio * (corner.x() + 0.5), ratio * (corner.y() + 0.5)};
}

// The columns whose centres lie in the half-open interval (from, to]: Qt's raster takes a
// pixel whose centre lies on the far boundary, not one on the near.
void Span(QRgb* row, int width, qreal from, qreal to, QRgb color)
{
    const int first = std::max(0, static_cast<int>(std::floor(from - 0.5)) + 1);
    const int last = std::min(width - 1, static_cast<int>(std::floor(to - 0.5)));
    if (first <= last)
        std::fill(row + first, row + last + 1, color);
}

bool Slanted(const Point& a, const Point& b)
{
    return a.X != b.X && a.Y != b.Y;
}

bool Covered(qreal centre, qreal middle, qreal half)
{
    return centre > middle - half && centre <= middle + half;
}

// The columns of one row the pen covers along the edge a-b: for an edge along an axis the
// band of the pen's width, for a slanted one the centres within half a pen of its line.
void StrokeRow(QRgb* row, int width, qreal centre, const Point& a, const Point& b, qreal half)
{
    const qreal left = std::min(a.X, b.X);
    const qreal right = std::max(a.X, b.X);
    const qreal top = std::min(a.Y, b.Y);
    const qreal bottom = std::max(a.Y, b.Y);
    if (a.Y == b.Y) {
        if (Covered(centre, a.Y, half))
            Span(row, width, left - half, right + half, OutlineRgb);
        return;
    }
    if (!Covered(centre, (top + bottom) / 2, (bottom - top) / 2 + half))
        return;
    if (a.X == b.X) {
        Span(row, width, a.X - half, a.X + half, OutlineRgb);
        return;
    }
    const qreal slope = (b.X - a.X) / (b.Y - a.Y);
    const qreal along = a.X + slope * (centre - a.Y);
    const qreal reach = half * std::sqrt(1 + slope * slope);
    Span(row, width, std::max(along - reach, left - half), std::min(along + reach, right + half), OutlineRgb);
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

bool Fits(const std::array<Point, 4>& corners, qreal ratio)
{
    if (ratio != 1.0 && ratio != 1.5 && ratio != 2.0)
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

// The bitmap's pixels, taken once, so that threads filling rows of their own touch no QImage.
struct Rows {
    uchar* Bits = nullptr;
    std::size_t Line = 0;
    int Width = 0;

    static Rows Of(QImage& bitmap)
    {
        return {bitmap.bits(), static_cast<std::size_t>(bitmap.bytesPerLine()), bitmap.width()};
    }
};

// The piece's fill and outline on the rows first to last, no others.
void FillRows(const Rows& rows, const PreparedPiece& piece, QRgb inside, int first, int last)
{
    inside |= 0xff000000;
    const int from = std::max(first, piece.First);
    const int to = std::min(last, piece.Last);
    for (int y = std::max(0, from); y <= to; ++y) {
        auto* row = reinterpret_cast<QRgb*>(rows.Bits + static_cast<std::size_t>(y) * rows.Line);
        const qreal centre = y + 0.5;
        qreal left = 0;
        qreal right = 0;
        if (FillRow(piece.Filled, centre, left, right))
            Span(row, rows.Width, left, right, inside);
        for (std::size_t i = 0; i < piece.Corners.size(); ++i)
            StrokeRow(row, rows.Width, centre, piece.Corners.at(i), piece.Corners.at((i + 1) % piece.Corners.size()),
                      piece.Half);
    }
}

} // namespace

bool FillWallPiece(QImage& bitmap, const WallPiece& piece, QRgb inside)
{
    const std::optional<PreparedPiece> prepared = Prepare(piece, bitmap.devicePixelRatio());
    if (!prepared)
        return false;
    FillRows(Rows::Of(bitmap), *prepared, inside, 0, bitmap.height() - 1);
    return true;
}

void FillWallPieces(QImage& bitmap, const std::vector<WallPiece>& pieces, QRgb inside, int threads,
                    const std::function<void(const WallPiece&)>& byQt, std::optional<QRgb> clear)
{
    const Rows rows = Rows::Of(bitmap);
    const int height = bitmap.height();
    const int bands = std::clamp(threads, 1, std::max(1, height));
    std::vector<PreparedPiece> run;
    // Each band of rows sees every piece of the run in the same order, so each pixel ends as
    // it would one piece after the other; no two threads write the same row.
    const auto fillBand = [&](int band, int count) {
        const int first = height * band / count;
        const int last = height * (band + 1) / count - 1;
        if (clear)
            for (int y = first; y <= last; ++y) {
                auto* row = reinterpret_cast<QRgb*>(rows.Bits + static_cast<std::size_t>(y) * rows.Line);
                std::fill(row, row + rows.Width, *clear);
            }
        for (const PreparedPiece& piece : run)
            FillRows(rows, piece, inside, first, last);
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
        byQt(piece);
    }
    fillRun();
}

bool OnSlantedEdge(const WallPiece& piece, qreal ratio, int x, int y)
{
    const Point p{x + 0.5, y + 0.5};
    for (std::size_t i = 0; i < piece.size(); ++i) {
        const Point a = OnScreen(piece.at(i), ratio);
        const Point b = OnScreen(piece.at((i + 1) % piece.size()), ratio);
        if (!Slanted(a, b))
            continue;
        // The distance from the segment.
        const qreal dx = b.X - a.X;
        const qreal dy = b.Y - a.Y;
        const qreal t = std::clamp(((p.X - a.X) * dx + (p.Y - a.Y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
        if (std::hypot(p.X - (a.X + t * dx), p.Y - (a.Y + t * dy)) <= ratio / 2 + SlantReach)
            return true;
    }
    return false;
}

} // namespace zanto
