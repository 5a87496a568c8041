/*
 * Keeps projected corner coordinates in a flat table, one row per depth, so cubes and their bounds
 * are looked up instead of projected again. Update must run before any lookup, and again whenever
 * the shape changes; the lookups trust the stored layout.
 */
#include "CornerTable.h"

#include <algorithm>
#include <cmath>

namespace zanto {

QRect ScreenBox(int32_t left, int32_t top, int32_t right, int32_t bottom, qreal margin, qreal ratio)
{
    // Matches the half-pixel translation PrepareCanvas applies at ratios other than 1. For
    // example, at ratio 2 with margin 0.5, coordinate 10 gives 19 as low and 23 as high.
    const qreal shift = ratio != 1.0 ? 0.5 : 0.0;
    const auto low = [&](int32_t v) { return static_cast<int>(std::floor(ratio * (v + shift - margin))) - 1; };
    const auto high = [&](int32_t v) { return static_cast<int>(std::ceil(ratio * (v + shift + margin))) + 1; };
    return QRect(QPoint(low(left), low(top)), QPoint(high(right), high(bottom)));
}

void CornerTable::Update(const PitShape& shape)
{
    const Projection& lens = shape.Lens;
    const int32_t n = shape.FieldCount;
    // The initial counts of -1 match no real board, so the first call fills the table.
    if (n == fieldCount_ && shape.Deep == deep_ && lens.CellSize == lens_.CellSize
        && lens.BoardSize == lens_.BoardSize && lens.EyeDistance == lens_.EyeDistance)
        return;
    // Layers run from 0 to Deep, and the last one's far face lies at depth Deep + 1.
    const int32_t depths = shape.Deep + 2;
    // Formed exactly as PlaceCube forms a corner, so ProjectPoint sees the same numbers.
    const Real half = static_cast<Real>(n) * 0.5L;
    table_.assign(static_cast<std::size_t>((n + 1) * depths), 0);
    for (int32_t depth = 0; depth < depths; ++depth)
        for (int32_t i = 0; i <= n; ++i) {
            const Real coordinate = static_cast<Real>(i) - half;
            table_[static_cast<std::size_t>(depth * (n + 1) + i)]
                = ProjectPoint({coordinate, coordinate, static_cast<Real>(depth)}, lens).X;
        }
    fieldCount_ = n;
    deep_ = shape.Deep;
    lens_ = lens;
}

int32_t CornerTable::Projected(int32_t boundary, int32_t depth) const
{
    // With FieldCount 5, boundary 3 at depth 2 is entry 2 * 6 + 3 = 15. The boundary must stay
    // within 0 .. FieldCount, since at() checks only the combined index.
    return table_.at(static_cast<std::size_t>(depth * (fieldCount_ + 1) + boundary));
}

CubePixels CornerTable::Cube(int32_t x, int32_t y, int32_t layer) const
{
    const int32_t near = layer;
    const int32_t far = layer + 1;
    const auto at = [&](int32_t i, int32_t j, int32_t depth) { return QPoint(Projected(i, depth), Projected(j, depth)); };
    // The order is the corner numbering the drawing functions index by: 0 to 3 on the y + 1 side,
    // 4 to 7 on the y side.
    return {at(x, y + 1, near), at(x + 1, y + 1, near), at(x + 1, y + 1, far), at(x, y + 1, far),
            at(x, y, near),     at(x + 1, y, near),     at(x + 1, y, far),     at(x, y, far)};
}

QRect CornerTable::CubeBounds(int32_t x, int32_t y, int32_t layer, qreal margin, qreal ratio) const
{
    const int32_t near = layer;
    const int32_t far = layer + 1;
    // Either the near or the far edge can reach further out, depending on the cube's side of the
    // centre line, so both are compared.
    const int32_t left = std::min(Projected(x, near), Projected(x, far));
    const int32_t right = std::max(Projected(x + 1, near), Projected(x + 1, far));
    const int32_t top = std::min(Projected(y, near), Projected(y, far));
    const int32_t bottom = std::max(Projected(y + 1, near), Projected(y + 1, far));
    return ScreenBox(left, top, right, bottom, margin, ratio);
}

} // namespace zanto
