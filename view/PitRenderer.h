#pragma once

#include "GameState.h"
#include "CornerTable.h"
#include "PitPainter.h"
#include "PitShortcuts.h"
#include "Projection.h"
#include "ReusableBitmap.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRegion>

#include <vector>


class QPainter;

namespace zanto {

class ImageRows;

// Where the finished picture goes: the main window's paint box. Called synchronously.
// changed is the part of the frame, in its own pixels, that differs from the frame shown
// last, as the rectangles of the cubes and the outline's bands that changed rather than one
// rectangle around them all; the rest of the screen already shows it. The frame stays the renderer's: it lives
// until the next call, and a target that keeps it must not keep it beyond that.
class FrameTarget {
public:
    virtual ~FrameTarget() = default;
    virtual void ShowFrame(const QImage& frame, QPoint topLeft, const QRegion& changed) = 0;
};

// Paints the pit through two cached pictures: the empty pit (rebuilt only after a layout)
// and the frame, the pit with its settled cubes (brought up to date only after they change)
// and the piece's outline over them. What the outline covers is kept aside when it is
// painted, so that taking it away again gives the settled cubes alone: the frame is the one
// picture of them, and a layout builds it straight from the walls instead of copying a
// picture of the cubes into it. The renderer knows what each picture shows, decides what
// changed and what to show again, and paints that with the plain painter or one of the
// shortcuts.
class PitRenderer {
public:
    PitRenderer(const PitRenderer&) = delete;
    PitRenderer& operator=(const PitRenderer&) = delete;
    PitRenderer(GameState& state, FrameTarget& target);

    // The layout work of Panel2Resize; nothing changes once the application is quitting.
    void Panel2Resize(int32_t width, int32_t height, bool quitting = false);

    void RedrawPit();

    // The picture is not seen: the next RedrawPit shows the frame whole.
    void MarkFrameStale() { frameShown_ = false; }

    // Screen pixels per logical pixel. The bitmaps get that many more pixels and carry the
    // ratio, while every coordinate stays in the logical pixels the projection computes.
    void SetDevicePixelRatio(qreal ratio);

    const QImage& WallsBitmap() const { return wallsBitmap_; }
    // The settled cubes without the outline: the frame with what the outline covers put back.
    QImage StackBitmap() const;
    const QImage& FrameBitmap() const { return frameBitmap_; }

    // How often each cache was rebuilt, so tests can tell a cached redraw from a rebuild.
    int WallsRebuilds() const { return wallsRebuilds_; }
    // Times the stack picture was brought up to date with the settled cubes, whole or in part.
    int StackRebuilds() const { return stackRebuilds_; }
    // Of those, the ones painted only around the cubes that came or went.
    int StackUpdates() const { return stackUpdates_; }
    // Redraws that built the frame whole from the walls or showed it whole.
    int WholeFrames() const { return wholeFrames_; }
    // Frames built, whole or in part.
    int FramesBuilt() const { return framesBuilt_; }

    // The frame built from nothing, without caches: the plain painter's cubes and outline over
    // the walls of the span filler, what every RedrawPit must show, pixel for pixel. The plain
    // painter's own frame differs from it only where rule 5 lets the filler differ.
    QImage PlainFrame() const;

private:
    void ShowEmptySquare();
    // The frame's settled cubes are the state's now.
    void StackSettled();
    // Puts back what the outline covers, so the frame shows the settled cubes alone; gives
    // where it changed.
    QRegion TakeOutlineAway();
    // The piece's outline over the frame, every cube of it whole, what it covers kept aside
    // first; gives where it may have changed.
    QRegion PaintOutline();
    // Writes the pixels kept under the outline back into the rows given.
    void PutUnderBack(const ImageRows& rows) const;
    // The walls, painted into the frame as well.
    void RebuildWalls();
    // The walls and the settled cubes, in the frame; the walls are copied in unless the frame
    // holds them already, just painted by RebuildWalls.
    void RebuildStack(bool frameHoldsWalls = false);
    QRect UpdateStack();
    void PaintSettledCube(QPainter& canvas, QImage& bitmap, const CellLayer& cells, int32_t x, int32_t y,
                          int32_t layer, QRgb inside);
    void PaintFace(QPainter& canvas, QImage& bitmap, const Pixel& topLeft, const Pixel& bottomRight, QRgb inside);
    void PaintOutlineCube(QPainter& canvas, QImage& bitmap, const CellLayer& cells, int32_t x, int32_t y,
                          int32_t layer);
    QRect CubeBounds(int32_t x, int32_t y, int32_t layer, qreal margin) const;
    void OutlineParts(const CellLayer& cells, int32_t layer, std::vector<QRect>& parts) const;

    GameState& state_;
    FrameTarget& target_;
    ReusableBitmap walls_;
    ReusableBitmap frame_;
    ReusableBitmap scratch_; // where cubes are painted before their rectangle goes to the frame
    QImage& wallsBitmap_ = walls_.Image();
    QImage& frameBitmap_ = frame_.Image();
    QImage& scratchBitmap_ = scratch_.Image();
    qreal devicePixelRatio_ = 1.0;
    int wallsRebuilds_ = 0;
    int stackRebuilds_ = 0;
    int stackUpdates_ = 0;
    int wholeFrames_ = 0;
    int framesBuilt_ = 0;

    CornerTable table_;
    OutlineStamps outlineStamps_;
    FaceStamps faceStamps_; // their sizes do not depend on the layout, so they outlive it

    // What the pictures show, so that a redraw can tell what changed.
    PitGrid stackCells_{};     // the settled cubes in frameBitmap_
    CellLayer frameCells_{};   // the piece outline over them
    int32_t frameLayer_ = 0;
    bool outlined_ = false;    // frameBitmap_ shows that outline, and under_ what it covers
    bool frameShown_ = false;  // the screen shows frameBitmap_ as it is
    // The frame's pixels beneath the outline, row by row, rectangle after rectangle.
    QRegion underParts_;
    std::vector<QRgb> under_;
};

} // namespace zanto
