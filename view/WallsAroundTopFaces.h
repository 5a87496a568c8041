#pragma once

#include "GameState.h"

#include <QImage>

namespace zanto {

class CornerTable;

// Whether CopyWallsAroundTopFaces may be used at the ratio.
bool TopFacesCoverTheirWalls(qreal ratio);
// The walls into the stack picture except under the near faces of the occupied cells of layer
// 0 that FillFaceAtWholePixels will paint: a rebuild overwrites them unseen.
void CopyWallsAroundTopFaces(QImage& stack, const QImage& walls, const CornerTable& table, const CellLayer& top);

} // namespace zanto
