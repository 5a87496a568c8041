#include "PitShortcuts.h"

#include "CornerTable.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zanto {

namespace {

constexpr QRgb OutlineRgb = 0xff000000;

int32_t FloorMod(int32_t value, int32_t period)
{
    const int32_t rest = value % period;
    return rest < 0 ? rest + period : rest;
}

// The room around a face drawn once to be stamped: beyond the pen's half width, its round
// joins and the raster's rounding, in whole periods so the face keeps its phase.
int32_t StampMargin(int32_t period)
{
    return (4 + period - 1) / period * period;
}

} // namespace

void CopyPixels(QImage& target, const QImage& source)
{
    if (source.isNull()) {
        target = QImage();
        return;
    }
    if (target.size() != source.size() || target.format() != source.format() || !target.isDetached())
        target = QImage(source.size(), source.format());
    target.setDevicePixelRatio(source.devicePixelRatio());
    std::memcpy(target.bits(), source.constBits(), static_cast<std::size_t>(source.sizeInBytes()));
}

void CopyRect(QImage& target, const QImage& source, QRect area)
{
    area &= source.rect();
    if (area.isEmpty())
        return;
    const auto pixelBytes = static_cast<std::size_t>(source.depth() / 8);
    const auto rowBytes = static_cast<std::size_t>(area.width()) * pixelBytes;
    const auto offset = static_cast<std::size_t>(area.left()) * pixelBytes;
    uchar* to = target.bits();
    const uchar* from = source.constBits();
    const auto toStride = static_cast<std::size_t>(target.bytesPerLine());
    const auto fromStride = static_cast<std::size_t>(source.bytesPerLine());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto row = static_cast<std::size_t>(y);
        std::memcpy(to + row * toStride + offset, from + row * fromStride + offset, rowBytes);
    }
}

FaceRaster FillableFace(const QImage& bitmap, const Pixel& topLeft, const Pixel& bottomRight)
{
    const FaceRaster raster = FaceRasterAt(bitmap.devicePixelRatio(), topLeft, bottomRight);
    const int32_t scale = raster.Scale;
    if (scale == 0 || scale * topLeft.X < 0 || scale * topLeft.Y < 0 || scale * bottomRight.X > bitmap.width()
        || scale * bottomRight.Y > bitmap.height())
        return {};
    return raster;
}

void FillFaceAtWholePixels(QImage& bitmap, FaceRaster raster, const Pixel& topLeft, const Pixel& bottomRight,
                           QRgb inside)
{
    const int32_t scale = raster.Scale;
    const int32_t left = scale * topLeft.X;
    const int32_t top = scale * topLeft.Y;
    const int32_t right = scale * bottomRight.X; // excluded
    const int32_t bottom = scale * bottomRight.Y;
    inside |= 0xff000000;
    uchar* bits = bitmap.bits();
    const auto stride = static_cast<std::size_t>(bitmap.bytesPerLine());
    for (int32_t y = top; y < bottom; ++y) {
        auto* row = reinterpret_cast<QRgb*>(bits + static_cast<std::size_t>(y) * stride);
        if (y < top + scale || y >= bottom - scale) {
            const bool edgeRow = y == top || y == bottom - 1;
            std::fill(row + left + (edgeRow ? raster.CornerInset : 0), row + right, OutlineRgb);
        } else if (right - left <= 2 * scale) {
            std::fill(row + left, row + right, OutlineRgb); // too narrow for an inside
        } else {
            std::fill(row + left, row + left + scale, OutlineRgb);
            std::fill(row + left + scale, row + right - scale, inside);
            std::fill(row + right - scale, row + right, OutlineRgb);
        }
    }
}

