#include "DirectFlush.h"

#include <QBackingStore>
#include <QEvent>
#include <QGuiApplication>
#include <QPaintDevice>
#include <QPainter>
#include <QRegion>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

namespace zanto {

namespace {

// Request numbers wrap at 2^32; of two near each other, a is at or after b.
bool AtOrAfter(uint32_t a, uint32_t b)
{
    return static_cast<int32_t>(a - b) >= 0;
}

// What Qt may answer with a flush or a change of the store that the box does not see: the
// window shown again or uncovered, a paint of anything in it (a move of a widget is flushed
// from the store without a paint), a new size, a new screen or pixel density.
bool StoreMayChange(QEvent::Type type)
{
    switch (type) {
    case QEvent::Expose:
    case QEvent::UpdateRequest:
    case QEvent::Paint:
    case QEvent::Resize:
    case QEvent::Move:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::WindowStateChange:
    case QEvent::ScreenChangeInternal:
    case QEvent::PlatformSurface:
    case QEvent::ParentChange:
        return true;
    default:
        return false;
    }
}

} // namespace

std::unique_ptr<DirectFlush> DirectFlush::ForPlatform(QWidget& widget)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr)
        return nullptr;
    return std::unique_ptr<DirectFlush>(new DirectFlush(widget, x11->connection()));
}

DirectFlush::DirectFlush(QWidget& widget, xcb_connection_t* connection)
    : widget_(widget), connection_(connection)
{
    qApp->installNativeEventFilter(this);
    widget_.installEventFilter(this);
}

DirectFlush::~DirectFlush()
{
    qApp->removeNativeEventFilter(this);
}

bool DirectFlush::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // Errors carry the number of their own request, which may still be under way.
    if (event->response_type == 0)
        return false;
    seen_ = event->full_sequence;
    seenAny_ = true;
    return false;
}

bool DirectFlush::eventFilter(QObject*, QEvent* event)
{
    if (StoreMayChange(event->type()))
        known_ = false;
    return false;
}

// The top-level's widget and window are watched, whichever the box is in now.
void DirectFlush::Watch()
{
    QWidget* window = widget_.window();
    if (window == window_ && window->windowHandle() == handle_)
        return;
    if (window_)
        window_->removeEventFilter(this);
    if (handle_)
        handle_->removeEventFilter(this);
    window_ = window;
    handle_ = window->windowHandle();
    window_->installEventFilter(this);
    if (handle_)
        handle_->installEventFilter(this);
    known_ = false;
}

void DirectFlush::Sent()
{
    Watch();
    // Every request before this one is done once the server has done this one's predecessor;
    // it goes out with the next flush, which is no later than the event loop's next turn.
    lastSent_ = xcb_no_operation(connection_).sequence - 1;
    known_ = true;
}

bool DirectFlush::ServerHasRead() const
{
    return known_ && seenAny_ && AtOrAfter(seen_, lastSent_);
}

bool DirectFlush::Put(const QRegion& area, const std::function<bool(QPainter&)>& copy)
{
    Watch();
    if (!ServerHasRead() || area.isEmpty())
        return false;
    QWidget* window = widget_.window();
    QWindow* handle = window->windowHandle();
    QBackingStore* store = window->backingStore();
    if (handle == nullptr || !handle->isExposed() || store == nullptr || !widget_.isVisible()
        || !widget_.updatesEnabled())
        return false;
    // Nothing lies over the area that a paint of the box would leave alone.
    if (!(area - widget_.visibleRegion()).isEmpty())
        return false;
    QPaintDevice* device = store->paintDevice();
    if (device == nullptr || device->devType() != QInternal::Image)
        return false;
    const QPoint offset = widget_.mapTo(window, QPoint());
    {
        QPainter painter(device);
        painter.translate(offset);
        if (!copy(painter))
            return false;
    }
    store->flush(area.translated(offset), handle);
    Sent();
    return true;
}

} // namespace zanto
