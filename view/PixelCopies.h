#pragma once

#include <QImage>
#include <QRect>

namespace zanto {

// Copies of whole bitmaps and of one rectangle between bitmaps of the same size and format.
// The whole copy reuses the target's storage whenever nobody else still holds it.
void CopyPixels(QImage& target, const QImage& source);
void CopyRect(QImage& target, const QImage& source, QRect area);

} // namespace zanto
