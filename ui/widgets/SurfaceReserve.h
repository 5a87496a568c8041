#pragma once

#include <QObject>

#include <cstdint>
#include <optional>

class QWidget;

namespace zanto {

// Qt's X11 backing store keeps its shared-memory segment while the window needs at most as
// many bytes and more than half of them; otherwise it makes a fresh one of the exact size,
// which the program and the X server fault in page by page and unmap again. A window dragged
// larger would do that at every step. So where Qt would make a fresh segment, the store is
// first resized to a size with room around the window's, and Qt then keeps that segment for
// the window's own size until the window has grown or shrunk well beyond it.

// What to do for a window of needed screen pixels, given the pixels of the segment the store
// holds now (nullopt where that is not known): the size to resize the store to first, if any,
// and what its segment then holds.
struct SurfaceRoom {
    std::optional<int64_t> Reserve; // nullopt: Qt's own resize does as well
    int64_t Segment = 0;
};
SurfaceRoom RoomFor(std::optional<int64_t> segment, int64_t needed);

// Watches a top-level widget's resizes and gives its backing store that room ahead of Qt.
class SurfaceReserve final : public QObject {
public:
    explicit SurfaceReserve(QWidget& window);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& window_;
    std::optional<int64_t> segment_; // in screen pixels, as far as the sizes given tell
};

} // namespace zanto
