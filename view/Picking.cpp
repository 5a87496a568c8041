#include "Picking.h"

#include "Projection.h"

#include <stdexcept>
#include <string>

namespace zanto {

int32_t ColumnTop(const GameState& state, int32_t x, int32_t y)
{
    // The grids are larger than the board: a cell off the board would read as an empty column.
    if (x < 0 || x >= state.FieldCount || y < 0 || y >= state.FieldCount)
        throw std::out_of_range("cell (" + std::to_string(x) + ", " + std::to_string(y)
                                + ") outside the board");
    for (int32_t layer = 0; layer <= state.Deep; ++layer) {
        if (state.Pit[layer][x][y] != 0)
            return layer;
    }
    return state.Deep;
}

bool PickColumn(const GameState& state, int32_t px, int32_t py, int32_t& cellX, int32_t& cellY)
{
    const Projection projection = Projection::Of(state);
    const int32_t n = state.FieldCount;
    CubeCorners corners;

    // The hit area of a column is the underside of its topmost cube (the floor cell when it is
    // empty); where areas overlap, the earlier column in the scan wins.
    for (int32_t x = 0; x < n; ++x) {
        for (int32_t y = 0; y < n; ++y) {
            PlaceCube(corners, n, x, y, ColumnTop(state, x, y));
            const Pixel topLeft = ProjectPoint(corners[7], projection);
            const Pixel bottomRight = ProjectPoint(corners[2], projection);
            if (topLeft.X <= px && px < bottomRight.X && topLeft.Y <= py && py < bottomRight.Y) {
                cellX = x;
                cellY = y;
                return true;
            }
        }
    }
    return false;
}

} // namespace zanto
