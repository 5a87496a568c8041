#include "PitRenderer.h"

#include "ColorRef.h"
#include "Projection.h"

#include <QColor>
#include <QPainter>
#include <QPen>

#include <array>
#include <cstring>
#include <initializer_list>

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

constexpr QImage::Format BitmapFormat = QImage::Format_RGB32;

QPoint ToQPoint(const Pixel& pixel)
{
    return QPoint(pixel.X, pixel.Y);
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

QPen PiecePen()
{
    return QPen(ToQColor(clRed), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void DrawCornerPolygon(QPainter& canvas, const CubeCorners& corners, const Projection& projection,
                       std::initializer_list<int> order)
{
    std::array<QPoint, 4> points;
    std::size_t n = 0;
    for (int corner : order)
        points.at(n++) = ToQPoint(ProjectPoint(corners.at(static_cast<std::size_t>(corner)), projection));
    canvas.drawPolygon(points.data(), static_cast<int>(points.size()));
}

// Outline and inside cover columns x1 .. x2 - 1 and rows y1 .. y2 - 1. Qt strokes
// drawRect(x, y, w, h) on x .. x + w, hence the rectangle one pixel smaller. A rectangle one
// pixel wide or high is all outline, which Qt's drawRect would leave out, so it is a line.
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

void DrawCornerRectangle(QPainter& canvas, const CubeCorners& corners, const Projection& projection,
                         int topLeft, int bottomRight)
{
    DrawRectangle(canvas, ProjectPoint(corners.at(static_cast<std::size_t>(topLeft)), projection),
                  ProjectPoint(corners.at(static_cast<std::size_t>(bottomRight)), projection));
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

// A bitmap of side logical pixels at the given ratio; a null image when side is 0.
QImage NewBitmap(int32_t side, qreal ratio)
{
    const int pixels = qRound(side * ratio);
    QImage bitmap(pixels, pixels, BitmapFormat);
    bitmap.setDevicePixelRatio(ratio);
    return bitmap;
}

// The frame is rebuilt on every redraw, so its storage is reused instead of reallocated
// whenever nobody else still holds it.
void CopyPixels(QImage& target, const QImage& source)
{
    if (source.isNull()) {
        target = QImage();
        return;
    }
    if (target.size() != source.size() || target.format() != source.format() || !target.isDetached())
        target = QImage(source.size(), source.format());
    target.setDevicePixelRatio(source.devicePixelRatio());
    std::memcpy(target.bits(), source.constBits(), static_cast<std::size_t>(source.sizeInBytes()));
}

} // namespace

QColor LayerColor(int32_t layer)
{
    return ToQColor(LayerPalette[layer % 9]);
}

PitRenderer::PitRenderer(GameState& state, FrameTarget& target)
    : state_(state)
    , target_(target)
{
}

void PitRenderer::Panel2Resize(int32_t width, int32_t height, bool quitting)
{
    if (quitting)
        return;

    const BoardLayout layout = ComputeBoardLayout(width, height, state_.FieldCount);
    state_.CellSize = layout.CellSize;
    state_.BoardSize = layout.BoardSize;
    state_.BoardRect = layout.BoardRect;
    frameBitmap_ = NewBitmap(layout.BoardSize, devicePixelRatio_);
    state_.StackValid = false;
    state_.WallsValid = false;
}

void PitRenderer::SetDevicePixelRatio(qreal ratio)
{
    if (!(ratio > 0) || ratio == devicePixelRatio_)
        return;
    devicePixelRatio_ = ratio;
    frameBitmap_ = NewBitmap(state_.BoardSize, ratio);
    state_.StackValid = false;
    state_.WallsValid = false;
}

void PitRenderer::RedrawPit()
{
    const int32_t boardSize = state_.BoardSize;

    if (!state_.WallsValid) {
        wallsBitmap_ = NewBitmap(boardSize, devicePixelRatio_);
        // An empty square has no pixels, and Qt refuses to paint on a null image.
        if (!wallsBitmap_.isNull()) {
            // Filled whole before any offset, so no strip of the bitmap is left undefined.
            wallsBitmap_.fill(ToQColor(clWhite));
            QPainter canvas(&wallsBitmap_);
            PrepareCanvas(canvas);
            canvas.setBrush(ToQColor(clWhite));
            canvas.setPen(OutlinePen());
            DrawWalls(canvas);
        }
        state_.WallsValid = true;
        ++wallsRebuilds_;
    }

    if (!state_.StackValid) {
        CopyPixels(stackBitmap_, wallsBitmap_);
        if (!stackBitmap_.isNull()) {
            QPainter canvas(&stackBitmap_);
            PrepareCanvas(canvas);
            canvas.setPen(OutlinePen());
            DrawStack(canvas);
        }
        state_.StackValid = true;
        ++stackRebuilds_;
    }

    CopyPixels(frameBitmap_, stackBitmap_);
    if (!frameBitmap_.isNull()) {
        QPainter canvas(&frameBitmap_);
        PrepareCanvas(canvas);
        canvas.setBrush(Qt::NoBrush);
        canvas.setPen(PiecePen());
        DrawLayer(canvas, state_.PieceOverlay, state_.PieceLayer);
    }

    target_.ShowFrame(frameBitmap_, QPoint(state_.BoardRect.Left, state_.BoardRect.Top));
}

void PitRenderer::DrawWalls(QPainter& canvas) const
{
    const Projection projection = Projection::Of(state_);
    const int32_t n = state_.FieldCount;
    CubeCorners corners;

    canvas.setBrush(ToQColor(clAqua));
    for (int32_t i = 0; i <= state_.Deep; ++i) {
        for (int32_t j = 0; j < n; ++j) {
            PlaceCube(corners, n, j, 0, i);
            DrawCornerPolygon(canvas, corners, projection, {4, 5, 6, 7});
            PlaceCube(corners, n, j, n - 1, i);
            DrawCornerPolygon(canvas, corners, projection, {0, 1, 2, 3});
            PlaceCube(corners, n, 0, j, i);
            DrawCornerPolygon(canvas, corners, projection, {0, 4, 7, 3});
            PlaceCube(corners, n, n - 1, j, i);
            DrawCornerPolygon(canvas, corners, projection, {1, 2, 6, 5});
        }
    }

    // The floor is the far face of the bottom layer, drawn over the walls' lower edges.
    canvas.setBrush(ToQColor(clWhite));
    for (int32_t x = 0; x < n; ++x) {
        for (int32_t y = 0; y < n; ++y) {
            PlaceCube(corners, n, x, y, state_.Deep);
            DrawCornerRectangle(canvas, corners, projection, 7, 2);
        }
    }
}

void PitRenderer::DrawLayer(QPainter& canvas, const CellLayer& cells, int32_t layer) const
{
    const Projection projection = Projection::Of(state_);
    const int32_t n = state_.FieldCount;
    CubeCorners corners;

    for (int32_t x = 0; x < n; ++x) {
        for (int32_t y = 0; y < n; ++y) {
            if (cells[x][y] == 0)
                continue;
            PlaceCube(corners, n, x, y, layer);
            // A side face shows only when it is turned toward the pit's centre line and the
            // neighbour behind it in the same cell layer is empty.
            if (corners[1].X < 0 && x < n - 1 && cells[x + 1][y] == 0)
                DrawCornerPolygon(canvas, corners, projection, {1, 2, 6, 5});
            if (corners[0].X > 0 && x > 0 && cells[x - 1][y] == 0)
                DrawCornerPolygon(canvas, corners, projection, {0, 3, 7, 4});
            if (corners[0].Y < 0 && y < n - 1 && cells[x][y + 1] == 0)
                DrawCornerPolygon(canvas, corners, projection, {0, 3, 2, 1});
            if (corners[7].Y > 0 && y > 0 && cells[x][y - 1] == 0)
                DrawCornerPolygon(canvas, corners, projection, {7, 4, 5, 6});
            DrawCornerRectangle(canvas, corners, projection, 4, 1);
        }
    }
}

void PitRenderer::DrawStack(QPainter& canvas) const
{
    canvas.setBrush(Qt::SolidPattern);
    for (int32_t layer = state_.Deep; layer >= 0; --layer) {
        canvas.setBrush(LayerColor(layer));
        DrawLayer(canvas, state_.Pit[layer], layer);
    }
}

} // namespace zanto
