#pragma once

#include <QImage>

#include <cstdint>
#include <memory>

namespace zanto {

// A picture whose storage outlives changes of its size: a new size that fits into what it
// holds takes no fresh memory, so a window dragged larger and smaller step by step does not
// map and fault in a full picture at every step. The storage is written again only when no
// other image still refers to it; an image handed out keeps its pixels alive.
class ReusableBitmap {
public:
    const QImage& Image() const { return image_; }
    QImage& Image() { return image_; }

    // side by side screen pixels at the ratio, of undefined content; a null image for side 0.
    void Reshape(int32_t side, qreal ratio);
    // Reshaped like source.
    void ReshapeLike(const QImage& source);

private:
    void ReshapePixels(int pixels, qreal ratio);

    struct Storage;
    std::shared_ptr<Storage> storage_;
    QImage image_;
};

} // namespace zanto
