/*
 * Turns the rules that a game state must obey into a text: empty when all hold, otherwise the
 * first one broken, with its place and values. CheckInvariants goes from the raw cell values to
 * the board limits, then the piece and its overlay, the layer, the pit, and last the timer, level
 * and score; later checks rely on earlier ones. ShapeProblem judges the piece alone and asks
 * IsMonotonePath about both diagonal directions. Neither the state nor the host is changed through
 * these calls.
 */
#include "Invariants.h"

#include "GameHost.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace zanto::test {

namespace {

// Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) about a literal placed in
// front of a temporary string.
std::string Where(int x, int y)
{
    std::string out = "(";
    out += std::to_string(x);
    out += ", ";
    out += std::to_string(y);
    out += ")";
    return out;
}

// A staircase walks from cube to cube by unit steps that all go one way in x and one way in y.
// Turned by a quarter, +x/+y becomes +x/-y (or the same path walked backwards), so those two
// step sets cover every turn.
bool IsMonotonePath(std::vector<std::pair<int, int>> cells, int sx, int sy)
{
    // An allowed step raises this key by exactly 1, so sorting by it puts the cubes in walking
    // order. For the cubes (0,1), (1,1), (1,0) with sx 1 and sy -1 the keys are -1, 0, 1 and both
    // steps pass. Two cubes with equal keys are never one step apart, so they fail below in
    // whichever order they are sorted.
    const auto key = [&](const std::pair<int, int>& c) { return sx * c.first + sy * c.second; };
    std::sort(cells.begin(), cells.end(), [&](const auto& a, const auto& b) { return key(a) < key(b); });
    for (std::size_t i = 1; i < cells.size(); ++i) {
        const int dx = cells[i].first - cells[i - 1].first;
        const int dy = cells[i].second - cells[i - 1].second;
        const bool step = (dx == sx && dy == 0) || (dx == 0 && dy == sy);
        if (!step)
            return false;
    }
    return true;
}

} // namespace

std::string ShapeProblem(const PieceGrid& piece)
{
    std::vector<std::pair<int, int>> cells;
    bool row0 = false;
    bool column0 = false;
    for (int x = 0; x < PieceSide; ++x)
        for (int y = 0; y < PieceSide; ++y) {
            if (piece[x][y] > 1)
                return "piece cell " + Where(x, y) + " holds " + std::to_string(piece[x][y]);
            if (piece[x][y] == 1) {
                cells.emplace_back(x, y);
                row0 = row0 || y == 0;
                column0 = column0 || x == 0;
            }
        }
    // Two steps each way from the first cube make 1 + 2 + 2 = 5 cubes at most. Tested first, as an
    // empty piece would otherwise be reported as not normalized.
    if (cells.empty() || cells.size() > 5)
        return "piece holds " + std::to_string(cells.size()) + " cubes, not 1 to 5";
    // Normalized means pushed against both edges of the box: some cube has x 0 and some cube has y
    // 0. If both are missing, only the row is named.
    if (!row0 || !column0)
        return std::string("piece is not normalized: box ") + (row0 ? "column" : "row") + " 0 is empty";
    if (!IsMonotonePath(cells, 1, 1) && !IsMonotonePath(cells, 1, -1))
        return "piece is not a staircase";
    return {};
}

