#pragma once

#include <cstdint>

namespace zanto {

// What happens in a game, told by the rules as it happens, for whoever follows the game
// without seeing the pit: a screen reader. Nothing here changes the game, and nobody need
// listen. A hard drop sinks the piece layer by layer within one call of the rules.
class GameEvents {
public:
    virtual ~GameEvents() = default;

    virtual void GameStarted() = 0;
    // Slid, turned or placed; the clamp may have left its cells where they were.
    virtual void PieceMoved() = 0;
    virtual void PieceSank() = 0;
    // The piece came to rest in `layer` with its `cubes`; `layerPoints` are the points of the
    // layer that it filled and that went, 0 where none did. The next piece, or the end,
    // follows.
    virtual void PieceLanded(int32_t layer, int32_t cubes, int32_t layerPoints) = 0;
    virtual void LevelRose(int32_t level) = 0;
    virtual void PauseChanged(bool paused) = 0;
    virtual void GameEnded(int32_t score) = 0;
};

} // namespace zanto
