#include "RasterRules.h"

#include <cmath>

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
    return size < StretchBase + period ? size : StretchBase + (size - StretchBase) % period;
}

// The first screen pixel whose centre lies beyond the left edge of the outline pen's stroke,
// which is ratio logical pixels wide around the shifted line.
int32_t FaceEdge(qreal ratio, int32_t v)
{
    return static_cast<int32_t>(std::floor(ratio * v - 0.5)) + 1;
}

int32_t WholePixelPeriod(qreal ratio)
{
    for (int32_t period = 1; period <= 4; ++period) {
        const qreal pixels = ratio * period;
        if (pixels == std::floor(pixels))
            return period;
    }
    return 0;
}

} // namespace zanto
