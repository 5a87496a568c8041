#pragma once

#include "PitPainter.h"

#include <QImage>

#include <optional>
#include <vector>

class QPainter;

namespace zanto {

class CornerTable;

// The walls' pieces filled with the brush and outlined with the one-pixel outline pen straight
// into the bitmap, row by row, instead of through Qt's polygon drawing, which costs a quarter
// of a resize. By rule 5 the pixels are the plain painter's but along slanted edges.

// Every wall piece of the pit, in the order DrawWalls paints them.
std::vector<WallPiece> AllWallPieces(const CornerTable& table);
std::vector<WallPiece> AllWallPieces(const PitShape& shape);

// One piece filled where rule 5 holds for it; false, with nothing painted, elsewhere. What
// reaches beyond the bitmap is cut off, as Qt cuts it. Every row is worked out from the edges,
// as FillWallPieces does only where a slanted one takes part.
bool FillWallPiece(QImage& bitmap, const WallPiece& piece, QRgb inside);

// The pieces in their order, with the canvas's pen and brush, on the bitmap the canvas paints
// on: each run of them that the filler takes row by row, the rows shared out among as many
// threads in bands of about equal work; the pieces it leaves drawn by Qt in between. With a colour to clear
// with, every row is first filled with it, on the same threads, just before its pieces. With
// a twin, a painter on a bitmap of the same size and format with the same pen, brush and
// canvas, that bitmap gets the same pixels wherever these are painted, each row as soon as it
// is finished, which costs less than copying the whole picture after.
void FillWallPieces(QPainter& canvas, QImage& bitmap, const std::vector<WallPiece>& pieces, int threads,
                    std::optional<QRgb> clear = std::nullopt, QPainter* twin = nullptr);

// PlainWalls with the pieces so filled: the walls the renderer shows, pixel for pixel.
QImage FilledWalls(const PitShape& shape, qreal ratio, int threads = 1);

} // namespace zanto
