#pragma once

#include "Clock.h"
#include "GameEvents.h"
#include "GameHost.h"
#include "GameRules.h"
#include "GameState.h"
#include "Random.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace zanto::test {

// Every outward call of the rules, in the order made, e.g. "RedrawPit", "Timer on", "LbScore 27".
using CallLog = std::vector<std::string>;

class FakeHost final : public GameHost {
public:
    explicit FakeHost(CallLog& log);

    void RedrawPit() override;
    void EnterHighScore() override;
    void SetTimerEnabled(bool on) override;
    bool TimerEnabled() const override;
    int32_t TimerInterval() const override;
    void SetTimerInterval(int32_t milliseconds) override;
    void SetSettingsMenuEnabled(bool on) override;
    void SetPauseChecked(bool on) override;
    void HideScorePanel() override;
    void SetScoreText(const std::string& text) override;
    void SetTimeText(const std::string& text) override;
    void SetLevelText(const std::string& text) override;
    void SetSpeedText(const std::string& text) override;

    // The window as the rules left it; a test may also set these up directly.
    bool timerOn = false;
    int32_t interval = 1000; // Timer1's interval when the window is created
    bool settingsMenuEnabled = true;
    bool pauseChecked = false;
    bool scorePanelVisible = true;
    std::string scoreText;
    std::string timeText;
    std::string levelText;
    std::string speedText;
    int redraws = 0;
    int highScoreEntries = 0;

    // Run after the call is logged, to look at the state at that moment.
    std::function<void()> onRedraw;
    std::function<void()> onEnterHighScore;

private:
    CallLog& log_;
};

// What the rules told, in order: "Started", "Moved", "Sank", "Landed 10 2 0" (layer, cubes,
// layer points), "Level 3", "Paused", "Resumed", "Ended 502".
class FakeEvents final : public GameEvents {
public:
    void GameStarted() override { told.push_back("Started"); }
    void PieceMoved() override { told.push_back("Moved"); }
    void PieceSank() override { told.push_back("Sank"); }
    void PieceLanded(int32_t layer, int32_t cubes, int32_t layerPoints) override
    {
        told.push_back("Landed " + std::to_string(layer) + " " + std::to_string(cubes) + " " + std::to_string(layerPoints));
    }
    void LevelRose(int32_t level) override { told.push_back("Level " + std::to_string(level)); }
    void PauseChanged(bool paused) override { told.push_back(paused ? "Paused" : "Resumed"); }
    void GameEnded(int32_t score) override { told.push_back("Ended " + std::to_string(score)); }

    std::vector<std::string> told;
};

class FakeClock final : public Clock {
public:
    DateTime Now() override { return now; }

    // A date-time on a fixed day (2023-03-15) at the given time of day.
    static DateTime At(int hours, int minutes, double seconds, int dayOffset = 0);
    void Set(int hours, int minutes, double seconds, int dayOffset = 0);
    void AdvanceSeconds(double seconds);

    DateTime now = At(10, 1, 0);
};

// Hands out a queued sequence; asking for more than was queued, or getting a value outside the
// range asked for, is a fault in the test and throws.
class ScriptedRandom final : public RandomSource {
public:
    explicit ScriptedRandom(CallLog& log);

    void SeedFrom(DateTime now) override;
    int32_t Next(int32_t range) override;

    void Queue(std::initializer_list<int32_t> values);

    std::deque<int32_t> queued;
    std::vector<int32_t> ranges; // every range asked for, in order
    std::vector<DateTime> seeds;

private:
    CallLog& log_;
};

// The program's generator as it is constructed, its seeding from the clock held back (as
// bench/redraw_x11.sh holds it back in the real program), so that a plan made here draws the
// pieces the program draws.
class UnseededRandom final : public RandomSource {
public:
    void SeedFrom(DateTime) override {}
    int32_t Next(int32_t range) override { return engine_.Next(range); }

private:
    MersenneRandom engine_;
};

class FakeCreationHooks final : public CreationHooks {
public:
    FakeCreationHooks(CallLog& log, const GameState& state);

    void LoadSettings() override;
    int32_t ReadSettingInteger(std::string_view key, int32_t defaultValue) override;
    void CreateBitmaps() override;
    void LayoutBoard() override;

    std::map<std::string, int32_t, std::less<>> settings; // a missing key gives the default

private:
    CallLog& log_;
    const GameState& state_;
};

// The rules wired to fakes. With seed given, the pieces come from MersenneRandom(seed).
class Rig {
public:
    Rig();
    explicit Rig(uint32_t seed);
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    // A game in progress on an empty pit, as NewGame leaves it, without drawing a piece:
    // the test places its own.
    void StartPlaying(int32_t fieldCount, int32_t deep);
    // Puts a piece given as cell text ("0,0 1,0") at (x, y) in the layer and rebuilds the overlay.
    void PlacePiece(const std::string& cells, int32_t x, int32_t y, int32_t layer);

    CallLog log;
    FakeHost host{log};
    FakeClock clock;
    ScriptedRandom scripted{log};
    MersenneRandom seeded;
    GameState state;
    GameRules rules;
};

// Cells written as "x,y x,y ...", in any order; CellText gives them sorted by x, then y.
std::vector<std::pair<int, int>> ParseCells(const std::string& text);
std::string Canonical(const std::string& text);
std::string CellText(const PieceGrid& piece);
void SetPiece(GameState& state, const std::string& cells);
int CubeCount(const PieceGrid& piece);
int CubesInLayer(const GameState& state, int layer);
// Sets every board cell of the layer except the listed ones.
void FillLayerExcept(GameState& state, int layer, const std::string& holes);

// The nineteen shapes grown by steps in +x and +y, at most two of each, before any turn.
std::vector<std::string> AllStaircases();

} // namespace zanto::test
