#pragma once

#include <cstdint>
#include <string>

namespace zanto {

// The only way out of the game rules: what the main window does for them. Tests fake it.
class GameHost {
public:
    virtual ~GameHost() = default;

    virtual void RedrawPit() = 0;
    virtual void EnterHighScore() = 0;

    // Timer1
    virtual void SetTimerEnabled(bool on) = 0;
    virtual bool TimerEnabled() const = 0;
    virtual int32_t TimerInterval() const = 0;
    virtual void SetTimerInterval(int32_t milliseconds) = 0;

    virtual void SetSettingsMenuEnabled(bool on) = 0; // Einstellungen1
    virtual void SetPauseChecked(bool on) = 0;        // Pause1
    virtual void HideScorePanel() = 0;                // ScorePanel

    virtual void SetScoreText(const std::string& text) = 0; // LbScore
    virtual void SetTimeText(const std::string& text) = 0;  // LbTime
    virtual void SetLevelText(const std::string& text) = 0; // LbLevel
    virtual void SetSpeedText(const std::string& text) = 0; // LbSpeed
};

} // namespace zanto
