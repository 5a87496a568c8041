#include "PitRenderer.h"

#include "ColorRef.h"
#include "Projection.h"

#include <QColor>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <array>
#include <cmath>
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

// One rectangle of pixels between two bitmaps of the same size and format.
void CopyRect(QImage& target, const QImage& source, QRect area)
{
    area &= source.rect();
    if (area.isEmpty())
        return;
    const auto pixelBytes = static_cast<std::size_t>(source.depth() / 8);
    const auto rowBytes = static_cast<std::size_t>(area.width()) * pixelBytes;
    const auto offset = static_cast<std::size_t>(area.left()) * pixelBytes;
    uchar* to = target.bits();
    const uchar* from = source.constBits();
    const auto toStride = static_cast<std::size_t>(target.bytesPerLine());
    const auto fromStride = static_cast<std::size_t>(source.bytesPerLine());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto row = static_cast<std::size_t>(y);
        std::memcpy(to + row * toStride + offset, from + row * fromStride + offset, rowBytes);
    }
}

// What DrawRectangle paints with the one-pixel outline, written straight into the bitmap
// instead of through the line and stroker code: at ratio 1 the outline is the border pixels
// of the rectangle; at ratio 2 it is two screen pixels wide and its stroke leaves out the two
// left corner pixels. False where that does not hold (other ratios, a rectangle of one
// logical pixel's width or height at ratio 2), so the caller paints it the ordinary way.
// The screen pixels per logical pixel with which FillRectangle paints a rectangle that is not
// empty, or 0 where it leaves it to the painter.
int FillScale(const QImage& bitmap, const Pixel& topLeft, const Pixel& bottomRight)
{
    const qreal ratio = bitmap.devicePixelRatio();
    int scale = 0;
    if (ratio == 1.0)
        scale = 1;
    else if (ratio == 2.0 && bottomRight.X - topLeft.X >= 2 && bottomRight.Y - topLeft.Y >= 2)
        scale = 2;
    else
        return 0;
    if (scale * topLeft.X < 0 || scale * topLeft.Y < 0 || scale * bottomRight.X > bitmap.width()
        || scale * bottomRight.Y > bitmap.height())
        return 0;
    return scale;
}

bool FillRectangle(QImage& bitmap, const Pixel& topLeft, const Pixel& bottomRight, QRgb inside)
{
    if (bottomRight.X <= topLeft.X || bottomRight.Y <= topLeft.Y)
        return true;
    const int scale = FillScale(bitmap, topLeft, bottomRight);
    if (scale == 0)
        return false;
    const int left = scale * topLeft.X;
    const int top = scale * topLeft.Y;
    const int right = scale * bottomRight.X; // excluded
    const int bottom = scale * bottomRight.Y;
    constexpr QRgb outline = 0xff000000;
    uchar* bits = bitmap.bits();
    const auto stride = static_cast<std::size_t>(bitmap.bytesPerLine());
    for (int y = top; y < bottom; ++y) {
        auto* row = reinterpret_cast<QRgb*>(bits + static_cast<std::size_t>(y) * stride);
        if (y < top + scale || y >= bottom - scale) {
            // The stroke at ratio 2 misses the corner pixel of its first and last row on the left.
            const bool cornerMissed = scale == 2 && (y == top || y == bottom - 1);
            std::fill(row + left + (cornerMissed ? 1 : 0), row + right, outline);
        } else {
            std::fill(row + left, row + left + scale, outline);
            std::fill(row + left + scale, row + right - scale, inside);
            std::fill(row + right - scale, row + right, outline);
        }
    }
    return true;
}

bool SameShape(const QImage& a, const QImage& b)
{
    return a.size() == b.size() && a.format() == b.format() && a.devicePixelRatio() == b.devicePixelRatio();
}

void DrawPoints(QPainter& canvas, const std::array<QPoint, 4>& points)
{
    canvas.drawPolygon(points.data(), static_cast<int>(points.size()));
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
    outlineStamps_.clear(); // a new layout brings other sizes; the old ones would only pile up
    frameValid_ = false;
    state_.StackValid = false;
    state_.WallsValid = false;
}

