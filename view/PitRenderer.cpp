#include "PitRenderer.h"

#include "ImageRows.h"
#include "RectUnion.h"

#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <array>
#include <climits>
#include <cstddef>
#include <utility>
#include <vector>

namespace zanto {

namespace {

bool SameShape(const QImage& a, const QImage& b)
{
    return a.size() == b.size() && a.format() == b.format() && a.devicePixelRatio() == b.devicePixelRatio();
}

} // namespace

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
    frame_.Reshape(layout.BoardSize, devicePixelRatio_);
    outlineStamps_.Forget();
    faceStamps_.Forget();
    outlined_ = false;
    frameShown_ = false;
    state_.StackValid = false;
    state_.WallsValid = false;
}

void PitRenderer::SetDevicePixelRatio(qreal ratio)
{
    if (!(ratio > 0) || ratio == devicePixelRatio_)
        return;
    devicePixelRatio_ = ratio;
    frame_.Reshape(state_.BoardSize, ratio);
    outlined_ = false;
    frameShown_ = false;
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
        ShowEmptySquare();
        return;
    }
    table_.Update(PitShape::Of(state_));

    // What of the frame differs from the one shown last, in its own pixels.
    QRegion changed;
    bool wholeFrame = !frameShown_;
    if (wallsRebuilt || !SameShape(frameBitmap_, wallsBitmap_)) {
        RebuildStack(wallsRebuilt);
        StackSettled();
        wholeFrame = true;
    } else if (!state_.StackValid || !outlined_ || frameCells_ != state_.PieceOverlay
               || frameLayer_ != state_.PieceLayer) {
        // The cubes are brought up to date without the outline, which is then drawn anew.
        changed = TakeOutlineAway();
        if (!state_.StackValid) {
            changed += UpdateStack();
            StackSettled();
        }
    }
    if (!outlined_)
        changed += PaintOutline();
    if (wholeFrame) {
        changed = frameBitmap_.rect();
        ++wholeFrames_;
    }
    changed &= frameBitmap_.rect();
    frameShown_ = true;
    ++framesBuilt_;

    target_.ShowFrame(frameBitmap_, QPoint(state_.BoardRect.Left, state_.BoardRect.Top), changed);
}

void PitRenderer::ShowEmptySquare()
{
    frame_.Reshape(0, devicePixelRatio_);
    outlined_ = false;
    underParts_ = QRegion();
    if (!state_.StackValid) {
        state_.StackValid = true;
        ++stackRebuilds_;
    }
    frameShown_ = false;
    ++framesBuilt_;
    target_.ShowFrame(frameBitmap_, QPoint(state_.BoardRect.Left, state_.BoardRect.Top), QRegion());
}

void PitRenderer::StackSettled()
{
    stackCells_ = state_.Pit;
    state_.StackValid = true;
    ++stackRebuilds_;
}

QRegion PitRenderer::TakeOutlineAway()
{
    if (!outlined_)
        return QRegion();
    PutUnderBack(ImageRows(frameBitmap_)); // rows taken once: scanLine checks for sharing at each
    outlined_ = false;
    return underParts_;
}

// Every pixel of the outline lies in one of its parts, so what they cover is all it hides.
QRegion PitRenderer::PaintOutline()
{
    std::vector<QRect> parts;
    OutlineParts(state_.PieceOverlay, state_.PieceLayer, parts);
    underParts_ = UnionOf(parts);
    std::size_t pixels = 0;
    for (const QRect& part : underParts_)
        pixels += static_cast<std::size_t>(part.width()) * static_cast<std::size_t>(part.height());
    under_.resize(pixels);
    QRgb* to = under_.data();
    const ImageRows rows(frameBitmap_);
    for (const QRect& part : underParts_)
        for (int y = part.top(); y <= part.bottom(); ++y)
            to = std::copy_n(rows.Row(y) + part.left(), part.width(), to);
    {
        QPainter canvas(&frameBitmap_);
        PrepareCanvas(canvas);
        canvas.setBrush(Qt::NoBrush);
        canvas.setPen(PiecePen());
        const CellLayer& cells = state_.PieceOverlay;
        for (int32_t x = 0; x < state_.FieldCount; ++x)
            for (int32_t y = 0; y < state_.FieldCount; ++y)
                if (cells[x][y] != 0)
                    PaintOutlineCube(canvas, frameBitmap_, cells, x, y, state_.PieceLayer);
    }
    frameCells_ = state_.PieceOverlay;
    frameLayer_ = state_.PieceLayer;
    outlined_ = true;
    return underParts_;
}

