#pragma once

#include "Projection.h"
#include "RasterRules.h"

#include <QBrush>
#include <QImage>
#include <QPen>

#include <array>
#include <cstdint>
#include <map>
#include <vector>

namespace zanto {

// A rectangle Qt drew once, away from every edge of a bitmap of its own, kept as the runs of
// colour it left there; by rule 2 the same size at the same phase paints the same runs
// wherever it goes.
struct StampRuns {
    struct Run {
        int32_t Row;
        int32_t First;
        int32_t Last; // excluded
        QRgb Color;
    };
    std::vector<Run> Runs; // row by row, left to right
    Pixel Origin;          // where the rectangle's top-left corner was, in logical pixels
    // The screen row and column in the middle of what was painted, the ones a stretch repeats.
    int32_t MiddleRow = 0;
    int32_t MiddleColumn = 0;
};

// The stamps of one pen and brush, by ratio, size and the phases of the left and top edges.
class StampCache {
public:
    StampCache(QPen pen, QBrush brush, QRgb background);
    // The stamp of a rectangle of that size with its top-left corner at the corner's phase;
    // drawn the first time that ratio, size and phase come.
    const StampRuns& For(qreal ratio, int32_t width, int32_t height, const Pixel& corner);
    // A new layout brings other sizes; the old ones would only pile up.
    void Forget() { stamps_.clear(); }

private:
    QPen pen_;
    QBrush brush_;
    QRgb background_; // what the bitmap it is drawn on holds where Qt paints nothing
    std::map<std::array<qreal, 5>, StampRuns> stamps_;
};

// The piece pen's outline of a near face, as Qt draws it, set from the pixels Qt drew once
// for that size and screen-pixel phase. Only at ratios where rule 2 holds.
class OutlineStamps {
public:
    OutlineStamps();
    static bool Fit(qreal ratio) { return WholePixelPeriod(ratio) != 0; }
    void Stamp(QImage& bitmap, const Pixel& topLeft, const Pixel& bottomRight);
    void Forget() { stamps_.Forget(); }

private:
    StampCache stamps_;
};

// A face drawn with the outline pen and a solid brush, at a ratio where rule 1 does not hold,
// set from the pixels Qt drew once for a small face of the same phases, its middle row and
// column repeated to the face's size (rule 3).
class FaceStamps {
public:
    FaceStamps();
    // Where rule 3 holds, for a face inside the bitmap: Qt draws one that reaches beyond an
    // edge by another way, which may leave other pixels inside.
    static bool Fit(const QImage& bitmap, const Pixel& topLeft, const Pixel& bottomRight);
    void Stamp(QImage& bitmap, const Pixel& topLeft, const Pixel& bottomRight, QRgb inside);
    void Forget() { stamps_.Forget(); }

private:
    StampCache stamps_; // its brush's runs take the face's own colour when stamped
};

} // namespace zanto
