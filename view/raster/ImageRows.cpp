#include "ImageRows.h"

#include <QPaintEngine>
#include <QPainter>

namespace zanto {

std::optional<ImageRows> ImageRows::Behind(QPainter& painter)
{
    // A widget's painter paints on the backing store's image, not on the widget: the engine
    // knows which.
    QPaintEngine* engine = painter.paintEngine();
    QPaintDevice* device = engine != nullptr ? engine->paintDevice() : nullptr;
    if (device == nullptr || device->devType() != QInternal::Image)
        return std::nullopt;
    auto& image = *static_cast<QImage*>(device);
    const QImage::Format format = image.format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32
        && format != QImage::Format_ARGB32_Premultiplied)
        return std::nullopt;
    // The painter holds the image detached and paints on these very pixels; bits() would
    // detach it once more, which gives it a new cache key and drops what Qt cached of it.
    return ImageRows(const_cast<uchar*>(image.constBits()), image.bytesPerLine(), image.width(), image.height());
}

} // namespace zanto
