#pragma once

#include "Checked.h"

#include <cstdint>

namespace zanto {

inline constexpr int PieceSide = 3;   // the piece's box
inline constexpr int GridSide = 21;   // cells per side of Pit and PieceOverlay, and layers of Pit
inline constexpr int32_t MinFieldCount = 3;
inline constexpr int32_t MaxFieldCount = 19; // the piece box reaches PieceX + 2 <= FieldCount + 1 < 21
inline constexpr int32_t MinDeep = 3;
inline constexpr int32_t MaxDeep = 20;       // the descent test reads layer Deep at most

using PieceGrid = CheckedArray<CheckedArray<uint8_t, PieceSide>, PieceSide>; // [x][y]
using CellLayer = CheckedArray<CheckedArray<uint8_t, GridSide>, GridSide>;   // [x][y]
using PitGrid = CheckedArray<CellLayer, GridSide>;                           // [layer][x][y]

// Right and Bottom are exclusive.
struct IntRect {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;
    bool operator==(const IntRect&) const = default;
};

// Date-times are days since 1899-12-30 in local time, the time of day as the fraction.
using DateTime = double;

// Everything a game consists of. The off-screen pictures (the walls, and the frame with the
// settled cubes) and the Settings list are owned by the main window beside this record.
struct GameState {
    int32_t CellSize = 0;
    int32_t FieldCount = 0;
    int32_t BoardSize = 0;
    IntRect BoardRect;
    int32_t Deep = 0;
    int32_t EyeDistance = 0;
    int32_t PieceLayer = 0;
    int32_t PieceX = 0;
    int32_t PieceY = 0;
    int32_t Level = 0;
    int32_t Speed = 0;
    PieceGrid Piece;
    PitGrid Pit;
    CellLayer PieceOverlay;
    bool WallsValid = false;
    bool StackValid = false;
    bool Running = false;
    int32_t Score = 0;
    DateTime StartTime = 0;
    DateTime MarkTime = 0;
    // The rank of the entry made last is the settings store's: it keeps the table it ranks in.
};

} // namespace zanto
