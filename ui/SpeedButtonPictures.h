#pragma once

#include <QPixmap>

#include <cstdint>

namespace zanto {

// The 16 x 16 picture of the speed button with this tag, on a transparent ground:
// 1 to 4 red arrows left, up, right, down; 5 the red turning ring, 6 the blue one mirrored;
// 0 the red check mark of the drop. Any other tag gives an empty picture.
QPixmap SpeedButtonPicture(int32_t tag);

} // namespace zanto
