#include "SurfaceReserve.h"

#include <QBackingStore>
#include <QEvent>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace zanto {

namespace {

// Qt's own rule for keeping its segment.
bool Keeps(int64_t segment, int64_t needed)
{
    return needed <= segment && segment / 2 < needed;
}

// Half as much again as needed: a window may grow by a fifth on each side, or shrink by a
// quarter of its area, before the next fresh segment.
int64_t WithRoom(int64_t needed)
{
    return needed + needed / 2;
}

} // namespace

SurfaceRoom RoomFor(std::optional<int64_t> segment, int64_t needed)
{
    if (needed <= 0)
        return {std::nullopt, 0};
    if (segment && Keeps(*segment, needed))
        return {std::nullopt, *segment};
    // Qt lets a segment go for a reserve that is at most half of it; a larger reserve would
    // keep it, and the window's own size then would not.
    int64_t reserve = WithRoom(needed);
    if (segment && *segment / 2 >= needed)
        reserve = std::min(reserve, *segment / 2);
    if (reserve == needed)
        return {std::nullopt, needed};
    return {reserve, reserve};
}

SurfaceReserve::SurfaceReserve(QWidget& window)
    : QObject(&window)
    , window_(window)
{
    window.installEventFilter(this);
}

bool SurfaceReserve::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != &window_ || event->type() != QEvent::Resize)
        return false;
    QBackingStore* store = window_.backingStore();
    const QWindow* handle = window_.windowHandle();
    if (store == nullptr || handle == nullptr)
        return false;
    // The event comes before Qt resizes the store and paints the window anew at its size.
    const QSize size = window_.size();
    if (size.isEmpty() || store->size() == size)
        return false;
    const qreal ratio = handle->devicePixelRatio();
    const auto width = static_cast<int64_t>(std::lround(size.width() * ratio));
    const auto height = static_cast<int64_t>(std::lround(size.height() * ratio));
    const SurfaceRoom room = RoomFor(segment_, width * height);
    segment_ = room.Segment;
    if (room.Reserve) {
        // As wide as the window, as many more rows as the room needs.
        const auto rows = (*room.Reserve + width - 1) / width;
        store->resize(QSize(size.width(), static_cast<int>(std::ceil(static_cast<qreal>(rows) / ratio))));
    }
    return false;
}

} // namespace zanto
