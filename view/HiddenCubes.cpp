#include "HiddenCubes.h"

#include "CornerTable.h"
#include "RasterRules.h"

#include <QRect>

#include <array>

namespace zanto {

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

} // namespace zanto
