/*
 * Plain arithmetic on logical coordinates and the screen ratio tells which pixels a painted shape
 * takes. The functions keep no state. WholePixelPeriod's result can serve as StretchedFrom's
 * period once 0 is ruled out, and OnSlantedEdge measures from PenMiddle's lines.
 */
#include "RasterRules.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace zanto {

FaceRaster FaceRasterAt(qreal ratio, const Pixel& topLeft, const Pixel& bottomRight)
{
    const int32_t width = bottomRight.X - topLeft.X;
    const int32_t height = bottomRight.Y - topLeft.Y;
    if (ratio == 1.0 && width >= 1 && height >= 1)
        return {1, 0};
    if (ratio == 2.0 && width >= 2 && height >= 2)
        return {2, 1};
    return {};
}

int32_t StretchedFrom(int32_t size, int32_t period)
{
    // With period 2, size 13 becomes 8 + 5 % 2 = 9; a period of 0 would divide by zero from size 8
    // up.
    return size < StretchBase + period ? size : StretchBase + (size - StretchBase) % period;
}

// The first screen pixel whose centre lies beyond the left edge of the outline pen's stroke,
// which is ratio logical pixels wide around the shifted line.
int32_t FaceEdge(qreal ratio, int32_t v)
{
    // A centre exactly on the edge is left out: ratio 1.5 and v = 3 give floor(4.0) + 1 = 5.
    return static_cast<int32_t>(std::floor(ratio * v - 0.5)) + 1;
}

int32_t WholePixelPeriod(qreal ratio)
{
    // Ratio 1.25 gives 4, which is 5 screen pixels.
    for (int32_t period = 1; period <= 4; ++period) {
        const qreal pixels = ratio * period;
        if (pixels == std::floor(pixels))
            return period;
    }
    return 0;
}

bool SlantedEdgesHold(qreal ratio)
{
    return ratio == 1.0 || ratio == 1.5 || ratio == 2.0;
}

bool OnSlantedEdge(const Quadrilateral& shape, qreal ratio, int x, int y)
{
    const qreal px = x + 0.5;
    const qreal py = y + 0.5;
    for (std::size_t i = 0; i < shape.size(); ++i) {
        const QPoint& from = shape.at(i);
        const QPoint& to = shape.at((i + 1) % shape.size());
        const qreal ax = PenMiddle(ratio, from.x());
        const qreal ay = PenMiddle(ratio, from.y());
        const qreal dx = PenMiddle(ratio, to.x()) - ax;
        const qreal dy = PenMiddle(ratio, to.y()) - ay;
        // Skipping edges of no length also keeps the division below from 0 / 0.
        if (dx == 0 || dy == 0)
            continue;
        // The distance from the segment.
        const qreal t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
        if (std::hypot(px - (ax + t * dx), py - (ay + t * dy)) <= ratio / 2 + SlantReach)
            return true;
    }
    return false;
}

} // namespace zanto
