#pragma once

class QWidget;

namespace zanto {

// Moves a window so that its frame is centred on the free area of its screen, or of the
// primary screen while it has none yet.
void CentreOnScreen(QWidget& window);

} // namespace zanto
