#pragma once

#include "Pixel.h"

#include <QPoint>
#include <QtGlobal>

#include <array>
#include <cmath>
#include <cstdint>

namespace zanto {

// What the shortcuts and the paint box assume of Qt's raster engine, written down here and
// nowhere else, each rule pinned by a test that paints with Qt and compares: rules 1 to 4
// and 6 by tst_raster_rules, rule 5 by tst_wall_fill, whose model of it is the walls' span
// filler. A change in Qt shows there first.
//
// Rule 1, the face: DrawRectangle with the one-pixel outline pen and a solid brush, at a
// whole ratio k of 1 or 2, covers the screen pixels k x1 .. k x2 - 1 by k y1 .. k y2 - 1: the
// outline is the outer k pixels on every side, the brush fills the rest. At k = 2 the stroke's
// joins leave out the leftmost pixel of the first and the last row, which keep what was there.
// It holds where the rectangle is at least two logical pixels wide and high (a narrower one is
// drawn as a line); at ratio 1 for every rectangle that is not empty.
//
// Rule 2, the move: at a ratio where a move by `period` logical pixels is a whole number of
// screen pixels, a shape moved by a multiple of `period` is painted moved by the same screen
// pixels. Where the piece pen's outline is cut at the bitmap's edges, the pixels inside stay
// as they were; a face with the outline pen that reaches beyond an edge may differ inside.

// Rule 3, the stretch: at a ratio where rule 2 holds, the face of DrawRectangle with the
// outline pen and a solid brush whose width is `period` logical pixels larger is the face
// with one screen column in its middle repeated ratio * period times more, and likewise for
// the height and a row; so every face is a face of at most StretchBase + period - 1 logical
// pixels each way, its middle repeated.
constexpr int32_t StretchBase = 8;
int32_t StretchedFrom(int32_t size, int32_t period);

// Rule 4, the extent: at a ratio where rule 2 holds, a face of DrawRectangle from (x1, y1)
// to (x2, y2) paints nothing outside the columns FaceEdge(x1) .. FaceEdge(x2) - 1 and the rows
// FaceEdge(y1) .. FaceEdge(y2) - 1, and every pixel inside but for holes at its corners, which
// lie within HoleReach pixels of a corner each way. So neighbouring faces meet without a gap.
constexpr int32_t HoleReach = 2;
int32_t FaceEdge(qreal ratio, int32_t v);

struct FaceRaster {
    int32_t Scale = 0;       // screen pixels per logical pixel; 0 where rule 1 does not hold
    int32_t CornerInset = 0; // leftmost pixels the first and last row leave out
};

FaceRaster FaceRasterAt(qreal ratio, const Pixel& topLeft, const Pixel& bottomRight);

// The smallest move in logical pixels that rule 2 holds for at the ratio; 0 where there is
// none of at most four pixels.
int32_t WholePixelPeriod(qreal ratio);

// Rule 5, the slanted edge: at the ratios SlantedEdgesHold names, a quadrilateral drawn with
// the outline pen and a solid brush, each of whose corners ends a slanted edge and none of
// whose edges has no length, is what a fill by pixel centres gives: on each row the brush on
// the pixels whose centres lie between its edges (the far edge's pixel taken, the near one's
// not) and the pen on those within half its width of an edge, measured from the corners'
// PenMiddle, the brush's at ratio 1 from half a pixel up and left of it. Where Qt's pixels
// differ from that, they lie within SlantReach screen pixels beyond the pen's half width of
// a slanted edge, where Qt rounds its own way; OnSlantedEdge tells those pixels. A corner
// between two edges along the axes has no such rule: Qt's joins leave it ragged.
constexpr qreal SlantReach = 1.5;
bool SlantedEdgesHold(qreal ratio);
using Quadrilateral = std::array<QPoint, 4>; // its corners in the order it goes round
bool OnSlantedEdge(const Quadrilateral& shape, qreal ratio, int x, int y);

// Where the outline pen's middle runs through the logical coordinate v, in screen pixels:
// PrepareCanvas's half-pixel shift at ratios other than 1, the pixel right of and below the
// coordinate at ratio 1.
inline qreal PenMiddle(qreal ratio, int v)
{
    return ratio * (v + 0.5);
}

// Rule 6, the image's place: QPainter::drawImage of an image whose pixel ratio is the
// device's, through a painter whose transform is a scale by that ratio alone, puts the
// image's pixels one to one on screen pixels, the first on ImagePixel(v) each way for the
// screen coordinate v it is drawn at: v rounded, halves up, so at ratio 1.5 an image at 9
// (13.5 on the screen) starts on pixel 14. It holds where v is exact, as every whole logical
// place is at ratios such as 1, 1.25, 1.5 and 2, and lies from 0 to the device's last pixel;
// the image may reach beyond the right and bottom edges. At a negative v Qt rounds and cuts
// the image its own way, and at a ratio such as 1.1 its halves come out a little off.
inline int ImagePixel(qreal v)
{
    return static_cast<int>(std::floor(v + 0.5));
}

} // namespace zanto