std::string CheckInvariants(const GameState& state, const GameHost& host, bool piecePlaced)
{
    const int n = state.FieldCount;

    // Scans the whole grid and not just the board, because n and Deep are not checked until after
    // this loop.
    for (int layer = 0; layer < GridSide; ++layer)
        for (int x = 0; x < GridSide; ++x)
            for (int y = 0; y < GridSide; ++y) {
                if (state.Pit[layer][x][y] > 1)
                    return "cell values: pit " + std::to_string(layer) + " " + Where(x, y) + " holds "
                           + std::to_string(state.Pit[layer][x][y]);
                // The overlay has no layers, so one pass over it is enough.
                if (layer == 0 && state.PieceOverlay[x][y] > 1)
                    return "cell values: overlay " + Where(x, y) + " holds "
                           + std::to_string(state.PieceOverlay[x][y]);
            }

    if (n < MinFieldCount || n > MaxFieldCount || state.Deep < MinDeep || state.Deep > MaxDeep)
        return "limits: board " + std::to_string(n) + " x depth " + std::to_string(state.Deep);

    if (piecePlaced) {
        if (const std::string problem = ShapeProblem(state.Piece); !problem.empty())
            return "invariant 1 (shape): " + problem;

        // The box must stay within the grid but may hang over the edge of the board with its empty
        // columns or rows. The board's edge is therefore checked further down, against the filled
        // ones.
        if (state.PieceX < 0 || state.PieceY < 0 || state.PieceX + PieceSide > GridSide
            || state.PieceY + PieceSide > GridSide)
            return "invariant 2 (overlay): box at " + Where(state.PieceX, state.PieceY) + " leaves the grid";
        for (int x = 0; x < GridSide; ++x)
            for (int y = 0; y < GridSide; ++y) {
                const int i = x - state.PieceX;
                const int j = y - state.PieceY;
                const bool inBox = i >= 0 && i < PieceSide && j >= 0 && j < PieceSide;
                // Outside the box the overlay must be 0, so cubes left over from an earlier
                // position are caught as well as missing ones.
                const int expected = inBox ? state.Piece[i][j] : 0;
                if (state.PieceOverlay[x][y] != expected)
                    return "invariant 2 (overlay): cell " + Where(x, y) + " is "
                           + std::to_string(state.PieceOverlay[x][y]) + ", piece gives "
                           + std::to_string(expected);
            }

        int columns = 0;
        int rows = 0;
        // Column k and row k are looked at in the same pass. The counts equal the piece's width
        // and height because ShapeProblem has already shown that it has no gaps and starts at 0. A
        // piece two columns wide on a board of 5 may have PieceX 3, but 4 + 2 exceeds 5.
        for (int k = 0; k < PieceSide; ++k) {
            bool column = false;
            bool row = false;
            for (int m = 0; m < PieceSide; ++m) {
                column = column || state.Piece[k][m] != 0;
                row = row || state.Piece[m][k] != 0;
            }
            columns += column ? 1 : 0;
            rows += row ? 1 : 0;
        }
        if (state.PieceX + columns > n || state.PieceY + rows > n)
            return "invariant 3 (inside board): " + std::to_string(columns) + " x " + std::to_string(rows)
                   + " piece at " + Where(state.PieceX, state.PieceY) + " on a board of "
                   + std::to_string(n);
    }

    // Both ends are allowed: with Deep 10 the layers run from 0 to 10, the same bound the pit
    // check uses.
    if (state.PieceLayer < 0 || state.PieceLayer > state.Deep)
        return "invariant 4 (layer): PieceLayer " + std::to_string(state.PieceLayer) + " with Deep "
               + std::to_string(state.Deep);

    if (state.Running) {
        for (int layer = 0; layer < GridSide; ++layer)
            for (int x = 0; x < GridSide; ++x)
                for (int y = 0; y < GridSide; ++y)
                    if (state.Pit[layer][x][y] != 0 && (layer > state.Deep || x >= n || y >= n))
                        return "invariant 5 (pit): cube at layer " + std::to_string(layer) + " "
                               + Where(x, y) + " outside the pit";
        // The loop above has already ruled out cubes beyond the board, so the board's own cells
        // are all that is left to check in layer 0.
        for (int x = 0; x < n; ++x)
            for (int y = 0; y < n; ++y)
                if (state.Pit[0][x][y] != 0)
                    return "invariant 5 (pit): layer 0 holds a cube at " + Where(x, y)
                           + " while the game runs";
    }

    // Checked in one direction only: a running game with its timer off passes.
    if (host.TimerEnabled() && !state.Running)
        return "invariant 6 (timer): timer on while no game runs";

    if (state.Running && (state.Level < 2 || state.Level > 4))
        return "level: " + std::to_string(state.Level) + " during a game";
    if (state.Score < 0)
        return "score: " + std::to_string(state.Score);
    return {};
}

} // namespace zanto::test