void PitRenderer::SetDevicePixelRatio(qreal ratio)
{
    if (!(ratio > 0) || ratio == devicePixelRatio_)
        return;
    devicePixelRatio_ = ratio;
    frameBitmap_ = NewBitmap(state_.BoardSize, ratio);
    frameValid_ = false;
    state_.StackValid = false;
    state_.WallsValid = false;
}

void PitRenderer::RedrawPit()
{
    bool wallsRebuilt = false;
    if (!state_.WallsValid) {
        RebuildWalls();
        wallsRebuilt = true;
    }
    // An empty square shows nothing, however many cells the board claims to have.
    if (wallsBitmap_.isNull()) {
        stackBitmap_ = QImage();
        frameBitmap_ = QImage();
        if (!state_.StackValid) {
            state_.StackValid = true;
            ++stackRebuilds_;
        }
        frameValid_ = false;
        ++framesBuilt_;
        target_.ShowFrame(frameBitmap_, QPoint(state_.BoardRect.Left, state_.BoardRect.Top), QRect());
        return;
    }
    ComputeCornerTable();

    // What of the frame differs from the one shown last, in its own pixels.
    QRect changed;
    bool wholeFrame = !frameValid_ || !SameShape(frameBitmap_, stackBitmap_);
    if (!state_.StackValid) {
        if (wallsRebuilt || !SameShape(stackBitmap_, wallsBitmap_) || !UpdateStack(changed)) {
            RebuildStack();
            wholeFrame = true;
        }
        stackCells_ = state_.Pit;
        state_.StackValid = true;
        ++stackRebuilds_;
    }

    if (wholeFrame) {
        CopyPixels(frameBitmap_, stackBitmap_);
        changed = frameBitmap_.rect();
        ++wholeFrames_;
    } else if (frameCells_ != state_.PieceOverlay || frameLayer_ != state_.PieceLayer) {
        changed |= PieceBounds(frameCells_, frameLayer_);
        changed |= PieceBounds(state_.PieceOverlay, state_.PieceLayer);
        changed &= frameBitmap_.rect();
    }
    // The old outline lies inside the changed rectangle, and so does every pixel of the new
    // one: the stack restored there and the outline drawn whole make the frame a full one.
    if (!changed.isEmpty()) {
        if (!wholeFrame)
            CopyRect(frameBitmap_, stackBitmap_, changed);
        QPainter canvas(&frameBitmap_);
        PrepareCanvas(canvas);
        canvas.setBrush(Qt::NoBrush);
        canvas.setPen(PiecePen());
        PaintLayer(canvas, state_.PieceOverlay, state_.PieceLayer, nullptr, nullptr, &frameBitmap_, true);
    }
    frameCells_ = state_.PieceOverlay;
    frameLayer_ = state_.PieceLayer;
    frameValid_ = true;
    ++framesBuilt_;

    target_.ShowFrame(frameBitmap_, QPoint(state_.BoardRect.Left, state_.BoardRect.Top), changed);
}

QImage PitRenderer::PlainFrame() const
{
    QImage walls = NewBitmap(state_.BoardSize, devicePixelRatio_);
    if (walls.isNull())
        return walls;
    walls.fill(ToQColor(clWhite));
    {
        QPainter canvas(&walls);
        PrepareCanvas(canvas);
        canvas.setBrush(ToQColor(clWhite));
        canvas.setPen(OutlinePen());
        DrawWalls(canvas);
    }
    QImage stack;
    CopyPixels(stack, walls);
    {
        QPainter canvas(&stack);
        PrepareCanvas(canvas);
        canvas.setPen(OutlinePen());
        DrawStack(canvas);
    }
    QImage frame;
    CopyPixels(frame, stack);
    {
        QPainter canvas(&frame);
        PrepareCanvas(canvas);
        canvas.setBrush(Qt::NoBrush);
        canvas.setPen(PiecePen());
        DrawLayer(canvas, state_.PieceOverlay, state_.PieceLayer);
    }
    return frame;
}

void PitRenderer::RebuildWalls()
{
    wallsBitmap_ = NewBitmap(state_.BoardSize, devicePixelRatio_);
    // An empty square has no pixels, and Qt refuses to paint on a null image.
    if (!wallsBitmap_.isNull()) {
        ComputeCornerTable();
        // Filled whole before any offset, so no strip of the bitmap is left undefined.
        wallsBitmap_.fill(ToQColor(clWhite));
        QPainter canvas(&wallsBitmap_);
        PrepareCanvas(canvas);
        canvas.setBrush(ToQColor(clWhite));
        canvas.setPen(OutlinePen());
        PaintWalls(canvas, &wallsBitmap_);
    }
    state_.WallsValid = true;
    ++wallsRebuilds_;
}

