#include "PitPainter.h"

#include "ColorRef.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPen>

namespace zanto {

namespace {

constexpr ColorRef clAqua = 0xFFFF00;
constexpr ColorRef clWhite = 0xFFFFFF;
constexpr ColorRef clBlack = 0x000000;
constexpr ColorRef clRed = 0x0000FF;

const CheckedArray<ColorRef, 9> LayerPalette = [] {
    CheckedArray<ColorRef, 9> palette;
    const std::array<ColorRef, 9> values = {
        0xFF0000, // blue
        0xFF00FF, // fuchsia
        0x008000, // green
        0x00FF00, // lime
        0x000080, // maroon
        0x800000, // navy
        0x008080, // olive
        0x800080, // purple
        0x808000, // teal
    };
    for (int i = 0; i < 9; ++i)
        palette[i] = values[static_cast<std::size_t>(i)];
    return palette;
}();

QPoint ToQPoint(const Pixel& pixel)
{
    return QPoint(pixel.X, pixel.Y);
}

Pixel ToPixel(const QPoint& point)
{
    return {point.x(), point.y()};
}

WallPiece Polygon(const CubePixels& corners, const FaceCorners& order)
{
    WallPiece points;
    std::size_t n = 0;
    for (int corner : order)
        points.at(n++) = corners.at(static_cast<std::size_t>(corner));
    return points;
}

void DrawPolygon(QPainter& canvas, const WallPiece& points)
{
    canvas.drawPolygon(points.data(), static_cast<int>(points.size()));
}

// The floor cell (x, y): the far face of the bottom layer's cube.
void FloorCell(const PitShape& shape, int32_t x, int32_t y, Pixel& topLeft, Pixel& bottomRight)
{
    const CubePixels corners = ProjectCube(shape, x, y, shape.Deep);
    topLeft = ToPixel(corners[7]);
    bottomRight = ToPixel(corners[2]);
}

} // namespace

QColor LayerColor(int32_t layer)
{
    return ToQColor(LayerPalette[layer % 9]);
}

QColor WallColor()
{
    return ToQColor(clAqua);
}

QColor BackgroundColor()
{
    return ToQColor(clWhite);
}

// One logical pixel wide, so twice as many screen pixels at ratio 2.
QPen OutlinePen()
{
    QPen pen(ToQColor(clBlack));
    pen.setStyle(Qt::SolidLine);
    pen.setWidth(1);
    pen.setCosmetic(false);
    return pen;
}

QRgb OutlineRgb()
{
    return ToQColor(clBlack).rgb();
}

QPen PiecePen()
{
    return QPen(ToQColor(clRed), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

PitShape PitShape::Of(const GameState& state)
{
    return {state.FieldCount, state.Deep, Projection::Of(state)};
}

QImage NewBitmap(int32_t side, qreal ratio)
{
    const int pixels = qRound(side * ratio);
    QImage bitmap(pixels, pixels, QImage::Format_RGB32);
    bitmap.setDevicePixelRatio(ratio);
    return bitmap;
}

void PrepareCanvas(QPainter& canvas)
{
    canvas.setRenderHint(QPainter::Antialiasing, false);
    // A one-pixel line lies on the pixel right of and below its coordinate. Wider pens are
    // centred on it, so at a higher ratio the whole picture moves by half a logical pixel to
    // keep each line on the same logical pixel. At ratio 1 nothing moves.
    const qreal ratio = canvas.device()->devicePixelRatioF();
    if (ratio != 1.0)
        canvas.translate(0.5, 0.5);
}

// Qt strokes drawRect(x, y, w, h) on x .. x + w, hence the rectangle one pixel smaller. A
// rectangle one pixel wide or high is all outline, which Qt's drawRect would leave out, so it
// is a line.
void DrawRectangle(QPainter& canvas, const Pixel& topLeft, const Pixel& bottomRight)
{
    if (bottomRight.X <= topLeft.X || bottomRight.Y <= topLeft.Y)
        return;
    const int32_t right = bottomRight.X - 1;
    const int32_t bottom = bottomRight.Y - 1;
    if (right == topLeft.X || bottom == topLeft.Y)
        canvas.drawLine(topLeft.X, topLeft.Y, right, bottom);
    else
        canvas.drawRect(QRect(QPoint(topLeft.X, topLeft.Y), QPoint(right - 1, bottom - 1)));
}

CubePixels ProjectCube(const PitShape& shape, int32_t x, int32_t y, int32_t layer)
{
    CubeCorners corners;
    PlaceCube(corners, shape.FieldCount, x, y, layer);
    CubePixels pixels;
    for (std::size_t i = 0; i < corners.size(); ++i)
        pixels.at(i) = ToQPoint(ProjectPoint(corners.at(i), shape.Lens));
    return pixels;
}

SideFaces ShownSideFaces(const PitShape& shape, const CellLayer& cells, int32_t x, int32_t y, int32_t layer)
{
    const int32_t n = shape.FieldCount;
    CubeCorners corners;
    PlaceCube(corners, n, x, y, layer);
    SideFaces faces;
    faces.HighX = corners[1].X < 0 && x < n - 1 && cells[x + 1][y] == 0;
    faces.LowX = corners[0].X > 0 && x > 0 && cells[x - 1][y] == 0;
    faces.HighY = corners[0].Y < 0 && y < n - 1 && cells[x][y + 1] == 0;
    faces.LowY = corners[7].Y > 0 && y > 0 && cells[x][y - 1] == 0;
    return faces;
}

void DrawSideFaces(QPainter& canvas, const CubePixels& corners, SideFaces faces)
{
    faces.ForEachShown([&](const FaceCorners& order) { DrawPolygon(canvas, Polygon(corners, order)); });
}

void DrawNearFace(QPainter& canvas, const CubePixels& corners)
{
    DrawRectangle(canvas, ToPixel(corners[4]), ToPixel(corners[1]));
}

void DrawCube(QPainter& canvas, const PitShape& shape, const CellLayer& cells, int32_t x, int32_t y, int32_t layer)
{
    const CubePixels corners = ProjectCube(shape, x, y, layer);
    DrawSideFaces(canvas, corners, ShownSideFaces(shape, cells, x, y, layer));
    DrawNearFace(canvas, corners);
}

std::array<WallPiece, 4> WallPieces(const CubePixels& top, const CubePixels& bottom, const CubePixels& left,
                                    const CubePixels& right)
{
    return {Polygon(top, {4, 5, 6, 7}), Polygon(bottom, {0, 1, 2, 3}), Polygon(left, {0, 4, 7, 3}),
            Polygon(right, {1, 2, 6, 5})};
}

void DrawWalls(QPainter& canvas, const PitShape& shape)
{
    const int32_t n = shape.FieldCount;
    canvas.setBrush(WallColor());
    for (int32_t i = 0; i <= shape.Deep; ++i)
        for (int32_t j = 0; j < n; ++j)
            for (const WallPiece& piece : WallPieces(ProjectCube(shape, j, 0, i), ProjectCube(shape, j, n - 1, i),
                                                     ProjectCube(shape, 0, j, i), ProjectCube(shape, n - 1, j, i)))
                DrawPolygon(canvas, piece);
    DrawFloor(canvas, shape);
}

// Drawn over the walls' lower edges.
void DrawFloor(QPainter& canvas, const PitShape& shape)
{
    canvas.setBrush(BackgroundColor());
    for (int32_t x = 0; x < shape.FieldCount; ++x)
        for (int32_t y = 0; y < shape.FieldCount; ++y) {
            Pixel topLeft;
            Pixel bottomRight;
            FloorCell(shape, x, y, topLeft, bottomRight);
            DrawRectangle(canvas, topLeft, bottomRight);
        }
}

void DrawLayer(QPainter& canvas, const PitShape& shape, const CellLayer& cells, int32_t layer)
{
    const int32_t n = shape.FieldCount;
    for (int32_t x = 0; x < n; ++x)
        for (int32_t y = 0; y < n; ++y)
            if (cells[x][y] != 0)
                DrawCube(canvas, shape, cells, x, y, layer);
}

void DrawStack(QPainter& canvas, const PitShape& shape, const PitGrid& pit)
{
    canvas.setBrush(Qt::SolidPattern);
    for (int32_t layer = shape.Deep; layer >= 0; --layer) {
        canvas.setBrush(LayerColor(layer));
        DrawLayer(canvas, shape, pit[layer], layer);
    }
}

QImage PaintedWalls(const PitShape& shape, qreal ratio, const std::function<void(QPainter&, QImage&)>& paint)
{
    QImage walls = NewBitmap(shape.Lens.BoardSize, ratio);
    // An empty square has no pixels, and Qt refuses to paint on a null image.
    if (walls.isNull())
        return walls;
    // Filled whole before any offset, so no strip of the bitmap is left undefined.
    walls.fill(BackgroundColor());
    QPainter canvas(&walls);
    PrepareCanvas(canvas);
    canvas.setPen(OutlinePen());
    canvas.setBrush(WallColor());
    paint(canvas, walls);
    return walls;
}

QImage PlainWalls(const PitShape& shape, qreal ratio)
{
    return PaintedWalls(shape, ratio, [&](QPainter& canvas, QImage&) { DrawWalls(canvas, shape); });
}

void PaintPlainStack(QImage& bitmap, const PitShape& shape, const PitGrid& pit)
{
    if (bitmap.isNull())
        return;
    QPainter canvas(&bitmap);
    PrepareCanvas(canvas);
    canvas.setPen(OutlinePen());
    DrawStack(canvas, shape, pit);
}

void PaintPlainOutline(QImage& bitmap, const PitShape& shape, const CellLayer& cells, int32_t layer)
{
    if (bitmap.isNull())
        return;
    QPainter canvas(&bitmap);
    PrepareCanvas(canvas);
    canvas.setBrush(Qt::NoBrush);
    canvas.setPen(PiecePen());
    DrawLayer(canvas, shape, cells, layer);
}

QImage PlainFrameOver(QImage walls, const GameState& state)
{
    const PitShape shape = PitShape::Of(state);
    PaintPlainStack(walls, shape, state.Pit);
    PaintPlainOutline(walls, shape, state.PieceOverlay, state.PieceLayer);
    return walls;
}

QImage PlainFrame(const GameState& state, qreal ratio)
{
    return PlainFrameOver(PlainWalls(PitShape::Of(state), ratio), state);
}

} // namespace zanto
