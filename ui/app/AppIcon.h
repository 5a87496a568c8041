#pragma once

#include <QByteArray>
#include <QIcon>
#include <QImage>

namespace zanto {

// The game's icon, the pit seen from above in small: grey nested squares joined at their
// corners by black diagonals around a 3 x 3 floor with two red cells. Drawn on a 32-unit
// grid and scaled, so every size (16 to 256 pixels) is painted afresh rather than stretched.
QImage PaintAppIcon(int size);

// The large icon's drawing as an SVG document, for the scalable icon of the icon theme.
QByteArray AppIconSvg();

// The icon at the sizes a window and its task bar ask for.
QIcon AppIcon();

} // namespace zanto
