#pragma once

#include "GameState.h"
#include "PitPainter.h"
#include "RasterRules.h"

#include <QImage>
#include <QRect>

#include <array>
#include <map>
#include <vector>

namespace zanto {

class CornerTable;

// Faster ways to paint parts of the pit picture, each giving the pixels the plain painter
// gives where its condition holds. What they assume of Qt is in RasterRules.h.

// Copies of whole bitmaps and of one rectangle between bitmaps of the same size and format.
// The whole copy reuses the target's storage whenever nobody else still holds it.
void CopyPixels(QImage& target, const QImage& source);
void CopyRect(QImage& target, const QImage& source, QRect area);

// The face raster of rule 1 for a rectangle that lies whole inside the bitmap; Scale 0 where
// the rule does not hold or the rectangle reaches outside.
FaceRaster FillableFace(const QImage& bitmap, const Pixel& topLeft, const Pixel& bottomRight);
// A face drawn with the outline pen and a solid brush of colour inside, written straight into
// the bitmap at whole screen pixels; raster from FillableFace, Scale not 0.
void FillFaceAtWholePixels(QImage& bitmap, FaceRaster raster, const Pixel& topLeft, const Pixel& bottomRight,
                           QRgb inside);

// The piece pen's outline of a near face, as Qt draws it, set from the pixels Qt drew once
// for that size and screen-pixel phase. Only at ratios where rule 2 holds.
class OutlineStamps {
public:
    static bool Fit(qreal ratio) { return WholePixelPeriod(ratio) != 0; }
    void Stamp(QImage& bitmap, const Pixel& topLeft, const Pixel& bottomRight);
    // A new layout brings other sizes; the old ones would only pile up.
    void Forget() { stamps_.clear(); }

private:
    struct Run {
        int32_t Row;
        int32_t First;
        int32_t Last; // excluded
    };
    // By ratio, width, height and the phases of the left and top edges.
    std::map<std::array<qreal, 5>, std::vector<Run>> stamps_;
};

// A face drawn with the outline pen and a solid brush, at a ratio where rule 1 does not hold,
// set from the pixels Qt drew once for a small face of the same phases, its middle row and
// column repeated to the face's size (rule 3).
class FaceStamps {
public:
    // Where rule 3 holds, for a face inside the bitmap: Qt draws one that reaches beyond an
    // edge by another way, which may leave other pixels inside.
    static bool Fit(const QImage& bitmap, const Pixel& topLeft, const Pixel& bottomRight);
    void Stamp(QImage& bitmap, const Pixel& topLeft, const Pixel& bottomRight, QRgb inside);
    void Forget() { patterns_.clear(); }

private:
    enum class Paint : uint8_t { None, Outline, Inside };
    struct Run {
        int32_t First;
        int32_t Last; // excluded
        Paint Kind;
    };
    // The small face's runs by row, in the screen pixels of the bitmap it was drawn on.
    struct Pattern {
        int32_t Top = 0;
        std::vector<std::vector<Run>> Rows;
        int32_t MiddleRow = 0;
        int32_t MiddleColumn = 0;
        Pixel Origin; // the small face's top-left corner, in logical pixels
    };
    const Pattern& PatternFor(qreal ratio, int32_t width, int32_t height, int32_t phaseX, int32_t phaseY);

    // By ratio, the small face's width and height, and the phases of its left and top edges.
    std::map<std::array<qreal, 5>, Pattern> patterns_;
};

// Whether every screen pixel of the cube (x, y, layer) is painted over by near faces of
// nearer layers of the pit, which a rebuild paints after it; false where that is not known.
bool HiddenBehindNearerFaces(const CornerTable& table, const PitGrid& pit, int32_t x, int32_t y, int32_t layer,
                             qreal ratio);

// Whether CopyWallsAroundTopFaces may be used at the ratio.
bool TopFacesCoverTheirWalls(qreal ratio);
// The walls into the stack picture except under the near faces of the occupied cells of layer
// 0 that FillFaceAtWholePixels will paint: a rebuild overwrites them unseen.
void CopyWallsAroundTopFaces(QImage& stack, const QImage& walls, const CornerTable& table, const CellLayer& top);

} // namespace zanto
