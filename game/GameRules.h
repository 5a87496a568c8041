#pragma once

#include "GameState.h"

#include <cstdint>
#include <string_view>

namespace zanto {

class Clock;
class GameHost;
class RandomSource;

// What the window supplies to the creation sequence, in the order the sequence needs it.
class CreationHooks {
public:
    virtual ~CreationHooks() = default;
    virtual void LoadSettings() = 0;
    virtual int32_t ReadSettingInteger(std::string_view key, int32_t defaultValue) = 0;
    virtual void CreateBitmaps() = 0;
    virtual void LayoutBoard() = 0; // Panel2Resize with no sender
};

// The rules of the game; they change the GameState they are given and reach the
// window only through GameHost.
class GameRules {
public:
    GameRules(GameState& state, GameHost& host, Clock& clock, RandomSource& random);

    // Window creation: seed, EyeDistance, settings, bounds, bitmaps, layout, empty pit, status.
    void Create(CreationHooks& hooks);

    void ClearPit();

    // Piece shapes and moves
    void NewPieceShape();
    void NextPiece();
    void UpdateOverlay();
    IntRect PieceBounds() const;
    void ClampPiece();
    void MovePiece(int32_t dx, int32_t dy);
    void NormalizePiece();
    void RotateClockwise();
    void RotateCounterclockwise();
    void PieceCommand(int32_t code);

    // Drop step
    bool DropStep();
    void HardDrop();

    // Game control
    void NewGame();
    void StopGame();
    void TogglePause();
    void UpdateStatus();
    void Tick(); // one tick of Timer1

    GameState& State() { return state_; }
    const GameState& State() const { return state_; }

private:
    GameState& state_;
    GameHost& host_;
    Clock& clock_;
    RandomSource& random_;
};

} // namespace zanto
