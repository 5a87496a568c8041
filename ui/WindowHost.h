#pragma once

#include "GameHost.h"
#include "GameRules.h"

#include <memory>
#include <string>

class QAction;
class QTimer;
class QWidget;

namespace Ui {
class TForm2;
}

namespace zanto {

class PitAnnouncer;
class PitView;
class SettingsStore;
class ScoreList;
struct GameState;

// A menu item can be ticked only while it has its tick: Qt's styles draw an empty box beside
// an unticked item that could be ticked, and these menus never showed one.
void SetTick(QAction* item, bool on);

// The rules' outward calls, on the main window's parts: the pit view, the high-score list,
// Timer1, the menus Einstellungen1 and Pause1, the list ScorePanel and the four value labels;
// and what creating the game asks of the window: the settings file, the pictures, the layout.
class WindowHost final : public GameHost, public CreationHooks {
public:
    // The components are looked up at each call: the form fills them after this is made.
    WindowHost(const Ui::TForm2& form, QWidget& window, PitView& pit, PitAnnouncer& announcer, ScoreList& list,
               const std::unique_ptr<SettingsStore>& store, GameState& state);
    ~WindowHost() override;
    WindowHost(const WindowHost&) = delete;
    WindowHost& operator=(const WindowHost&) = delete;

    void SetTimer(QTimer* timer) { timer_ = timer; }

    // GameHost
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

    // CreationHooks
    void LoadSettings() override;
    int32_t ReadSettingInteger(std::string_view key, int32_t defaultValue) override;
    void CreateBitmaps() override;
    void LayoutBoard() override;

private:
    const Ui::TForm2& form_;
    QWidget& window_;
    PitView& pit_;
    PitAnnouncer& announcer_;
    ScoreList& list_;
    const std::unique_ptr<SettingsStore>& store_;
    GameState& state_;
    QTimer* timer_ = nullptr;
};

} // namespace zanto
