#pragma once

#include "GameState.h"

#include <QImage>
#include <QPoint>

class QColor;
class QPainter;

namespace zanto {

// Where the finished picture goes: the main window's paint box. Called synchronously.
class FrameTarget {
public:
    virtual ~FrameTarget() = default;
    virtual void ShowFrame(const QImage& frame, QPoint topLeft) = 0;
};

QColor LayerColor(int32_t layer);

// Paints the pit through two cached pictures: the empty pit (rebuilt only after a layout)
// and the pit with its settled cubes (rebuilt only after they change).
class PitRenderer {
public:
    PitRenderer(GameState& state, FrameTarget& target);

    // The layout work of Panel2Resize; nothing changes once the application is quitting.
    void Panel2Resize(int32_t width, int32_t height, bool quitting = false);

    void RedrawPit();

    // Screen pixels per logical pixel. The bitmaps get that many more pixels and carry the
    // ratio, while every coordinate stays in the logical pixels the projection computes.
    void SetDevicePixelRatio(qreal ratio);

    void DrawWalls(QPainter& canvas) const;
    void DrawLayer(QPainter& canvas, const CellLayer& cells, int32_t layer) const;
    void DrawStack(QPainter& canvas) const;

    const QImage& WallsBitmap() const { return wallsBitmap_; }
    const QImage& StackBitmap() const { return stackBitmap_; }
    const QImage& FrameBitmap() const { return frameBitmap_; }

    // How often each cache was rebuilt, so tests can tell a cached redraw from a rebuild.
    int WallsRebuilds() const { return wallsRebuilds_; }
    int StackRebuilds() const { return stackRebuilds_; }

private:
    GameState& state_;
    FrameTarget& target_;
    QImage wallsBitmap_;
    QImage stackBitmap_;
    QImage frameBitmap_;
    qreal devicePixelRatio_ = 1.0;
    int wallsRebuilds_ = 0;
    int stackRebuilds_ = 0;
};

} // namespace zanto
