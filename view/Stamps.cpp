#include "Stamps.h"

#include "ImageRows.h"
#include "PitPainter.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

namespace zanto {

namespace {

// No colour of the game: what a face stamp's bitmap keeps where Qt paints nothing.
constexpr QRgb Untouched = 0xff123456;

// The brush a face stamp is drawn with; its runs take the face's own colour when set.
QRgb InsideMarker()
{
    return LayerColor(3).rgb();
}

int32_t FloorMod(int32_t value, int32_t period)
{
    const int32_t rest = value % period;
    return rest < 0 ? rest + period : rest;
}

// The room around a rectangle drawn once to be stamped: beyond the pen's half width, its
// round joins and the raster's rounding, in whole periods so the rectangle keeps its phase.
int32_t StampMargin(int32_t period)
{
    return (4 + period - 1) / period * period;
}

// The runs of every colour but the background, row by row, and the middle of what they cover.
void TakeRuns(const QImage& scratch, QRgb background, StampRuns& stamp)
{
    int32_t top = scratch.height();
    int32_t bottom = -1;
    int32_t left = scratch.width();
    int32_t right = -1;
    for (int32_t y = 0; y < scratch.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(scratch.constScanLine(y));
        for (int32_t x = 0; x < scratch.width();) {
            const int32_t first = x;
            while (x < scratch.width() && row[x] == row[first])
                ++x;
            if (row[first] == background)
                continue;
            stamp.Runs.push_back({y, first, x, row[first]});
            top = std::min(top, y);
            bottom = std::max(bottom, y);
            left = std::min(left, first);
            right = std::max(right, x - 1);
        }
    }
    if (bottom < top)
        return;
    stamp.MiddleRow = (top + bottom) / 2;
    stamp.MiddleColumn = (left + right) / 2;
}

// The runs of colour From set in To; opaque pixels are never 0, so the default changes none.
struct Recolour {
    QRgb From = 0;
    QRgb To = 0;
};

// The stamp's runs set into the bitmap with the rectangle's corner at topLeft, cut to the
// bitmap, its middle column stretchX and its middle row stretchY screen pixels longer. Inlined
// so that the outline's stamps, neither stretched nor recoloured, lose the work of both: a
// move sets thousands of short runs.
[[gnu::always_inline]] inline void PutStamp(QImage& bitmap, const StampRuns& stamp, const Pixel& topLeft,
                                            int32_t stretchX, int32_t stretchY, Recolour recolour = {})
{
    const qreal ratio = bitmap.devicePixelRatio();
    const auto shiftX = static_cast<int32_t>(std::lround(ratio * (topLeft.X - stamp.Origin.X)));
    const auto shiftY = static_cast<int32_t>(std::lround(ratio * (topLeft.Y - stamp.Origin.Y)));
    const ImageRows rows(bitmap);
    for (const StampRuns::Run& run : stamp.Runs) {
        // Past the middle everything moves by the stretch; the middle row itself repeats.
        const int32_t firstRow = shiftY + run.Row + (run.Row > stamp.MiddleRow ? stretchY : 0);
        const int32_t lastRow = firstRow + (run.Row == stamp.MiddleRow ? stretchY : 0); // included
        // Cut to the bitmap once for all the rows the run repeats on.
        const int32_t first = std::max(shiftX + run.First + (run.First > stamp.MiddleColumn ? stretchX : 0), 0);
        const int32_t last = std::min(shiftX + run.Last + (run.Last > stamp.MiddleColumn ? stretchX : 0), rows.Width());
        if (first >= last)
            continue;
        const QRgb color = run.Color == recolour.From ? recolour.To : run.Color;
        for (int32_t y = std::max(firstRow, 0); y <= std::min(lastRow, rows.Height() - 1); ++y)
            std::fill(rows.Row(y) + first, rows.Row(y) + last, color);
    }
}

} // namespace

StampCache::StampCache(QPen pen, QBrush brush, QRgb background)
    : pen_(std::move(pen))
    , brush_(std::move(brush))
    , background_(background)
{
}

const StampRuns& StampCache::For(qreal ratio, int32_t width, int32_t height, const Pixel& corner)
{
    const int32_t period = WholePixelPeriod(ratio);
    const int32_t phaseX = FloorMod(corner.X, period);
    const int32_t phaseY = FloorMod(corner.Y, period);
    auto [entry, fresh] = stamps_.try_emplace({ratio, qreal(width), qreal(height), qreal(phaseX), qreal(phaseY)});
    StampRuns& stamp = entry->second;
    if (!fresh)
        return stamp;
    const int32_t margin = StampMargin(period);
    stamp.Origin = {margin + phaseX, margin + phaseY};
    QImage scratch = NewBitmap(std::max(width, height) + 2 * margin + period, ratio);
    scratch.fill(background_);
    {
        QPainter canvas(&scratch);
        PrepareCanvas(canvas);
        canvas.setPen(pen_);
        canvas.setBrush(brush_);
        DrawRectangle(canvas, stamp.Origin, {stamp.Origin.X + width, stamp.Origin.Y + height});
    }
    TakeRuns(scratch, background_, stamp);
    return stamp;
}

// The piece's outline, the rectangle drawn with the 3-pixel pen and its round joins, goes
// through Qt's stroker, by far the dearest part of a move; a stamp of each size and phase
// sets the same pixels.
OutlineStamps::OutlineStamps()
    : stamps_(PiecePen(), Qt::NoBrush, QColor(Qt::black).rgb())
{
}

void OutlineStamps::Stamp(QImage& bitmap, const Pixel& topLeft, const Pixel& bottomRight)
{
    const int32_t width = bottomRight.X - topLeft.X;
    const int32_t height = bottomRight.Y - topLeft.Y;
    if (width <= 0 || height <= 0)
        return; // DrawRectangle draws nothing either
    PutStamp(bitmap, stamps_.For(bitmap.devicePixelRatio(), width, height, topLeft), topLeft, 0, 0);
}

FaceStamps::FaceStamps()
    : stamps_(OutlinePen(), QColor::fromRgb(InsideMarker()), Untouched)
{
}

bool FaceStamps::Fit(const QImage& bitmap, const Pixel& topLeft, const Pixel& bottomRight)
{
    const qreal ratio = bitmap.devicePixelRatio();
    return WholePixelPeriod(ratio) != 0 && topLeft.X >= 0 && topLeft.Y >= 0 && ratio * bottomRight.X <= bitmap.width()
        && ratio * bottomRight.Y <= bitmap.height();
}

void FaceStamps::Stamp(QImage& bitmap, const Pixel& topLeft, const Pixel& bottomRight, QRgb inside)
{
    const int32_t width = bottomRight.X - topLeft.X;
    const int32_t height = bottomRight.Y - topLeft.Y;
    if (width <= 0 || height <= 0)
        return; // DrawRectangle draws nothing either
    const qreal ratio = bitmap.devicePixelRatio();
    const int32_t period = WholePixelPeriod(ratio);
    const int32_t smallWidth = StretchedFrom(width, period);
    const int32_t smallHeight = StretchedFrom(height, period);
    const auto stretchX = static_cast<int32_t>(std::lround(ratio * (width - smallWidth)));
    const auto stretchY = static_cast<int32_t>(std::lround(ratio * (height - smallHeight)));
    PutStamp(bitmap, stamps_.For(ratio, smallWidth, smallHeight, topLeft), topLeft, stretchX, stretchY,
             {InsideMarker(), inside | 0xff000000});
}

} // namespace zanto
