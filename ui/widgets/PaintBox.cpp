#include "PaintBox.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>

namespace zanto {

PaintBox::PaintBox(QWidget* parent)
    : QWidget(parent)
{
    // The box paints every pixel itself: the picture, and the background around it. So Qt
    // need not clear the area first, which would cost a pass over the whole picture.
    setAttribute(Qt::WA_OpaquePaintEvent, true);
}

void PaintBox::ShowFrame(const QImage& frame, QPoint topLeft, QRect changed)
{
    // A shared copy would make the renderer's next change to its frame copy it whole.
    if (frame.isNull()) {
        frame_ = QImage();
    } else {
        frame_ = QImage(frame.constBits(), frame.width(), frame.height(), frame.bytesPerLine(), frame.format());
        frame_.setDevicePixelRatio(frame.devicePixelRatio());
    }
    topLeft_ = topLeft;
    if (painting_ || changed.isEmpty())
        return;
    const qreal ratio = frame.devicePixelRatio();
    const QRect area = QRectF(changed.x() / ratio, changed.y() / ratio, changed.width() / ratio,
                              changed.height() / ratio)
                           .toAlignedRect()
                           .translated(topLeft);
    frameFresh_ = true;
    repaint(area);
    frameFresh_ = false;
}

void PaintBox::paintEvent(QPaintEvent* event)
{
    if (!frameFresh_) {
        // The view of the last picture may be gone with it; the handler hands over the current one.
        frame_ = QImage();
        painting_ = true;
        try {
            Q_EMIT Paint();
        } catch (...) {
            painting_ = false;
            throw;
        }
        painting_ = false;
    }
    const QRect area = event->rect();
    {
        QPainter painter(this);
        // Around the picture, the background the parent would have shown.
        QRegion around(area);
        if (!frame_.isNull())
            around -= QRect(topLeft_, frame_.deviceIndependentSize().toSize());
        for (const QRect& part : around)
            painter.fillRect(part, palette().brush(backgroundRole()));
        if (frame_.isNull())
            return;
        // Qt has clipped the painter to the area, so only that part of the picture is copied.
        painter.drawImage(topLeft_, frame_);
    }
    Q_EMIT FramePainted(area);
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