// The piece's outline, the rectangle drawn with the 3-pixel pen and its round joins, goes
// through Qt's stroker, by far the dearest part of a move. By rule 2 its pixels depend only on
// the rectangle's size and its phase against the screen pixels: Qt draws each once, away from
// every edge, and its pixels are kept as runs to be set red wherever that size and phase come
// again, cut to the bitmap.
void OutlineStamps::Stamp(QImage& bitmap, const Pixel& topLeft, const Pixel& bottomRight)
{
    const int32_t width = bottomRight.X - topLeft.X;
    const int32_t height = bottomRight.Y - topLeft.Y;
    if (width <= 0 || height <= 0)
        return; // DrawRectangle draws nothing either
    const qreal ratio = bitmap.devicePixelRatio();
    const int32_t period = WholePixelPeriod(ratio);
    const int32_t phaseX = FloorMod(topLeft.X, period);
    const int32_t phaseY = FloorMod(topLeft.Y, period);
    const int32_t margin = StampMargin(period);
    const Pixel origin{margin + phaseX, margin + phaseY};
    auto [entry, fresh] = stamps_.try_emplace({ratio, qreal(width), qreal(height), qreal(phaseX), qreal(phaseY)});
    std::vector<Run>& runs = entry->second;
    const QRgb red = PiecePen().color().rgb();
    if (fresh) {
        QImage scratch = NewBitmap(std::max(width, height) + 2 * margin + period, ratio);
        scratch.fill(Qt::black);
        {
            QPainter canvas(&scratch);
            PrepareCanvas(canvas);
            canvas.setBrush(Qt::NoBrush);
            canvas.setPen(PiecePen());
            DrawRectangle(canvas, origin, {origin.X + width, origin.Y + height});
        }
        for (int32_t y = 0; y < scratch.height(); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(scratch.constScanLine(y));
            for (int32_t x = 0; x < scratch.width();) {
                if (row[x] != red) {
                    ++x;
                    continue;
                }
                const int32_t first = x;
                while (x < scratch.width() && row[x] == red)
                    ++x;
                runs.push_back({y, first, x});
            }
        }
    }
    const auto shiftX = static_cast<int32_t>(std::lround(ratio * (topLeft.X - origin.X)));
    const auto shiftY = static_cast<int32_t>(std::lround(ratio * (topLeft.Y - origin.Y)));
    uchar* bits = bitmap.bits();
    const auto stride = static_cast<std::size_t>(bitmap.bytesPerLine());
    for (const Run& run : runs) {
        const int32_t y = shiftY + run.Row;
        const int32_t first = std::max(shiftX + run.First, 0);
        const int32_t last = std::min(shiftX + run.Last, bitmap.width());
        if (y < 0 || y >= bitmap.height() || first >= last)
            continue;
        auto* row = reinterpret_cast<QRgb*>(bits + static_cast<std::size_t>(y) * stride);
        std::fill(row + first, row + last, red);
    }
}

bool FaceStamps::Fit(const QImage& bitmap, const Pixel& topLeft, const Pixel& bottomRight)
{
    const qreal ratio = bitmap.devicePixelRatio();
    return WholePixelPeriod(ratio) != 0 && topLeft.X >= 0 && topLeft.Y >= 0 && ratio * bottomRight.X <= bitmap.width()
        && ratio * bottomRight.Y <= bitmap.height();
}

