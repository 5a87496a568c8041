#include "PaintBox.h"

#include "DirectFlush.h"
#include "ImageRows.h"
#include "RasterRules.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QTransform>

#include <algorithm>
#include <optional>
#include <utility>

namespace zanto {

namespace {

// The parts of the region, in the frame, copied row by row straight into the image the
// painter paints on, unscaled at screen pixels where the frame matches the device's pixel
// ratio. That is what drawImage would put there, without its scaling loop at ratios 1.5 and 2
// and without its threaded blending under a clip of several rectangles. False where the
// device is no image of a format the frame's pixels can go into as they are.
bool CopyOntoDevice(QPainter& painter, const QImage& frame, QPoint topLeft, const QRegion& region)
{
    const std::optional<ImageRows> target = ImageRows::Behind(painter);
    const QTransform toDevice = painter.deviceTransform();
    const qreal ratio = frame.devicePixelRatio();
    if (!target || frame.format() != QImage::Format_RGB32 || toDevice.type() > QTransform::TxScale
        || toDevice.m11() != ratio || toDevice.m22() != ratio)
        return false;
    const QPointF at = toDevice.map(QPointF(topLeft));
    const QPoint origin(ImagePixel(at.x()), ImagePixel(at.y()));
    const QRect placed = QRect(origin, frame.size()) & QRect(0, 0, target->Width(), target->Height());
    for (const QRect& part : region) {
        // At a ratio such as 1.5 a part's edges fall between screen pixels, and Qt flushes
        // the pixels it touches: every one of them is copied, which the whole picture allows.
        const QRectF mapped = toDevice.mapRect(QRectF(part));
        const QRect pixels = mapped.toAlignedRect() & placed;
        for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
            const auto* from = reinterpret_cast<const QRgb*>(frame.constScanLine(y - origin.y()));
            std::copy_n(from + (pixels.left() - origin.x()), pixels.width(), target->Row(y) + pixels.left());
        }
    }
    return true;
}

} // namespace

PaintBox::PaintBox(QWidget* parent)
    : QWidget(parent)
{
    // The box paints every pixel itself: the picture, and the background around it. So Qt
    // need not clear the area first, which would cost a pass over the whole picture.
    setAttribute(Qt::WA_OpaquePaintEvent, true);
    direct_ = DirectFlush::ForPlatform(*this, [this] { Flush(); }, [this] {
        if (waiting_.isEmpty())
            return;
        posted_ = true;
        update(waiting_);
    });
}

PaintBox::~PaintBox() = default;

void PaintBox::ShowFrame(const QImage& frame, QPoint topLeft, const QRegion& changed)
{
    TakeFrame(frame, topLeft, changed);
    Flush();
}

void PaintBox::TakeFrame(const QImage& frame, QPoint topLeft, const QRegion& changed)
{
    // A shared copy would make the renderer's next change to its frame copy it whole.
    if (frame.isNull()) {
        frame_ = QImage();
    } else {
        frame_ = QImage(frame.constBits(), frame.width(), frame.height(), frame.bytesPerLine(), frame.format());
        frame_.setDevicePixelRatio(frame.devicePixelRatio());
    }
    topLeft_ = topLeft;
    frameKept_ = true;
    if (painting_ || changed.isEmpty())
        return;
    const qreal ratio = frame.devicePixelRatio();
    if (ratio == 1) {
        waiting_ += changed.translated(topLeft);
        return;
    }
    // Every logical pixel a changed screen pixel lies in.
    QRegion logical;
    for (const QRect& part : changed)
        logical += QRectF(part.x() / ratio, part.y() / ratio, part.width() / ratio, part.height() / ratio).toAlignedRect();
    waiting_ += logical.translated(topLeft);
}

void PaintBox::Flush()
{
    if (waiting_.isEmpty())
        return;
    const QRegion area = std::exchange(waiting_, QRegion());
    if (PutDirectly(area))
        return;
    frameFresh_ = frameKept_;
    repaint(area);
    frameFresh_ = false;
    if (direct_)
        direct_->Painted();
}

void PaintBox::Post()
{
    if (direct_) {
        direct_->FlushLater();
        return;
    }
    posted_ = true;
    update(waiting_);
}

// The kept picture's changed parts, copied as a paint would copy them, where nothing but the
// picture is to be painted.
bool PaintBox::PutDirectly(const QRegion& area)
{
    if (!direct_ || !frameKept_ || frame_.isNull()
        || !(area - QRect(topLeft_, frame_.deviceIndependentSize().toSize())).isEmpty())
        return false;
    if (!direct_->Put(area, [&](QPainter& painter) { return CopyOntoDevice(painter, frame_, topLeft_, area); }))
        return false;
    Q_EMIT FramePainted(area.boundingRect());
    return true;
}

void PaintBox::paintEvent(QPaintEvent* event)
{
    // This paint shows the current picture wherever it paints.
    waiting_ -= event->region();
    const bool posted = std::exchange(posted_, false);
    if (!frameFresh_ && !(posted && frameKept_)) {
        // The view of the last picture may be gone with it; the handler hands over the current one.
        frame_ = QImage();
        frameKept_ = false;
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
        QRegion around = event->region();
        if (!frame_.isNull())
            around -= QRect(topLeft_, frame_.deviceIndependentSize().toSize());
        for (const QRect& part : around)
            painter.fillRect(part, palette().brush(backgroundRole()));
        if (frame_.isNull())
            return;
        if (!CopyOntoDevice(painter, frame_, topLeft_, event->region()))
            painter.drawImage(topLeft_, frame_); // Qt has clipped the painter to the region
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
