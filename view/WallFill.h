#pragma once

#include <QImage>
#include <QPoint>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace zanto {

// A wall piece's quadrilateral, by its corners in the order the polygon goes round.
using WallPiece = std::array<QPoint, 4>;

// The wall pieces filled with the brush and outlined with the one-pixel outline pen straight
// into the bitmap, row by row, instead of through Qt's polygon drawing, which costs a quarter
// of a resize. Its edges along the square's axes land on the screen pixels Qt's land on, and
// so does everything inside: only the pixels along a slanted edge may differ, which Qt's
// raster leaves to its own rounding. False, with nothing painted, where that does not hold:
// at other ratios, for a corner between two edges along the axes (whose joins Qt leaves
// ragged), or for an edge of no length. What reaches beyond the bitmap is cut off, as Qt cuts it.
bool FillWallPiece(QImage& bitmap, const WallPiece& piece, QRgb inside);

// The pieces in their order, as FillWallPiece fills them one after the other: each run of
// them that the filler takes with the bitmap's rows shared out among as many threads, since a
// resize of a large pit is to show within one frame of a 60 Hz screen and one thread takes a
// third of that for the walls alone; the pieces it leaves to Qt given to byQt in between.
// With a colour to clear with, every row is first filled with it, on the same threads.
void FillWallPieces(QImage& bitmap, const std::vector<WallPiece>& pieces, QRgb inside, int threads,
                    const std::function<void(const WallPiece&)>& byQt, std::optional<QRgb> clear = std::nullopt);

// Whether the screen pixel at column x, row y lies within reach of a slanted edge of the
// piece, where FillWallPiece and Qt may differ.
bool OnSlantedEdge(const WallPiece& piece, qreal ratio, int x, int y);

} // namespace zanto
