#include "FaceFill.h"

#include <algorithm>
#include <cstddef>

namespace zanto {

namespace {

constexpr QRgb OutlineRgb = 0xff000000;

} // namespace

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

} // namespace zanto
