#pragma once

#include "GameState.h"

#include <QtGlobal>

#include <cstdint>

namespace zanto {

class CornerTable;

// Whether every screen pixel of the cube (x, y, layer) is painted over by near faces of
// nearer layers of the pit, which a rebuild paints after it; false where that is not known.
bool HiddenBehindNearerFaces(const CornerTable& table, const PitGrid& pit, int32_t x, int32_t y, int32_t layer,
                             qreal ratio);

} // namespace zanto
