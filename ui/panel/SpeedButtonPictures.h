#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

#include <cstdint>

namespace zanto {

// The 16 x 16 picture of the speed button with this tag (a PieceCode or DropButtonTag), on a
// transparent ground: red arrows for the four moves, the red turning ring for a clockwise turn
// and the blue one mirrored for the other, the red check mark for the drop. Any other tag gives
// an empty picture.
// Painted at the given device pixel ratio: 16 x 16 logical pixels, ratio times as many real ones.
QPixmap SpeedButtonPicture(int32_t tag, qreal ratio = 1.0);

// The picture painted for the common screen ratios, so no screen shows it scaled up.
QIcon SpeedButtonIcon(int32_t tag);

// What the picture means, in words: the name a screen reader says, and the tooltip, which
// adds the keys that do the same. Empty for any other tag.
struct SpeedButtonWords {
    QString Name;
    QString ToolTip;
};
SpeedButtonWords SpeedButtonText(int32_t tag);

} // namespace zanto
