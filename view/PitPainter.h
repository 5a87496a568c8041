#pragma once

#include "GameState.h"
#include "Projection.h"

#include <QPoint>
#include <QRgb>

#include <array>
#include <cstdint>
#include <functional>

class QColor;
class QImage;
class QPainter;
class QPen;

namespace zanto {

// The plain painting of the pit picture, one cube and one projection at a time, by Qt's own
// calls and nothing else: the reference that every faster way of painting must match pixel
// for pixel, the walls' span filler but for the pixels rule 5 leaves to Qt's rounding.

QColor LayerColor(int32_t layer);
QColor WallColor();
QColor BackgroundColor();
QPen OutlinePen();
// The outline pen's colour as the bitmaps' pixels hold it, for what sets pixels itself.
QRgb OutlineRgb();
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

// A wall piece's quadrilateral, by its corners in the order the polygon goes round.
using WallPiece = std::array<QPoint, 4>;

// The four wall pieces of position j in layer i, in the order they are painted: the faces
// toward the pit's inside of the cubes (j, 0, i), (j, N - 1, i), (0, j, i) and (N - 1, j, i),
// whose corners are given.
std::array<WallPiece, 4> WallPieces(const CubePixels& top, const CubePixels& bottom, const CubePixels& left,
                                    const CubePixels& right);

// The wall pieces of every layer, then the floor over their lower edges.
void DrawWalls(QPainter& canvas, const PitShape& shape);
// The floor cells: the far faces of the bottom layer's cubes.
void DrawFloor(QPainter& canvas, const PitShape& shape);

void DrawLayer(QPainter& canvas, const PitShape& shape, const CellLayer& cells, int32_t layer);
void DrawStack(QPainter& canvas, const PitShape& shape, const PitGrid& pit);

// A new bitmap of the square at the ratio, every pixel the background, painted by `paint` on
// a prepared canvas with the outline pen and the walls' brush; a null image for an empty
// square. The walls begin so, whoever paints them.
QImage PaintedWalls(const PitShape& shape, qreal ratio, const std::function<void(QPainter&, QImage&)>& paint);

// The three pictures painted plainly, each over the one before.
QImage PlainWalls(const PitShape& shape, qreal ratio);
void PaintPlainStack(QImage& bitmap, const PitShape& shape, const PitGrid& pit);
void PaintPlainOutline(QImage& bitmap, const PitShape& shape, const CellLayer& cells, int32_t layer);
// The settled cubes and the piece's outline painted plainly over the walls.
QImage PlainFrameOver(QImage walls, const GameState& state);
QImage PlainFrame(const GameState& state, qreal ratio);

} // namespace zanto
