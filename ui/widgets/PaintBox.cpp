#include "PaintBox.h"

#include <QMouseEvent>
#include <QPainter>

namespace zanto {

PaintBox::PaintBox(QWidget* parent)
    : QWidget(parent)
{
    // Only the picture is ours; the parent's background shows around it.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void PaintBox::ShowFrame(const QImage& frame, QPoint topLeft)
{
    frame_ = frame;
    topLeft_ = topLeft;
    if (painting_)
        return;
    frameFresh_ = true;
    repaint();
    frameFresh_ = false;
}

void PaintBox::paintEvent(QPaintEvent*)
{
    if (!frameFresh_) {
        painting_ = true;
        try {
            Q_EMIT Paint();
        } catch (...) {
            painting_ = false;
            throw;
        }
        painting_ = false;
    }
    if (frame_.isNull())
        return;
    {
        QPainter painter(this);
        painter.drawImage(topLeft_, frame_);
    }
    Q_EMIT FramePainted();
}

void PaintBox::mousePressEvent(QMouseEvent* event)
{
    ReportPress(*event, false);
}

void PaintBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    ReportPress(*event, true);
}

void PaintBox::ReportPress(const QMouseEvent& event, bool doubleClick)
{
    const QPoint at = event.position().toPoint();
    Q_EMIT MouseDown(event.button(), ShiftState{event.buttons(), event.modifiers(), doubleClick},
                     at.x(), at.y());
}

} // namespace zanto
