#pragma once

#include "Projection.h"
#include "RasterRules.h"

#include <QImage>

namespace zanto {

// The face raster of rule 1 for a rectangle that lies whole inside the bitmap; Scale 0 where
// the rule does not hold or the rectangle reaches outside.
FaceRaster FillableFace(const QImage& bitmap, const Pixel& topLeft, const Pixel& bottomRight);
// A face drawn with the outline pen and a solid brush of colour inside, written straight into
// the bitmap at whole screen pixels; raster from FillableFace, Scale not 0.
void FillFaceAtWholePixels(QImage& bitmap, FaceRaster raster, const Pixel& topLeft, const Pixel& bottomRight,
                           QRgb inside);

} // namespace zanto