const FaceStamps::Pattern& FaceStamps::PatternFor(qreal ratio, int32_t width, int32_t height, int32_t phaseX,
                                                  int32_t phaseY)
{
    auto [entry, fresh] = patterns_.try_emplace({ratio, qreal(width), qreal(height), qreal(phaseX), qreal(phaseY)});
    Pattern& pattern = entry->second;
    if (!fresh)
        return pattern;
    const int32_t period = WholePixelPeriod(ratio);
    const int32_t margin = StampMargin(period);
    pattern.Origin = {margin + phaseX, margin + phaseY};
    constexpr QRgb untouched = 0xff123456; // no colour of the game
    const QRgb marker = LayerColor(3).rgb();
    QImage scratch = NewBitmap(std::max(width, height) + 2 * margin + period, ratio);
    scratch.fill(untouched);
    {
        QPainter canvas(&scratch);
        PrepareCanvas(canvas);
        canvas.setPen(OutlinePen());
        canvas.setBrush(QColor::fromRgb(marker));
        DrawRectangle(canvas, pattern.Origin, {pattern.Origin.X + width, pattern.Origin.Y + height});
    }
    int32_t top = scratch.height();
    int32_t bottom = -1;
    int32_t left = scratch.width();
    int32_t right = -1;
    std::vector<std::vector<Run>> rows(static_cast<std::size_t>(scratch.height()));
    for (int32_t y = 0; y < scratch.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(scratch.constScanLine(y));
        for (int32_t x = 0; x < scratch.width();) {
            const Paint kind = row[x] == untouched ? Paint::None : row[x] == marker ? Paint::Inside : Paint::Outline;
            const int32_t first = x;
            while (x < scratch.width() && row[x] == row[first])
                ++x;
            if (kind == Paint::None)
                continue;
            rows[static_cast<std::size_t>(y)].push_back({first, x, kind});
            top = std::min(top, y);
            bottom = std::max(bottom, y);
            left = std::min(left, first);
            right = std::max(right, x - 1);
        }
    }
    if (bottom < top)
        return pattern;
    pattern.Top = top;
    pattern.Rows.assign(rows.begin() + top, rows.begin() + bottom + 1);
    pattern.MiddleRow = (top + bottom) / 2;
    pattern.MiddleColumn = (left + right) / 2;
    return pattern;
}

void FaceStamps::Stamp(QImage& bitmap, const Pixel& topLeft, const Pixel& bottomRight, QRgb inside)
{
    const int32_t width = bottomRight.X - topLeft.X;
    const int32_t height = bottomRight.Y - topLeft.Y;
    if (width <= 0 || height <= 0)
        return; // DrawRectangle draws nothing either
    const qreal ratio = bitmap.devicePixelRatio();
    const int32_t period = WholePixelPeriod(ratio);
    const int32_t smallWidth = StretchedFrom(width, period);
    const int32_t smallHeight = StretchedFrom(height, period);
    const Pattern& pattern
        = PatternFor(ratio, smallWidth, smallHeight, FloorMod(topLeft.X, period), FloorMod(topLeft.Y, period));
    const auto shiftX = static_cast<int32_t>(std::lround(ratio * (topLeft.X - pattern.Origin.X)));
    const auto shiftY = static_cast<int32_t>(std::lround(ratio * (topLeft.Y - pattern.Origin.Y)));
    const auto extraX = static_cast<int32_t>(std::lround(ratio * (width - smallWidth)));
    const auto extraY = static_cast<int32_t>(std::lround(ratio * (height - smallHeight)));
    const QRgb colors[] = {0, OutlineRgb, inside | 0xff000000};
    uchar* bits = bitmap.bits();
    const auto stride = static_cast<std::size_t>(bitmap.bytesPerLine());
    const auto paintRow = [&](int32_t y, const std::vector<Run>& runs) {
        if (y < 0 || y >= bitmap.height())
            return;
        auto* row = reinterpret_cast<QRgb*>(bits + static_cast<std::size_t>(y) * stride);
        for (const Run& run : runs) {
            int32_t first = run.First;
            int32_t last = run.Last;
            if (first > pattern.MiddleColumn)
                first += extraX;
            if (last > pattern.MiddleColumn)
                last += extraX;
            first = std::max(shiftX + first, 0);
            last = std::min(shiftX + last, bitmap.width());
            if (first < last)
                std::fill(row + first, row + last, colors[static_cast<int>(run.Kind)]);
        }
    };
    for (std::size_t i = 0; i < pattern.Rows.size(); ++i) {
        const int32_t y = pattern.Top + static_cast<int32_t>(i);
        if (y < pattern.MiddleRow) {
            paintRow(shiftY + y, pattern.Rows[i]);
        } else if (y == pattern.MiddleRow) {
            for (int32_t k = 0; k <= extraY; ++k)
                paintRow(shiftY + y + k, pattern.Rows[i]);
        } else {
            paintRow(shiftY + y + extraY, pattern.Rows[i]);
        }
    }
}

