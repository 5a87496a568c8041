#include "DirectFlush.h"

#include <QBackingStore>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QPaintDevice>
#include <QPainter>
#include <QRegion>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <utility>

namespace zanto {

namespace {

// With QT_LOGGING_RULES=zanto.flush.debug=true, each flush says on standard error which way it
// went: the end-to-end tests count them, to know the way without a paint was taken.
const QLoggingCategory& FlushLog()
{
    static const QLoggingCategory category("zanto.flush", QtInfoMsg);
    return category;
}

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

std::unique_ptr<DirectFlush> DirectFlush::ForPlatform(QWidget& widget, std::function<void()> flush,
                                                      std::function<void()> fold)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr)
        return nullptr;
    return std::unique_ptr<DirectFlush>(
        new DirectFlush(widget, x11->connection(), std::move(flush), std::move(fold)));
}

DirectFlush::DirectFlush(QWidget& widget, xcb_connection_t* connection, std::function<void()> flush,
                         std::function<void()> fold)
    : widget_(widget), connection_(connection), flush_(std::move(flush)), fold_(std::move(fold))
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
    // Qt answers a press with a request of its own (the user time of the window), so a mark
    // put in here goes out with that, not in a write of its own that would wake the server.
    const uint8_t type = event->response_type & 0x7f;
    if (markDue_ && (type == XCB_KEY_PRESS || type == XCB_BUTTON_PRESS || type == XCB_GE_GENERIC))
        Mark();
    seen_ = event->full_sequence;
    seenAny_ = true;
    return false;
}

bool DirectFlush::eventFilter(QObject* watched, QEvent* event)
{
    if (later_ && watched == window_ && event->type() == QEvent::UpdateRequest)
        fold_();
    if (StoreMayChange(event->type()))
        known_ = false;
    return false;
}

void DirectFlush::FlushLater()
{
    if (std::exchange(later_, true))
        return;
    // Below Qt's low priority, so behind the window's paint requests, posted with it.
    QCoreApplication::postEvent(this, new QEvent(QEvent::User), static_cast<int>(Qt::LowEventPriority) - 1);
}

bool DirectFlush::event(QEvent* event)
{
    if (event->type() != QEvent::User)
        return QObject::event(event);
    later_ = false;
    flush_();
    return true;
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

void DirectFlush::Painted()
{
    qCDebug(FlushLog, "flushed after a paint");
    Sent();
}

void DirectFlush::Sent()
{
    Watch();
    known_ = true;
    markDue_ = true;
}

// Every request before the mark is done once the server has done the mark's predecessor.
void DirectFlush::Mark()
{
    lastSent_ = xcb_no_operation(connection_).sequence - 1;
    markDue_ = false;
}

bool DirectFlush::ServerHasRead() const
{
    return known_ && !markDue_ && seenAny_ && AtOrAfter(seen_, lastSent_);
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
    qCDebug(FlushLog, "flushed without a paint");
    return true;
}

} // namespace zanto