QImage PitRenderer::StackBitmap() const
{
    QImage stack = frameBitmap_.copy();
    if (!outlined_)
        return stack;
    PutUnderBack(ImageRows(stack));
    return stack;
}

void PitRenderer::PutUnderBack(const ImageRows& rows) const
{
    const QRgb* from = under_.data();
    for (const QRect& part : underParts_)
        for (int y = part.top(); y <= part.bottom(); ++y) {
            std::copy_n(from, part.width(), rows.Row(y) + part.left());
            from += part.width();
        }
}

QImage PitRenderer::PlainFrame() const
{
    return PlainFrameOver(FilledWalls(PitShape::Of(state_), devicePixelRatio_), state_);
}

// The walls filled by the span filler, with the floor cells filled straight into the bitmap;
// the same pixels go into the frame as they are painted, since the stack is rebuilt on them
// next, and a copy of the finished walls would read the whole picture back from memory.
void PitRenderer::RebuildWalls()
{
    walls_.Reshape(state_.BoardSize, devicePixelRatio_);
    // An empty square has no pixels, and Qt refuses to paint on a null image.
    if (!wallsBitmap_.isNull()) {
        table_.Update(PitShape::Of(state_));
        frame_.ReshapeLike(wallsBitmap_);
        QPainter canvas(&wallsBitmap_);
        QPainter frameCanvas(&frameBitmap_);
        for (QPainter* painter : {&canvas, &frameCanvas}) {
            PrepareCanvas(*painter);
            painter->setPen(OutlinePen());
            painter->setBrush(WallColor());
        }
        // Cleared whole before any piece, so no strip of the bitmap is left undefined. On one
        // thread: measured in the program, a second one started for a resize got a core only
        // once the first had finished its band, which made the walls dearer and no sooner.
        FillWallPieces(canvas, wallsBitmap_, AllWallPieces(table_), 1, BackgroundColor().rgb(), &frameCanvas);
        const QRgb white = BackgroundColor().rgb();
        const int32_t n = state_.FieldCount;
        const int32_t floor = state_.Deep + 1;
        const std::array<std::pair<QPainter*, QImage*>, 2> targets = {
            {{&canvas, &wallsBitmap_}, {&frameCanvas, &frameBitmap_}}};
        for (const auto& [painter, bitmap] : targets) {
            painter->setBrush(BackgroundColor());
            for (int32_t x = 0; x < n; ++x)
                for (int32_t y = 0; y < n; ++y) {
                    const Pixel topLeft = table_.Corner(x, y, floor);
                    const Pixel bottomRight = table_.Corner(x + 1, y + 1, floor);
                    PaintFace(*painter, *bitmap, topLeft, bottomRight, white);
                }
        }
    }
    state_.WallsValid = true;
    ++wallsRebuilds_;
}