namespace {

// Whether the near face of a cube in some layer nearer than layer, other than except, paints
// the screen pixel (column, row) at ratio 2. Only faces at least two logical pixels wide and
// high count: narrower ones are drawn as lines.
bool FacePixel(const CornerTable& table, const PitGrid& pit, int32_t except, int32_t layer, int32_t column, int32_t row)
{
    const int32_t n = table.FieldCount();
    // The cell i of the layer whose screen columns (or rows) hold v.
    const auto cell = [&](int32_t depth, int32_t v) {
        int32_t i = 0;
        while (i < n && 2 * table.Projected(i + 1, depth) <= v)
            ++i;
        return 2 * table.Projected(0, depth) <= v && i < n ? i : -1;
    };
    for (int32_t depth = 0; depth < layer; ++depth) {
        if (depth == except)
            continue;
        const int32_t i = cell(depth, column);
        const int32_t j = cell(depth, row);
        if (i < 0 || j < 0 || pit[depth][i][j] == 0)
            continue;
        const int32_t left = 2 * table.Projected(i, depth);
        const int32_t top = 2 * table.Projected(j, depth);
        const int32_t bottom = 2 * table.Projected(j + 1, depth);
        if (2 * table.Projected(i + 1, depth) - left < 4 || bottom - top < 4)
            continue;
        if (column == left && (row == top || row == bottom - 1))
            continue;
        return true;
    }
    return false;
}

// The two-pixel outline of ratio 2 leaves each face's left corner pixels out, so where four
// near faces of a block meet, two pixels are the block's holes; another nearer layer's face
// may still paint them later.
bool JointsCovered(const CornerTable& table, const PitGrid& pit, int32_t block, int32_t layer, QRect bounds,
                   std::array<int32_t, 4> cells)
{
    const auto [x0, x1, y0, y1] = cells;
    for (int32_t i = x0 + 1; i <= x1; ++i) {
        const int32_t column = 2 * table.Projected(i, block);
        if (column < bounds.left() || column > bounds.right())
            continue;
        for (int32_t j = y0 + 1; j <= y1; ++j)
            for (const int32_t row : {2 * table.Projected(j, block) - 1, 2 * table.Projected(j, block)})
                if (row >= bounds.top() && row <= bounds.bottom() && !FacePixel(table, pit, block, layer, column, row))
                    return false;
    }
    return true;
}

// Whether a near face of a layer nearer than layer, other than except, paints every pixel of
// the area by rule 4: the area lies inside its extent, away from its corner holes.
bool AreaPainted(const CornerTable& table, const PitGrid& pit, int32_t except, int32_t layer, qreal ratio, QRect area)
{
    const int32_t n = table.FieldCount();
    const auto edge = [&](int32_t boundary, int32_t depth) { return FaceEdge(ratio, table.Projected(boundary, depth)); };
    // The cell of the layer whose extent, less the holes' reach, holds low .. high on one axis.
    const auto cell = [&](int32_t depth, int32_t low, int32_t high) {
        for (int32_t i = 0; i < n; ++i)
            if (edge(i, depth) + HoleReach <= low && edge(i + 1, depth) - HoleReach > high
                && table.Projected(i + 1, depth) - table.Projected(i, depth) >= 2)
                return i;
        return -1;
    };
    for (int32_t depth = 0; depth < layer; ++depth) {
        if (depth == except)
            continue;
        const int32_t i = cell(depth, area.left(), area.right());
        const int32_t j = cell(depth, area.top(), area.bottom());
        if (i >= 0 && j >= 0 && pit[depth][i][j] != 0)
            return true;
    }
    return false;
}

// Whether a hole at a corner of the faces of the block x0 .. x1, y0 .. y1 of the layer, where
// four of them meet, may lie in the bounds unpainted by another layer's face. Only at ratios
// other than 1 and 2, where nothing but rule 4 tells where the holes are.
bool JointNear(const CornerTable& table, const PitGrid& pit, int32_t block, int32_t layer, qreal ratio, QRect bounds,
               std::array<int32_t, 4> cells)
{
    const auto [x0, x1, y0, y1] = cells;
    for (int32_t i = x0 + 1; i <= x1; ++i)
        for (int32_t j = y0 + 1; j <= y1; ++j) {
            const int32_t column = FaceEdge(ratio, table.Projected(i, block));
            const int32_t row = FaceEdge(ratio, table.Projected(j, block));
            const QRect holes = QRect(QPoint(column - HoleReach, row - HoleReach),
                                      QPoint(column + HoleReach - 1, row + HoleReach - 1))
                & bounds;
            if (!holes.isEmpty() && !AreaPainted(table, pit, block, layer, ratio, holes))
                return true;
        }
    return false;
}

} // namespace

