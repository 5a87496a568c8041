#pragma once

#include "GameState.h"
#include "PieceCode.h"

#include <cstdint>
#include <string_view>

namespace zanto {

class Clock;
class GameEvents;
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

    // Who is told what happens; nobody by default.
    void SetEvents(GameEvents* events) { events_ = events; }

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
    void PieceCommand(PieceCode code) { PieceCommand(static_cast<int32_t>(code)); }
    // A left click: the picked cell becomes the box corner, then the clamp pulls the piece in.
    // Like the commands, it does nothing between games.
    void PlacePiece(int32_t cellX, int32_t cellY);

    // Drop step
    bool DropStep();
    void HardDrop();

    // Game control
    void NewGame();
    void StopGame();
    void TogglePause();
    void UpdateStatus();
    void Tick(); // one tick of Timer1
    // The window is going: the timer stops and the game ends, with no high-score entry and no
    // menu touched.
    void Abandon();

    // The settings menus, between games only; during one they are refused and return false.
    bool ChooseFieldCount(int32_t fieldCount);
    bool ChooseDeep(int32_t deep);
    bool ChooseSpeed(int32_t speed);

    GameState& State() { return state_; }
    const GameState& State() const { return state_; }

private:
    GameState& state_;
    GameHost& host_;
    Clock& clock_;
    RandomSource& random_;
    GameEvents* events_ = nullptr;
};

} // namespace zanto