// The plain stack order, leaving out the cubes that nearer faces paint over.
void PitRenderer::RebuildStack(bool frameHoldsWalls)
{
    outlined_ = false;
    underParts_ = QRegion();
    if (!frameHoldsWalls) {
        frame_.ReshapeLike(wallsBitmap_);
        if (TopFacesCoverTheirWalls(wallsBitmap_.devicePixelRatio()))
            CopyWallsAroundTopFaces(frameBitmap_, wallsBitmap_, table_, state_.Pit[0]);
        else
            CopyPixels(frameBitmap_, wallsBitmap_);
    }
    QPainter canvas(&frameBitmap_);
    PrepareCanvas(canvas);
    canvas.setPen(OutlinePen());
    const int32_t n = state_.FieldCount;
    for (int32_t layer = state_.Deep; layer >= 0; --layer) {
        const QColor color = LayerColor(layer);
        canvas.setBrush(color);
        const CellLayer& cells = state_.Pit[layer];
        for (int32_t x = 0; x < n; ++x)
            for (int32_t y = 0; y < n; ++y)
                if (cells[x][y] != 0 && !HiddenBehindNearerFaces(table_, state_.Pit, x, y, layer, devicePixelRatio_))
                    PaintSettledCube(canvas, frameBitmap_, cells, x, y, layer, color.rgb());
    }
}

// The pixels a full rebuild gives differ from those the frame shows without the outline only
// where the cubes that came or went paint, or painted: their faces, and the side faces of
// neighbours they now show or hide, which lie on the planes they share with them. So the frame
// is brought up to date in the rectangle around those cubes: the walls restored there and
// every cube that reaches into it painted again, in the full rebuild's order. A clipped or
// translated painter rasterises edges differently, so the cubes are painted whole at their own
// coordinates into a scratch bitmap and only the rectangle is taken from it. Where that
// rectangle is most of the square, the stack is rebuilt whole instead, which copies less.
// Returns the rectangle it changed in.
QRect PitRenderer::UpdateStack()
{
    const int32_t n = state_.FieldCount;
    QRect area;
    for (int32_t layer = 0; layer <= state_.Deep; ++layer)
        for (int32_t x = 0; x < n; ++x)
            for (int32_t y = 0; y < n; ++y) {
                const bool now = state_.Pit[layer][x][y] != 0;
                if (now != (stackCells_[layer][x][y] != 0))
                    area |= CubeBounds(x, y, layer, 1);
            }
    area &= frameBitmap_.rect();
    if (area.isEmpty())
        return area;
    const int64_t whole = int64_t{frameBitmap_.width()} * frameBitmap_.height();
    if (2 * int64_t{area.width()} * area.height() > whole) {
        RebuildStack();
        return area;
    }

    // The cubes to paint again, in the full rebuild's order.
    std::vector<std::array<int32_t, 3>> cubes;
    for (int32_t layer = state_.Deep; layer >= 0; --layer)
        for (int32_t x = 0; x < n; ++x)
            for (int32_t y = 0; y < n; ++y)
                if (state_.Pit[layer][x][y] != 0 && CubeBounds(x, y, layer, 1).intersects(area)
                    && !HiddenBehindNearerFaces(table_, state_.Pit, x, y, layer, devicePixelRatio_))
                    cubes.push_back({x, y, layer});
    if (cubes.empty()) {
        // Nothing stands there any more: the walls are the picture.
        CopyRect(frameBitmap_, wallsBitmap_, area);
    } else {
        scratch_.ReshapeLike(frameBitmap_);
        CopyRect(scratchBitmap_, wallsBitmap_, area);
        {
            QPainter canvas(&scratchBitmap_);
            PrepareCanvas(canvas);
            canvas.setPen(OutlinePen());
            int32_t brushLayer = -1;
            QColor color;
            for (const auto& [x, y, layer] : cubes) {
                if (layer != brushLayer) {
                    brushLayer = layer;
                    color = LayerColor(layer);
                    canvas.setBrush(color);
                }
                PaintSettledCube(canvas, scratchBitmap_, state_.Pit[layer], x, y, layer, color.rgb());
            }
        }
        CopyRect(frameBitmap_, scratchBitmap_, area);
    }
    ++stackUpdates_;
    return area;
}