// By rules 1 and 4 a near face, with its outline, covers its rectangle's screen pixels but for
// the holes at its corners, and neighbouring near faces of a layer meet without a gap. A cube
// whose pixels all lie inside the near faces of a block of occupied cells in a nearer layer,
// which are painted after it, is painted over entirely. The inside is taken two screen pixels
// smaller all round, which leaves out the holes at the block's outer corners; those where
// four faces meet must be painted by a face of another layer, or lie outside the cube. Whether
// a face that paints over it is itself left out does not matter: a cube is left out only when
// each of its pixels is painted again later still, so its last paint stays.
bool HiddenBehindNearerFaces(const CornerTable& table, const PitGrid& pit, int32_t x, int32_t y, int32_t layer,
                             qreal ratio)
{
    if (WholePixelPeriod(ratio) == 0)
        return false;
    const bool whole = ratio == 1.0 || ratio == 2.0;
    const int32_t n = table.FieldCount();
    const QRect bounds = table.CubeBounds(x, y, layer, 1, ratio);
    const auto edge = [&](int32_t boundary, int32_t depth) { return FaceEdge(ratio, table.Projected(boundary, depth)); };
    // The cells i0 .. i1 of a layer whose near faces' inside spans low .. high on one axis.
    const auto span = [&](int32_t depth, int32_t low, int32_t high, int32_t& i0, int32_t& i1) {
        i0 = -1;
        for (int32_t i = 0; i < n && edge(i, depth) + 2 <= low; ++i)
            i0 = i;
        i1 = -1;
        for (int32_t i = n - 1; i >= 0 && edge(i + 1, depth) - 3 >= high; --i)
            i1 = i;
        if (i0 < 0 || i1 < i0)
            return false;
        // Rule 4 is known for faces of two logical pixels and more.
        for (int32_t i = i0; i <= i1 && !whole; ++i)
            if (table.Projected(i + 1, depth) - table.Projected(i, depth) < 2)
                return false;
        return true;
    };
    for (int32_t nearer = 0; nearer < layer; ++nearer) {
        int32_t x0 = 0, x1 = 0, y0 = 0, y1 = 0;
        if (!span(nearer, bounds.left(), bounds.right(), x0, x1) || !span(nearer, bounds.top(), bounds.bottom(), y0, y1))
            continue;
        bool full = true;
        for (int32_t i = x0; i <= x1 && full; ++i)
            for (int32_t j = y0; j <= y1 && full; ++j)
                full = pit[nearer][i][j] != 0;
        if (full && x0 != x1 && y0 != y1) {
            if (ratio == 2.0)
                full = JointsCovered(table, pit, nearer, layer, bounds, {x0, x1, y0, y1});
            else if (!whole)
                full = !JointNear(table, pit, nearer, layer, ratio, bounds, {x0, x1, y0, y1});
        }
        if (full)
            return true;
    }
    return false;
}

