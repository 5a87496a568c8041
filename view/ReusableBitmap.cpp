#include "ReusableBitmap.h"

#include <QtGlobal>


namespace zanto {

struct ReusableBitmap::Storage {
    std::unique_ptr<uint32_t[]> Pixels;
    std::size_t Size = 0;
};

namespace {

// Each image made on the storage holds a reference to it until Qt lets go of the image.
void Release(void* reference)
{
    delete static_cast<std::shared_ptr<void>*>(reference);
}

} // namespace

void ReusableBitmap::Reshape(int32_t side, qreal ratio)
{
    ReshapePixels(qRound(side * ratio), ratio);
}

void ReusableBitmap::ReshapeLike(const QImage& source)
{
    ReshapePixels(source.width(), source.devicePixelRatio());
}

void ReusableBitmap::ReshapePixels(int pixels, qreal ratio)
{
    if (image_.width() == pixels && image_.height() == pixels && image_.devicePixelRatio() == ratio
        && image_.format() == QImage::Format_RGB32 && image_.isDetached())
        return;
    image_ = QImage(); // lets go of the storage, so that it may be written again
    if (pixels <= 0)
        return;
    const auto needed = static_cast<std::size_t>(pixels) * static_cast<std::size_t>(pixels);
    if (!storage_ || storage_.use_count() > 1 || storage_->Size < needed) {
        storage_ = std::make_shared<Storage>();
        // Room for a window grown a little further, so that every step does not allocate anew.
        storage_->Size = needed + needed / 4;
        storage_->Pixels.reset(new uint32_t[storage_->Size]);
    }
    image_ = QImage(reinterpret_cast<uchar*>(storage_->Pixels.get()), pixels, pixels, pixels * 4,
                    QImage::Format_RGB32, Release, new std::shared_ptr<void>(storage_));
    image_.setDevicePixelRatio(ratio);
}

} // namespace zanto
