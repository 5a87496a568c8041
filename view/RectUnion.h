#pragma once

#include <QRect>
#include <QRegion>

#include <vector>

namespace zanto {

// The region the rectangles cover together, in the banded form QRegion keeps, built in one
// pass: adding a piece's thirty-odd overlapping outline boxes to a QRegion one by one merges
// the whole region again at every box, which cost more than putting the pixels back.
QRegion UnionOf(const std::vector<QRect>& rects);

} // namespace zanto