void PitRenderer::RebuildStack()
{
    CopyWallsAroundTopFaces();
    if (stackBitmap_.isNull())
        return;
    QPainter canvas(&stackBitmap_);
    PrepareCanvas(canvas);
    canvas.setPen(OutlinePen());
    for (int32_t layer = state_.Deep; layer >= 0; --layer) {
        canvas.setBrush(LayerColor(layer));
        PaintLayer(canvas, state_.Pit[layer], layer, nullptr, &state_.Pit, &stackBitmap_, false);
    }
}

// Painting only writes pixels, it never reads them, and layer 0 is painted last and never
// left out. So where one of its near faces will be filled straight into the bitmap, the walls
// beneath would be overwritten unseen; they are copied into the stack picture only around
// those faces, which in a crowded pit leaves out most of the square.
void PitRenderer::CopyWallsAroundTopFaces()
{
    const qreal ratio = wallsBitmap_.devicePixelRatio();
    if (wallsBitmap_.isNull() || (ratio != 1.0 && ratio != 2.0)) {
        CopyPixels(stackBitmap_, wallsBitmap_);
        return;
    }
    if (!SameShape(stackBitmap_, wallsBitmap_) || !stackBitmap_.isDetached()) {
        stackBitmap_ = QImage(wallsBitmap_.size(), wallsBitmap_.format());
        stackBitmap_.setDevicePixelRatio(ratio);
    }
    const auto scale = static_cast<int32_t>(ratio);
    const int32_t n = state_.FieldCount;
    const int32_t width = wallsBitmap_.width();
    const int32_t height = wallsBitmap_.height();
    // Copies row y of the walls except the columns first .. last - 1 of the spans, in order.
    const std::vector<std::array<int32_t, 2>> none;
    std::vector<std::array<int32_t, 2>> inner;
    std::vector<std::array<int32_t, 2>> edge;
    const auto copyRow = [&](int32_t y, const std::vector<std::array<int32_t, 2>>& spans) {
        const auto* from = reinterpret_cast<const QRgb*>(wallsBitmap_.constScanLine(y));
        auto* to = reinterpret_cast<QRgb*>(stackBitmap_.scanLine(y));
        int32_t x = 0;
        for (const auto& [first, last] : spans) {
            if (first > x)
                std::copy(from + x, from + first, to + x);
            x = std::max(x, last);
        }
        if (x < width)
            std::copy(from + x, from + width, to + x);
    };
    int32_t y = 0;
    for (int32_t j = 0; j < n; ++j) {
        const int32_t top = scale * Projected(j, 0);
        const int32_t bottom = std::min(scale * Projected(j + 1, 0), height);
        inner.clear();
        edge.clear();
        for (int32_t i = 0; i < n; ++i) {
            const Pixel topLeft = Corner(i, j, 0);
            const Pixel bottomRight = Corner(i + 1, j + 1, 0);
            if (state_.Pit[0][i][j] == 0 || bottomRight.X <= topLeft.X || bottomRight.Y <= topLeft.Y
                || FillScale(stackBitmap_, topLeft, bottomRight) != scale)
                continue;
            inner.push_back({scale * topLeft.X, scale * bottomRight.X});
            // At ratio 2 the first and last row of a face leave its left corner pixel out.
            edge.push_back({scale * topLeft.X + (scale == 2 ? 1 : 0), scale * bottomRight.X});
        }
        for (; y < bottom; ++y)
            copyRow(y, y < top ? none : scale == 2 && (y == top || y == bottom - 1) ? edge : inner);
    }
    for (; y < height; ++y)
        copyRow(y, none);
}

