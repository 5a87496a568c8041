#pragma once

#include "GameState.h"

#include <string>

namespace zanto {
class GameHost;
}

namespace zanto::test {

// Empty when the shape is 1 to 5 cubes forming a (possibly turned) staircase, normalized;
// otherwise what is wrong with it.
std::string ShapeProblem(const PieceGrid& piece);

// Empty when every invariant of the game state holds; otherwise names the invariant that broke
// and how. The piece checks apply once a piece has been placed on the current board. The timer
// state is read from the host. Tests and benchmarks get this and the fakes from the CMake target
// game_testkit.
std::string CheckInvariants(const GameState& state, const GameHost& host, bool piecePlaced);

} // namespace zanto::test
