#pragma once

#include "GameState.h"
#include "Pixel.h"

#include <array>
#include <cstdint>

namespace zanto {

// Extended precision: the 80-bit format on x86-64. Individual pixels depend on it.
using Real = long double;

struct PitPoint {
    Real X = 0;
    Real Y = 0;
    Real Z = 0;
};

using CubeCorners = std::array<PitPoint, 8>;

// Corners of the unit cube as offsets from a cell's low corner: 0, 1, 4, 5 the near face,
// 2, 3, 6, 7 the far face.
extern const CubeCorners CubeTemplate;

// The projection's parameters, read from GameState.
struct Projection {
    int32_t FieldCount = 0;
    int32_t EyeDistance = 0;
    int32_t CellSize = 0;
    int32_t BoardSize = 0;

    static Projection Of(const GameState& state);
};

void PlaceCube(CubeCorners& corners, int32_t fieldCount, int32_t x, int32_t y, int32_t layer);
Pixel ProjectPoint(const PitPoint& point, const Projection& projection);

// The board square of the play area: CellSize, BoardSize and BoardRect.
struct BoardLayout {
    int32_t CellSize = 0;
    int32_t BoardSize = 0;
    IntRect BoardRect;
};

BoardLayout ComputeBoardLayout(int32_t width, int32_t height, int32_t fieldCount);

} // namespace zanto