// A landing only adds cubes. Their faces, and the faces of neighbours they now hide, lie
// inside the new cubes' silhouettes; every other primitive of a full rebuild keeps its
// pixels. So the walls are restored there and every cube that reaches into that rectangle
// is painted again, in the full rebuild's order. A clipped or translated painter rasterises
// edges differently, so the cubes are painted whole at their own coordinates into a scratch
// bitmap and only the rectangle is taken from it. False when a cube went away: a removed
// layer moves everything above it, and only a full rebuild is worth it.
bool PitRenderer::UpdateStack(QRect& changed)
{
    const int32_t n = state_.FieldCount;
    QRect area;
    for (int32_t layer = 0; layer <= state_.Deep; ++layer)
        for (int32_t x = 0; x < n; ++x)
            for (int32_t y = 0; y < n; ++y) {
                const bool now = state_.Pit[layer][x][y] != 0;
                const bool before = stackCells_[layer][x][y] != 0;
                if (before && !now)
                    return false;
                if (now && !before)
                    area |= CubeBounds(x, y, layer, 1);
            }
    area &= stackBitmap_.rect();
    if (area.isEmpty())
        return true;

    if (!SameShape(scratch_, stackBitmap_)) {
        scratch_ = QImage(stackBitmap_.size(), stackBitmap_.format());
        scratch_.setDevicePixelRatio(stackBitmap_.devicePixelRatio());
    }
    CopyRect(scratch_, wallsBitmap_, area);
    {
        QPainter canvas(&scratch_);
        PrepareCanvas(canvas);
        canvas.setPen(OutlinePen());
        for (int32_t layer = state_.Deep; layer >= 0; --layer) {
            canvas.setBrush(LayerColor(layer));
            PaintLayer(canvas, state_.Pit[layer], layer, &area, &state_.Pit, &scratch_, false);
        }
    }
    CopyRect(stackBitmap_, scratch_, area);
    changed |= area;
    ++stackUpdates_;
    return true;
}

void PitRenderer::ComputeCornerTable()
{
    const Projection projection = Projection::Of(state_);
    const int32_t n = state_.FieldCount;
    const int32_t depths = state_.Deep + 2;
    if (n == tableFieldCount_ && state_.Deep == tableDeep_ && projection.CellSize == tableProjection_.CellSize
        && projection.BoardSize == tableProjection_.BoardSize
        && projection.EyeDistance == tableProjection_.EyeDistance)
        return;
    // Formed exactly as PlaceCube forms a corner, so ProjectPoint sees the same numbers.
    const Real half = static_cast<Real>(n) * 0.5L;
    cornerTable_.assign(static_cast<std::size_t>((n + 1) * depths), 0);
    for (int32_t depth = 0; depth < depths; ++depth)
        for (int32_t i = 0; i <= n; ++i) {
            const Real coordinate = static_cast<Real>(i) - half;
            cornerTable_[static_cast<std::size_t>(depth * (n + 1) + i)]
                = ProjectPoint({coordinate, coordinate, static_cast<Real>(depth)}, projection).X;
        }
    tableFieldCount_ = n;
    tableDeep_ = state_.Deep;
    tableProjection_ = projection;
}

int32_t PitRenderer::Projected(int32_t boundary, int32_t depth) const
{
    return cornerTable_.at(static_cast<std::size_t>(depth * (tableFieldCount_ + 1) + boundary));
}

// The device pixels a cube's primitives may touch: its projected corners, widened by the pen
// and by the rounding of the raster.
QRect PitRenderer::CubeBounds(int32_t x, int32_t y, int32_t layer, qreal margin) const
{
    const int32_t near = layer;
    const int32_t far = layer + 1;
    const int32_t left = std::min(Projected(x, near), Projected(x, far));
    const int32_t right = std::max(Projected(x + 1, near), Projected(x + 1, far));
    const int32_t top = std::min(Projected(y, near), Projected(y, far));
    const int32_t bottom = std::max(Projected(y + 1, near), Projected(y + 1, far));
    const qreal ratio = devicePixelRatio_;
    const qreal shift = ratio != 1.0 ? 0.5 : 0.0;
    const auto low = [&](int32_t v) { return static_cast<int>(std::floor(ratio * (v + shift - margin))) - 1; };
    const auto high = [&](int32_t v) { return static_cast<int>(std::ceil(ratio * (v + shift + margin))) + 1; };
    return QRect(QPoint(low(left), low(top)), QPoint(high(right), high(bottom)));
}

