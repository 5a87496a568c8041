#pragma once

#include "GameState.h"
#include "Projection.h"
#include "WallFill.h"

#include <QPoint>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

class QColor;
class QImage;
class QPainter;
class QPen;

namespace zanto {

// The plain painting of the pit picture, one cube and one projection at a time: the reference
// that every faster way of painting must match pixel for pixel.

QColor LayerColor(int32_t layer);
QColor WallColor();
QColor BackgroundColor();
QPen OutlinePen();
QPen PiecePen();

// What the painting depends on besides the cells: the board, the depth and the projection.
struct PitShape {
    int32_t FieldCount = 0;
    int32_t Deep = 0;
    Projection Lens;

    static PitShape Of(const GameState& state);
};

// A bitmap of side logical pixels at the given ratio; a null image when side is 0.
QImage NewBitmap(int32_t side, qreal ratio);

// No antialiasing, and at a higher ratio the half-pixel shift that keeps every line on the
// logical pixel it has at ratio 1.
void PrepareCanvas(QPainter& canvas);

// The rectangle rule: outline and inside on columns x1 .. x2 - 1 and rows y1 .. y2 - 1.
void DrawRectangle(QPainter& canvas, const Pixel& topLeft, const Pixel& bottomRight);

// A cube's eight corners, CubeTemplate's numbering, on the square.
using CubePixels = std::array<QPoint, 8>;
CubePixels ProjectCube(const PitShape& shape, int32_t x, int32_t y, int32_t layer);

// A face's four corners by CubeTemplate's numbering, in the order its polygon goes round.
using FaceCorners = std::array<int, 4>;

// The side faces of an occupied cell that show: turned toward the centre line and with an
// empty neighbour behind them in the same cell layer.
struct SideFaces {
    bool HighX = false;
    bool LowX = false;
    bool HighY = false;
    bool LowY = false;

    // Each face's corners in the order its polygon goes round, the faces in the order they
    // are painted; what a face covers follows from the same corners.
    static constexpr std::array<FaceCorners, 4> Corners = {{{1, 2, 6, 5}, {0, 3, 7, 4}, {0, 3, 2, 1}, {7, 4, 5, 6}}};

    // Calls visit with the corners of each face that shows, in that order.
    template <typename Visit>
    void ForEachShown(Visit&& visit) const
    {
        const std::array<bool, 4> shown = {HighX, LowX, HighY, LowY};
        for (std::size_t i = 0; i < shown.size(); ++i)
            if (shown[i])
                visit(Corners[i]);
    }
};
SideFaces ShownSideFaces(const PitShape& shape, const CellLayer& cells, int32_t x, int32_t y, int32_t layer);

void DrawSideFaces(QPainter& canvas, const CubePixels& corners, SideFaces faces);
void DrawNearFace(QPainter& canvas, const CubePixels& corners);
void DrawCube(QPainter& canvas, const PitShape& shape, const CellLayer& cells, int32_t x, int32_t y, int32_t layer);

// How the wall pieces are painted: by the span filler wherever it holds (on a canvas over an
// image), else by Qt's polygons; or by Qt's polygons alone, the way to compare the filler with.
enum class WallPaint { Filler, Polygons };

// The four wall pieces of position j in layer i, with the canvas's pen and brush: the walls'
// faces of the cubes (j, 0, i), (j, N - 1, i), (0, j, i) and (N - 1, j, i), whose corners are
// given.
void DrawWallPieces(QPainter& canvas, const CubePixels& top, const CubePixels& bottom, const CubePixels& left,
                    const CubePixels& right, WallPaint paint = WallPaint::Filler);
// The same four pieces, in the order they are drawn, for the filler to take all at once.
void AppendWallPieces(std::vector<WallPiece>& pieces, const CubePixels& top, const CubePixels& bottom,
                      const CubePixels& left, const CubePixels& right);
// Pieces so gathered, in their order, with the canvas's pen and brush on the image it paints
// on: the filler's on that many threads, Qt's polygons where the filler does not hold; the
// image cleared first with the colour, if one is given.
void DrawWallPieces(QPainter& canvas, QImage& bitmap, const std::vector<WallPiece>& pieces, int threads,
                    std::optional<QRgb> clear = std::nullopt);
void DrawWallPieces(QPainter& canvas, const PitShape& shape, int32_t i, int32_t j, WallPaint paint);
// The floor cell (x, y): the far face of the bottom layer's cube.
void FloorCell(const PitShape& shape, int32_t x, int32_t y, Pixel& topLeft, Pixel& bottomRight);

// Every wall piece of the shape, in the order the walls are painted.
std::vector<WallPiece> AllWallPieces(const PitShape& shape);
// With more than one thread, the filler's pieces are shared out among them.
void DrawWalls(QPainter& canvas, const PitShape& shape, WallPaint paint = WallPaint::Filler, int threads = 1);
void DrawLayer(QPainter& canvas, const PitShape& shape, const CellLayer& cells, int32_t layer);
void DrawStack(QPainter& canvas, const PitShape& shape, const PitGrid& pit);

// The three pictures painted plainly, each over the one before.
QImage PlainWalls(const PitShape& shape, qreal ratio, WallPaint paint = WallPaint::Filler, int threads = 1);
void PaintPlainStack(QImage& bitmap, const PitShape& shape, const PitGrid& pit);
void PaintPlainOutline(QImage& bitmap, const PitShape& shape, const CellLayer& cells, int32_t layer);
QImage PlainFrame(const GameState& state, qreal ratio, WallPaint paint = WallPaint::Filler);

} // namespace zanto
