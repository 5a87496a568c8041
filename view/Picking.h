#pragma once

#include "GameState.h"

#include <cstdint>

namespace zanto {

int32_t ColumnTop(const GameState& state, int32_t x, int32_t y);

// px, py relative to the drawing square; cellX and cellY are written only on success.
bool PickColumn(const GameState& state, int32_t px, int32_t py, int32_t& cellX, int32_t& cellY);

} // namespace zanto
