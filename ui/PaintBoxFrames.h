#pragma once

#include "PaintBox.h"
#include "PitRenderer.h"

namespace zanto {

// The renderer's frames go straight to the paint box that shows them.
class PaintBoxFrames final : public FrameTarget {
public:
    explicit PaintBoxFrames(PaintBox& box) : box_(box) {}
    void ShowFrame(const QImage& frame, QPoint topLeft, QRect changed) override { box_.ShowFrame(frame, topLeft, changed); }

private:
    PaintBox& box_;
};

} // namespace zanto
