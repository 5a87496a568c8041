/*
 * Paints a face by writing its pixels row by row, without a QPainter. FillableFace settles whether
 * that can be done and yields the raster; FillFaceAtWholePixels does no bounds test itself, so it
 * needs that raster with the same bitmap and corners.
 */
#include "FaceFill.h"

#include "ImageRows.h"
#include "PitPainter.h"

namespace zanto {

FaceRaster FillableFace(const QImage& bitmap, const Pixel& topLeft, const Pixel& bottomRight)
{
    const FaceRaster raster = FaceRasterAt(bitmap.devicePixelRatio(), topLeft, bottomRight);
    const int32_t scale = raster.Scale;
    // Corners are logical, the bitmap's size is in screen pixels: at scale 2 a right edge of 50
    // just fits a width of 100.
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
    const QRgb outline = OutlineRgb();
    const ImageRows rows(bitmap);
    for (int32_t y = top; y < bottom; ++y) {
        if (y < top + scale || y >= bottom - scale) {
            // Only the outermost two rows are inset, and only at the left: with left 10 and inset
            // 1 they start at 11.
            const bool edgeRow = y == top || y == bottom - 1;
            rows.Fill(y, left + (edgeRow ? raster.CornerInset : 0), right, outline);
        } else if (right - left <= 2 * scale) {
            rows.Fill(y, left, right, outline); // too narrow for an inside
        } else {
            rows.Fill(y, left, left + scale, outline);
            rows.Fill(y, left + scale, right - scale, inside);
            rows.Fill(y, right - scale, right, outline);
        }
    }
}

} // namespace zanto
