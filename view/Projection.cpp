#include "Projection.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>

namespace zanto {

const CubeCorners CubeTemplate = {{
    {0, 1, 0},
    {1, 1, 0},
    {1, 1, 1},
    {0, 1, 1},
    {0, 0, 0},
    {1, 0, 0},
    {1, 0, 1},
    {0, 0, 1},
}};

Projection Projection::Of(const GameState& state)
{
    return {state.FieldCount, state.EyeDistance, state.CellSize, state.BoardSize};
}

void PlaceCube(CubeCorners& corners, int32_t fieldCount, int32_t x, int32_t y, int32_t layer)
{
    const Real half = static_cast<Real>(fieldCount) * 0.5L;
    corners = CubeTemplate;
    for (PitPoint& corner : corners) {
        corner.X = (static_cast<Real>(x) + corner.X) - half;
        corner.Y = (static_cast<Real>(y) + corner.Y) - half;
        corner.Z = static_cast<Real>(layer) + corner.Z;
    }
}

namespace {

// Sums and products are formed in 64 bits and must fit back into 32.
int32_t Narrow(int64_t value)
{
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
        throw std::overflow_error("pixel arithmetic outside the 32-bit range");
    return static_cast<int32_t>(value);
}

// The quotient is rounded to extended precision before the product: on exact halves of the
// mathematical value this decides on which side the pixel falls.
int32_t ProjectAxis(Real eye, Real coordinate, Real depth, const Projection& projection)
{
    const Real quotient = (eye * coordinate) / (eye + depth);
    const Real scaled = quotient * static_cast<Real>(projection.CellSize);
    // nearbyintl honours the default rounding mode, ties to even.
    const Real rounded = std::nearbyintl(scaled);
    if (!(rounded >= static_cast<Real>(std::numeric_limits<int32_t>::min())
          && rounded <= static_cast<Real>(std::numeric_limits<int32_t>::max())))
        throw std::overflow_error("projected pixel outside the 32-bit range");
    return Narrow(static_cast<int64_t>(rounded) + projection.BoardSize / 2);
}

} // namespace

Pixel ProjectPoint(const PitPoint& point, const Projection& projection)
{
    const Real eye = static_cast<Real>(projection.EyeDistance);
    return {ProjectAxis(eye, point.X, point.Z, projection),
            ProjectAxis(eye, point.Y, point.Z, projection)};
}

BoardLayout ComputeBoardLayout(int32_t width, int32_t height, int32_t fieldCount)
{
    if (fieldCount < 1)
        throw std::invalid_argument("a board needs at least one cell per side");

    const int32_t side = std::min(width, height);
    // A play area too small for the 20-pixel margin gets an empty square rather than a
    // negative one: no bitmap may be given a negative size.
    const int32_t cellSize = std::max(Narrow((int64_t{side} - 20) / fieldCount), 0);
    const int32_t boardSize = Narrow(int64_t{cellSize} * fieldCount);

    BoardLayout layout;
    layout.CellSize = cellSize;
    layout.BoardSize = boardSize;
    layout.BoardRect.Left = Narrow((int64_t{width} - boardSize) / 2);
    layout.BoardRect.Top = Narrow((int64_t{height} - boardSize) / 2);
    layout.BoardRect.Right = Narrow(int64_t{layout.BoardRect.Left} + boardSize);
    layout.BoardRect.Bottom = Narrow(int64_t{layout.BoardRect.Top} + boardSize);
    return layout;
}

} // namespace zanto