// DrawCube with the corners from the table and the near face filled straight into the
// bitmap where rule 1 holds.
void PitRenderer::PaintSettledCube(QPainter& canvas, QImage& bitmap, const CellLayer& cells, int32_t x, int32_t y,
                                   int32_t layer, QRgb inside)
{
    const CubePixels corners = table_.Cube(x, y, layer);
    DrawSideFaces(canvas, corners, ShownSideFaces(PitShape::Of(state_), cells, x, y, layer));
    PaintFace(canvas, bitmap, {corners[4].x(), corners[4].y()}, {corners[1].x(), corners[1].y()}, inside);
}

// DrawRectangle with the outline pen and a solid brush of colour inside, filled straight into
// the bitmap where rule 1 holds, else stamped where rule 3 does.
void PitRenderer::PaintFace(QPainter& canvas, QImage& bitmap, const Pixel& topLeft, const Pixel& bottomRight,
                            QRgb inside)
{
    const FaceRaster raster = FillableFace(bitmap, topLeft, bottomRight);
    if (raster.Scale != 0)
        FillFaceAtWholePixels(bitmap, raster, topLeft, bottomRight, inside);
    else if (FaceStamps::Fit(bitmap, topLeft, bottomRight))
        faceStamps_.Stamp(bitmap, topLeft, bottomRight, inside);
    else
        DrawRectangle(canvas, topLeft, bottomRight);
}

// DrawCube with the piece pen, the corners from the table and the near face's outline stamped.
void PitRenderer::PaintOutlineCube(QPainter& canvas, QImage& bitmap, const CellLayer& cells, int32_t x, int32_t y,
                                   int32_t layer)
{
    const CubePixels corners = table_.Cube(x, y, layer);
    DrawSideFaces(canvas, corners, ShownSideFaces(PitShape::Of(state_), cells, x, y, layer));
    if (OutlineStamps::Fit(bitmap.devicePixelRatio()))
        outlineStamps_.Stamp(bitmap, {corners[4].x(), corners[4].y()}, {corners[1].x(), corners[1].y()});
    else
        DrawNearFace(canvas, corners);
}

QRect PitRenderer::CubeBounds(int32_t x, int32_t y, int32_t layer, qreal margin) const
{
    return table_.CubeBounds(x, y, layer, margin, devicePixelRatio_);
}

// The screen pixels the piece's outline of each face may touch: a band along each edge of
// the near face, wide enough for the 3-pixel pen and its round caps, and the box of each side
// face shown.
void PitRenderer::OutlineParts(const CellLayer& cells, int32_t layer, std::vector<QRect>& parts) const
{
    if (layer < 0 || layer > table_.Deep())
        return;
    const auto box = [&](int32_t left, int32_t top, int32_t right, int32_t bottom) {
        parts.push_back(ScreenBox(left, top, right, bottom, 2, devicePixelRatio_) & frameBitmap_.rect());
    };
    const PitShape shape = PitShape::Of(state_);
    const int32_t n = state_.FieldCount;
    for (int32_t x = 0; x < n; ++x)
        for (int32_t y = 0; y < n; ++y) {
            if (cells[x][y] == 0)
                continue;
            const CubePixels corners = table_.Cube(x, y, layer);
            // DrawRectangle's lines lie on the columns x1 and x2 - 1, the rows y1 and y2 - 1.
            const int32_t x1 = corners[4].x();
            const int32_t y1 = corners[4].y();
            const int32_t x2 = corners[1].x() - 1;
            const int32_t y2 = corners[1].y() - 1;
            box(x1, y1, x2, y1);
            box(x1, y2, x2, y2);
            box(x1, y1, x1, y2);
            box(x2, y1, x2, y2);
            const SideFaces faces = ShownSideFaces(shape, cells, x, y, layer);
            faces.ForEachShown([&](const FaceCorners& order) {
                int32_t left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;
                for (const int corner : order) {
                    const QPoint& point = corners.at(static_cast<std::size_t>(corner));
                    left = std::min(left, point.x());
                    right = std::max(right, point.x());
                    top = std::min(top, point.y());
                    bottom = std::max(bottom, point.y());
                }
                box(left, top, right, bottom);
            });
        }
}

} // namespace zanto
