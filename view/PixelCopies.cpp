/*
 * Copies pixels between bitmaps with memcpy, either whole or as one clipped rectangle, row by row.
 */
#include "PixelCopies.h"

#include <cstddef>
#include <cstring>

namespace zanto {

void CopyPixels(QImage& target, const QImage& source)
{
    if (source.isNull()) {
        target = QImage();
        return;
    }
    // A shared target is replaced, because bits() would first duplicate old pixels that are about
    // to be overwritten.
    if (target.size() != source.size() || target.format() != source.format() || !target.isDetached())
        target = QImage(source.size(), source.format());
    // The test above ignores the ratio, and a fresh image starts at 1.
    target.setDevicePixelRatio(source.devicePixelRatio());
    std::memcpy(target.bits(), source.constBits(), static_cast<std::size_t>(source.sizeInBytes()));
}

void CopyRect(QImage& target, const QImage& source, QRect area)
{
    // Clipped to source alone, so target must be at least as large.
    area &= source.rect();
    if (area.isEmpty())
        return;
    const auto pixelBytes = static_cast<std::size_t>(source.depth() / 8);
    // With 4-byte pixels, left 10 and width 5 give 20 bytes per row, starting at byte 40.
    const auto rowBytes = static_cast<std::size_t>(area.width()) * pixelBytes;
    const auto offset = static_cast<std::size_t>(area.left()) * pixelBytes;
    uchar* to = target.bits();
    const uchar* from = source.constBits();
    const auto toStride = static_cast<std::size_t>(target.bytesPerLine());
    const auto fromStride = static_cast<std::size_t>(source.bytesPerLine());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto row = static_cast<std::size_t>(y);
        std::memcpy(to + row * toStride + offset, from + row * fromStride + offset, rowBytes);
    }
}

} // namespace zanto