QRect PitRenderer::PieceBounds(const CellLayer& cells, int32_t layer) const
{
    QRect bounds;
    if (layer < 0 || layer > tableDeep_)
        return bounds;
    const int32_t n = state_.FieldCount;
    for (int32_t x = 0; x < n; ++x)
        for (int32_t y = 0; y < n; ++y)
            if (cells[x][y] != 0)
                bounds |= CubeBounds(x, y, layer, 2); // the 3-pixel pen and its round caps
    return bounds;
}

// A near face, with its outline, covers its rectangle, and neighbouring near faces of a
// layer meet without a gap. A cube whose pixels all lie inside the near faces of
// a block of occupied cells in a nearer layer, which are painted after it, is painted over
// entirely. Only at whole ratios does a rectangle land on whole screen pixels, so only there
// is this relied on; the inside is taken two screen pixels smaller all round to be safe.
// Whether a face that paints over it is itself left out does not matter: a cube is left out
// only when each of its pixels is painted again later still, so its last paint stays.
bool PitRenderer::Hidden(const PitGrid& pit, int32_t x, int32_t y, int32_t layer) const
{
    const qreal ratio = devicePixelRatio_;
    if (ratio != 1.0 && ratio != 2.0)
        return false;
    const int32_t n = state_.FieldCount;
    const QRect bounds = CubeBounds(x, y, layer, 1);
    const auto scale = static_cast<int32_t>(ratio);
    // The cells i0 .. i1 of a layer whose near faces' inside spans low .. high on one axis.
    const auto span = [&](int32_t depth, int32_t low, int32_t high, int32_t& i0, int32_t& i1) {
        i0 = -1;
        for (int32_t i = 0; i < n && scale * Projected(i, depth) + 2 <= low; ++i)
            i0 = i;
        i1 = -1;
        for (int32_t i = n - 1; i >= 0 && scale * Projected(i + 1, depth) - 3 >= high; --i)
            i1 = i;
        return i0 >= 0 && i1 >= i0;
    };
    for (int32_t nearer = 0; nearer < layer; ++nearer) {
        int32_t x0 = 0, x1 = 0, y0 = 0, y1 = 0;
        if (!span(nearer, bounds.left(), bounds.right(), x0, x1) || !span(nearer, bounds.top(), bounds.bottom(), y0, y1))
            continue;
        bool full = true;
        for (int32_t i = x0; i <= x1 && full; ++i)
            for (int32_t j = y0; j <= y1 && full; ++j)
                full = pit[nearer][i][j] != 0;
        // The two-pixel outline of the higher ratio leaves each face's left corner pixels out,
        // so where four near faces meet, two pixels are the block's holes; another nearer
        // layer's face may still paint them later.
        if (full && scale == 2 && x0 != x1 && y0 != y1)
            full = JointsCovered(pit, nearer, layer, bounds, {x0, x1, y0, y1});
        if (full)
            return true;
    }
    return false;
}

bool PitRenderer::JointsCovered(const PitGrid& pit, int32_t block, int32_t layer, QRect bounds,
                                std::array<int32_t, 4> cells) const
{
    const auto [x0, x1, y0, y1] = cells;
    for (int32_t i = x0 + 1; i <= x1; ++i) {
        const int32_t column = 2 * Projected(i, block);
        if (column < bounds.left() || column > bounds.right())
            continue;
        for (int32_t j = y0 + 1; j <= y1; ++j)
            for (const int32_t row : {2 * Projected(j, block) - 1, 2 * Projected(j, block)})
                if (row >= bounds.top() && row <= bounds.bottom() && !FacePixel(pit, block, layer, column, row))
                    return false;
    }
    return true;
}

