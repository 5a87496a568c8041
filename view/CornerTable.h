#pragma once

#include "PitPainter.h"

#include <QRect>

#include <cstdint>
#include <vector>

namespace zanto {

// The screen pixels primitives between the logical corners left, top .. right, bottom may
// touch at the ratio, widened by margin logical pixels for the pen and by the raster's rounding.
QRect ScreenBox(int32_t left, int32_t top, int32_t right, int32_t bottom, qreal margin, qreal ratio);

// Every corner of the pit lies on the lattice of cell boundaries and layer depths, and X and
// Y project alike: one value per boundary and depth, computed once per layout, gives every
// corner ProjectCube gives.
class CornerTable {
public:
    // Recomputes the table when the shape differs from the one it holds.
    void Update(const PitShape& shape);

    int32_t Projected(int32_t boundary, int32_t depth) const;
    Pixel Corner(int32_t x, int32_t y, int32_t depth) const { return {Projected(x, depth), Projected(y, depth)}; }
    CubePixels Cube(int32_t x, int32_t y, int32_t layer) const;

    // The screen pixels a cube's primitives may touch at the ratio: its projected corners,
    // widened by margin logical pixels for the pen and by the rounding of the raster.
    QRect CubeBounds(int32_t x, int32_t y, int32_t layer, qreal margin, qreal ratio) const;

    int32_t FieldCount() const { return fieldCount_; }
    int32_t Deep() const { return deep_; }

private:
    std::vector<int32_t> table_;
    int32_t fieldCount_ = -1;
    int32_t deep_ = -1;
    Projection lens_;
};

} // namespace zanto
