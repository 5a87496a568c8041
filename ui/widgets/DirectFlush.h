#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>

class QPainter;
class QRegion;
class QWidget;
struct xcb_connection_t;

namespace zanto {

// A widget's changed pixels written straight into its window's backing store and flushed,
// without the paint Qt would make for them. On X11 with shared memory, Qt's backing store
// (QXcbBackingStore::beginPaint, preparePaint) waits for a round trip to the X server before
// every paint that overlaps what it flushed since its last wait, since the server may still
// be reading those pixels: a move or a turn repaints part of what the last one flushed, so
// each one waited. Here the wait is left out where the server has shown that it has read
// everything that may touch the store: every event carries the number of the last request
// the server had done when it made the event, a mark (a request that does nothing) goes out
// after each flush, and the next key press comes long after the server did the mark. Where
// that is not shown, or Qt may have flushed or changed the store on its own since (an
// expose, a resize, a paint of its own, a change of screen), the caller paints the usual way
// and tells Painted() afterwards.
class DirectFlush final : public QObject, public QAbstractNativeEventFilter {
public:
    // Null where the platform is not X11. flush puts what waits on the screen; fold has it
    // painted with the window's paint that is about to run.
    static std::unique_ptr<DirectFlush> ForPlatform(QWidget& widget, std::function<void()> flush,
                                                    std::function<void()> fold);
    ~DirectFlush() override;

    // Writes the area (in the widget's coordinates) through copy, which is given a painter on
    // the store placed as for the widget's paint, and flushes it. False where the store may
    // not be written now, or copy could not: nothing was flushed then.
    bool Put(const QRegion& area, const std::function<bool(QPainter&)>& copy);
    // The caller has just painted and flushed the usual way.
    void Painted();
    // flush, once the handler is done and after the window's paints that wait; where the
    // window is painted before, what waits goes with that paint (fold), since Qt then waits
    // for the server anyway.
    void FlushLater();

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    DirectFlush(QWidget& widget, xcb_connection_t* connection, std::function<void()> flush,
                std::function<void()> fold);
    void Sent();
    void Mark();
    bool ServerHasRead() const;
    void Watch();

    QWidget& widget_;
    xcb_connection_t* connection_;
    std::function<void()> flush_;
    std::function<void()> fold_;
    QPointer<QWidget> window_; // the top-level watched for what Qt does on its own
    QPointer<QObject> handle_;
    uint32_t lastSent_ = 0; // the last request that may read the store, once marked
    uint32_t seen_ = 0;     // the server had done this request when it made the latest event
    bool known_ = false;    // nothing but what was sent through here reads the store
    bool markDue_ = false;  // the last of that has gone out after lastSent_
    bool seenAny_ = false;
    bool later_ = false; // FlushLater's event is on its way
};

} // namespace zanto
