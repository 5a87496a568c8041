#include "WallFill.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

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

} // namespace

bool FillWallPiece(QImage& bitmap, const WallPiece& piece, QRgb inside)
{
    const qreal ratio = bitmap.devicePixelRatio();
    std::array<Point, 4> corners;
    std::array<Point, 4> filled; // at ratio 1 Qt fills the polygon at its coordinates, unshifted
    const qreal shift = ratio == 1.0 ? -0.5 : 0.0;
    for (std::size_t i = 0; i < piece.size(); ++i) {
        corners.at(i) = OnScreen(piece.at(i), ratio);
        filled.at(i) = {corners.at(i).X + shift, corners.at(i).Y + shift};
    }
    if (!Fits(corners, ratio))
        return false;
    const qreal half = ratio / 2;
    qreal top = corners[0].Y;
    qreal bottom = top;
    for (const Point& corner : corners) {
        top = std::min(top, corner.Y);
        bottom = std::max(bottom, corner.Y);
    }
    inside |= 0xff000000;
    uchar* bits = bitmap.bits();
    const auto line = static_cast<std::size_t>(bitmap.bytesPerLine());
    const int width = bitmap.width();
    const int first = std::max(0, static_cast<int>(std::floor(top - half)));
    const int last = std::min(bitmap.height() - 1, static_cast<int>(std::ceil(bottom + half)));
    for (int y = first; y <= last; ++y) {
        auto* row = reinterpret_cast<QRgb*>(bits + static_cast<std::size_t>(y) * line);
        const qreal centre = y + 0.5;
        qreal from = 0;
        qreal to = 0;
        if (FillRow(filled, centre, from, to))
            Span(row, width, from, to, inside);
        for (std::size_t i = 0; i < corners.size(); ++i)
            StrokeRow(row, width, centre, corners.at(i), corners.at((i + 1) % corners.size()), half);
    }
    return true;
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