// Whether the near face of a cube in some layer nearer than layer, other than except, paints
// the screen pixel (column, row) at ratio 2. Only faces at least two logical pixels wide and
// high count: narrower ones are drawn as lines.
bool PitRenderer::FacePixel(const PitGrid& pit, int32_t except, int32_t layer, int32_t column, int32_t row) const
{
    const int32_t n = state_.FieldCount;
    // The cell i of the layer whose screen columns (or rows) hold v.
    const auto cell = [&](int32_t depth, int32_t v) {
        int32_t i = 0;
        while (i < n && 2 * Projected(i + 1, depth) <= v)
            ++i;
        return 2 * Projected(0, depth) <= v && i < n ? i : -1;
    };
    for (int32_t depth = 0; depth < layer; ++depth) {
        if (depth == except)
            continue;
        const int32_t i = cell(depth, column);
        const int32_t j = cell(depth, row);
        if (i < 0 || j < 0 || pit[depth][i][j] == 0)
            continue;
        const int32_t left = 2 * Projected(i, depth);
        const int32_t top = 2 * Projected(j, depth);
        const int32_t bottom = 2 * Projected(j + 1, depth);
        if (2 * Projected(i + 1, depth) - left < 4 || bottom - top < 4)
            continue;
        if (column == left && (row == top || row == bottom - 1))
            continue;
        return true;
    }
    return false;
}

Pixel PitRenderer::Corner(int32_t x, int32_t y, int32_t depth) const
{
    return {Projected(x, depth), Projected(y, depth)};
}

// DrawWalls with the corners from the table.
void PitRenderer::PaintWalls(QPainter& canvas, QImage* direct) const
{
    const QRgb white = ToQColor(clWhite).rgb();
    const int32_t n = state_.FieldCount;
    const auto at = [&](int32_t x, int32_t y, int32_t depth) { return ToQPoint(Corner(x, y, depth)); };

    canvas.setBrush(ToQColor(clAqua));
    for (int32_t i = 0; i <= state_.Deep; ++i) {
        const int32_t near = i;
        const int32_t far = i + 1;
        for (int32_t j = 0; j < n; ++j) {
            // Cube (j, 0, i), corners 4, 5, 6, 7.
            DrawPoints(canvas, {at(j, 0, near), at(j + 1, 0, near), at(j + 1, 0, far), at(j, 0, far)});
            // Cube (j, N - 1, i), corners 0, 1, 2, 3.
            DrawPoints(canvas, {at(j, n, near), at(j + 1, n, near), at(j + 1, n, far), at(j, n, far)});
            // Cube (0, j, i), corners 0, 4, 7, 3.
            DrawPoints(canvas, {at(0, j + 1, near), at(0, j, near), at(0, j, far), at(0, j + 1, far)});
            // Cube (N - 1, j, i), corners 1, 2, 6, 5.
            DrawPoints(canvas, {at(n, j + 1, near), at(n, j + 1, far), at(n, j, far), at(n, j, near)});
        }
    }

    canvas.setBrush(ToQColor(clWhite));
    const int32_t floor = state_.Deep + 1;
    for (int32_t x = 0; x < n; ++x)
        for (int32_t y = 0; y < n; ++y)
            if (!direct || !FillRectangle(*direct, Corner(x, y, floor), Corner(x + 1, y + 1, floor), white))
                DrawRectangle(canvas, Corner(x, y, floor), Corner(x + 1, y + 1, floor));
}

