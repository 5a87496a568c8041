#pragma once

#include <QImage>

#include <algorithm>
#include <cstddef>
#include <cwchar>
#include <optional>

class QPainter;

namespace zanto {

// The pixels of a 32-bit image, row by row, for the ways of painting that set them
// themselves instead of asking Qt. Taken once, so that threads filling rows of their own
// touch no QImage. A painter open on the image shows what is written at once: its raster
// engine paints on the same pixels.
class ImageRows {
public:
    // The image's own pixels, detached from any copy that shares them.
    explicit ImageRows(QImage& image)
        : ImageRows(image.bits(), image.bytesPerLine(), image.width(), image.height())
    {
    }

    // The pixels a painter's raster engine paints on, a widget's backing store among them,
    // where they are 32-bit with an opaque or no alpha, as the game's bitmaps are; none where
    // the painter paints on anything else.
    static std::optional<ImageRows> Behind(QPainter& painter);

    int Width() const { return width_; }
    int Height() const { return height_; }
    QRgb* Row(int y) const { return reinterpret_cast<QRgb*>(bits_ + static_cast<std::size_t>(y) * line_); }

    // Columns first .. last - 1 of row y, which must be one of the image's, set to the colour;
    // what lies beyond the left or right edge is cut off. The C library's 32-bit wmemset picks
    // the widest stores the processor has, where the compiler's own loop takes 16 bytes at a
    // time; a pen's few pixels are cheaper set one by one than by a call.
    void Fill(int y, int first, int last, QRgb color) const
    {
        static_assert(sizeof(wchar_t) == sizeof(QRgb));
        first = std::max(first, 0);
        last = std::min(last, width_);
        QRgb* row = Row(y);
        if (last - first <= 4) {
            for (int x = first; x < last; ++x)
                row[x] = color;
        } else {
            std::wmemset(reinterpret_cast<wchar_t*>(row + first), static_cast<wchar_t>(color),
                         static_cast<std::size_t>(last - first));
        }
    }

private:
    ImageRows(uchar* bits, qsizetype line, int width, int height)
        : bits_(bits)
        , line_(static_cast<std::size_t>(line))
        , width_(width)
        , height_(height)
    {
    }

    uchar* bits_ = nullptr;
    std::size_t line_ = 0;
    int width_ = 0;
    int height_ = 0;
};

} // namespace zanto
