#pragma once

#include "GameHost.h"

#include <functional>
#include <string>

class QAction;
class QTimer;
class QWidget;

namespace Ui {
class TForm2;
}

namespace zanto {

// A menu item can be ticked only while it has its tick: Qt's styles draw an empty box beside
// an unticked item that could be ticked, and these menus never showed one.
void SetTick(QAction* item, bool on);

// The rules' outward calls, on the main window's components: Timer1, the menus Einstellungen1
// and Pause1, the list ScorePanel and the four value labels. The redraw and the high-score
// entry belong to the window, which hands them in.
class WindowHost final : public GameHost {
public:
    // The components are looked up at each call: the form fills them after this is made.
    WindowHost(const Ui::TForm2& form, QWidget& window, std::function<void()> redrawPit,
               std::function<void()> enterHighScore);

    void SetTimer(QTimer* timer) { timer_ = timer; }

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

private:
    const Ui::TForm2& form_;
    QWidget& window_;
    QTimer* timer_ = nullptr;
    std::function<void()> redrawPit_;
    std::function<void()> enterHighScore_;
};

} // namespace zanto