// The piece's outline of a near face, the rectangle drawn with the 3-pixel pen and its round
// joins, goes through Qt's stroker, by far the dearest part of a move. Its pixels depend only on
// the rectangle's size: moved by whole logical pixels, it moves by whole screen pixels at ratios
// 1 and 2. So Qt draws each size once, away from every edge, and its pixels are kept as runs
// to be set red wherever that size comes again, cut to the bitmap. False at other ratios.
bool PitRenderer::StampOutline(QImage& bitmap, const Pixel& topLeft, const Pixel& bottomRight) const
{
    const qreal ratio = bitmap.devicePixelRatio();
    if (ratio != 1.0 && ratio != 2.0)
        return false;
    const int32_t width = bottomRight.X - topLeft.X;
    const int32_t height = bottomRight.Y - topLeft.Y;
    if (width <= 0 || height <= 0)
        return true; // DrawRectangle draws nothing either
    const auto scale = static_cast<int32_t>(ratio);
    auto [entry, fresh] = outlineStamps_.try_emplace({scale, width, height});
    std::vector<StampRun>& runs = entry->second;
    if (fresh) {
        constexpr int32_t margin = 4; // beyond the pen's half width, its round joins and the raster's rounding
        QImage scratch(scale * (width + 2 * margin), scale * (height + 2 * margin), BitmapFormat);
        scratch.setDevicePixelRatio(ratio);
        scratch.fill(ToQColor(clBlack));
        {
            QPainter canvas(&scratch);
            PrepareCanvas(canvas);
            canvas.setBrush(Qt::NoBrush);
            canvas.setPen(PiecePen());
            DrawRectangle(canvas, {margin, margin}, {margin + width, margin + height});
        }
        const QRgb red = ToQColor(clRed).rgb();
        const int32_t origin = scale * margin;
        for (int32_t y = 0; y < scratch.height(); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(scratch.constScanLine(y));
            for (int32_t x = 0; x < scratch.width();) {
                if (row[x] != red) {
                    ++x;
                    continue;
                }
                const int32_t first = x;
                while (x < scratch.width() && row[x] == red)
                    ++x;
                runs.push_back({y - origin, first - origin, x - origin});
            }
        }
    }
    const QRgb red = 0xff000000 | ToQColor(clRed).rgb();
    const int32_t left = scale * topLeft.X;
    const int32_t top = scale * topLeft.Y;
    uchar* bits = bitmap.bits();
    const auto stride = static_cast<std::size_t>(bitmap.bytesPerLine());
    for (const StampRun& run : runs) {
        const int32_t y = top + run.Row;
        const int32_t first = std::max(left + run.First, 0);
        const int32_t last = std::min(left + run.Last, bitmap.width());
        if (y < 0 || y >= bitmap.height() || first >= last)
            continue;
        auto* row = reinterpret_cast<QRgb*>(bits + static_cast<std::size_t>(y) * stride);
        std::fill(row + first, row + last, red);
    }
    return true;
}

// DrawLayer with the corners from the table; direct, the bitmap the canvas paints on, lets
// rectangles be filled straight into it, or with outline, their outlines set from a stamp. within, when given, leaves out the cubes that
// cannot reach into it, and hidden, the cubes that the near faces of that pit's nearer
// layers paint over.
void PitRenderer::PaintLayer(QPainter& canvas, const CellLayer& cells, int32_t layer, const QRect* within,
                             const PitGrid* hidden, QImage* direct, bool outline) const
{
    const QRgb inside = canvas.brush().color().rgb();
    const int32_t n = state_.FieldCount;
    const int32_t near = layer;
    const int32_t far = layer + 1;
    const auto at = [&](int32_t x, int32_t y, int32_t depth) { return ToQPoint(Corner(x, y, depth)); };

    for (int32_t x = 0; x < n; ++x) {
        for (int32_t y = 0; y < n; ++y) {
            if (cells[x][y] == 0)
                continue;
            if (within && !CubeBounds(x, y, layer, 1).intersects(*within))
                continue;
            if (hidden && Hidden(*hidden, x, y, layer))
                continue;
            // The centre line lies at N / 2: corner 1's X < 0 is 2 (x + 1) < N, and so on.
            if (2 * (x + 1) < n && x < n - 1 && cells[x + 1][y] == 0) // corners 1, 2, 6, 5
                DrawPoints(canvas, {at(x + 1, y + 1, near), at(x + 1, y + 1, far), at(x + 1, y, far), at(x + 1, y, near)});
            if (2 * x > n && x > 0 && cells[x - 1][y] == 0) // corners 0, 3, 7, 4
                DrawPoints(canvas, {at(x, y + 1, near), at(x, y + 1, far), at(x, y, far), at(x, y, near)});
            if (2 * (y + 1) < n && y < n - 1 && cells[x][y + 1] == 0) // corners 0, 3, 2, 1
                DrawPoints(canvas, {at(x, y + 1, near), at(x, y + 1, far), at(x + 1, y + 1, far), at(x + 1, y + 1, near)});
            if (2 * y > n && y > 0 && cells[x][y - 1] == 0) // corners 7, 4, 5, 6
                DrawPoints(canvas, {at(x, y, far), at(x, y, near), at(x + 1, y, near), at(x + 1, y, far)});
            // corners 4 to 1
            const Pixel topLeft = Corner(x, y, near);
            const Pixel bottomRight = Corner(x + 1, y + 1, near);
            const bool painted = direct
                && (outline ? StampOutline(*direct, topLeft, bottomRight) : FillRectangle(*direct, topLeft, bottomRight, inside));
            if (!painted)
                DrawRectangle(canvas, topLeft, bottomRight);
        }
    }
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