bool TopFacesCoverTheirWalls(qreal ratio)
{
    return WholePixelPeriod(ratio) != 0;
}

// Painting only writes pixels, it never reads them, and layer 0 is painted last and never
// left out. So where one of its near faces will paint, the walls beneath would be overwritten
// unseen; they are copied into the stack picture only around those faces, which in a crowded
// pit leaves out most of the square. Where a face paints is rule 1 for the faces filled at
// whole screen pixels, else rule 4, whose holes near the corners keep the walls.
void CopyWallsAroundTopFaces(QImage& stack, const QImage& walls, const CornerTable& table, const CellLayer& top)
{
    const qreal ratio = walls.devicePixelRatio();
    if (stack.size() != walls.size() || stack.format() != walls.format() || stack.devicePixelRatio() != ratio
        || !stack.isDetached()) {
        stack = QImage(walls.size(), walls.format());
        stack.setDevicePixelRatio(ratio);
    }
    const int32_t n = table.FieldCount();
    const int32_t width = walls.width();
    const int32_t height = walls.height();
    // Copies row y of the walls except the columns first .. last - 1 of the spans, in order.
    const std::vector<std::array<int32_t, 2>> none;
    std::vector<std::array<int32_t, 2>> inner;
    std::vector<std::array<int32_t, 2>> edge;
    const auto copyRow = [&](int32_t y, const std::vector<std::array<int32_t, 2>>& spans) {
        const auto* from = reinterpret_cast<const QRgb*>(walls.constScanLine(y));
        auto* to = reinterpret_cast<QRgb*>(stack.scanLine(y));
        int32_t x = 0;
        for (const auto& [first, last] : spans) {
            if (first > x)
                std::copy(from + x, from + first, to + x);
            x = std::max(x, last);
        }
        if (x < width)
            std::copy(from + x, from + width, to + x);
    };
    int32_t y = 0;
    for (int32_t j = 0; j < n; ++j) {
        // The rows of this row of faces, and how many at its top and bottom take the edge spans.
        int32_t rowTop = 0;
        int32_t rowBottom = 0;
        int32_t edgeRows = 0;
        inner.clear();
        edge.clear();
        for (int32_t i = 0; i < n; ++i) {
            const Pixel topLeft = table.Corner(i, j, 0);
            const Pixel bottomRight = table.Corner(i + 1, j + 1, 0);
            if (top[i][j] == 0)
                continue;
            const FaceRaster raster = FillableFace(stack, topLeft, bottomRight);
            if (raster.Scale != 0) {
                const int32_t scale = raster.Scale;
                rowTop = scale * topLeft.Y;
                rowBottom = scale * bottomRight.Y;
                edgeRows = 1;
                inner.push_back({scale * topLeft.X, scale * bottomRight.X});
                edge.push_back({scale * topLeft.X + raster.CornerInset, scale * bottomRight.X});
            } else if (FaceStamps::Fit(stack, topLeft, bottomRight) && bottomRight.X - topLeft.X >= 2
                       && bottomRight.Y - topLeft.Y >= 2) {
                rowTop = FaceEdge(ratio, topLeft.Y);
                rowBottom = FaceEdge(ratio, bottomRight.Y);
                edgeRows = HoleReach;
                const int32_t left = FaceEdge(ratio, topLeft.X);
                const int32_t right = FaceEdge(ratio, bottomRight.X);
                inner.push_back({left, right});
                edge.push_back({left + HoleReach, right - HoleReach});
            }
        }
        if (inner.empty())
            continue;
        for (; y < rowTop; ++y)
            copyRow(y, none);
        for (; y < rowBottom; ++y)
            copyRow(y, y < rowTop + edgeRows || y >= rowBottom - edgeRows ? edge : inner);
    }
    for (; y < height; ++y)
        copyRow(y, none);
}

} // namespace zanto
