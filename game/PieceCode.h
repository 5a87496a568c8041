#pragma once

#include <cstdint>

namespace zanto {

// The codes of PieceCommand. Every input source speaks them: the key table, the mouse and the
// speed buttons, whose tags hold these values; any other value re-places the piece.
enum class PieceCode : int32_t {
    Left = 1,
    Up = 2,
    Right = 3,
    Down = 4,
    TurnClockwise = 5,
    TurnCounterclockwise = 6,
};

// The drop button's tag: its click is HardDrop, which is no piece command.
inline constexpr int32_t DropButtonTag = 0;

} // namespace zanto
