#include "WindowHost.h"

#include "ui_Zantofrm3.h"

#include "GameState.h"
#include "HighScores.h"
#include "PitAnnouncer.h"
#include "PitView.h"
#include "SettingsStore.h"
#include "ScoreList.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QTimer>

namespace zanto {

namespace {

void SetLabel(QLabel* label, const std::string& text)
{
    label->setText(QString::fromStdString(text));
    label->adjustSize(); // labels size themselves to their text
}

} // namespace

void SetTick(QAction* item, bool on)
{
    item->setCheckable(on);
    item->setChecked(on);
}

WindowHost::WindowHost(const Ui::TForm2& form, QWidget& window, PitView& pit, PitAnnouncer& announcer, ScoreList& list,
                       const std::unique_ptr<SettingsStore>& store, GameState& state)
    : form_(form), window_(window), pit_(pit), announcer_(announcer), list_(list), store_(store), state_(state)
{
}

WindowHost::~WindowHost() = default;

void WindowHost::RedrawPit()
{
    pit_.Redraw();
}

// The game's time is what LbTime showed when it ended. A prompt for the name tells the end
// itself; the pit takes the text once the prompt is on, silently, else it tells it.
void WindowHost::EnterHighScore()
{
    const GameResult result{state_.Score, state_.Level, form_.LbTime->text()};
    const bool asks = list_.AsksName(result);
    if (!asks)
        announcer_.Flush();
    list_.Enter(result);
    if (asks)
        announcer_.Flush();
}

void WindowHost::SetTimerEnabled(bool on)
{
    if (!on)
        timer_->stop();
    else if (!timer_->isActive())
        timer_->start();
}

bool WindowHost::TimerEnabled() const
{
    return timer_->isActive();
}

int32_t WindowHost::TimerInterval() const
{
    return timer_->interval();
}

void WindowHost::SetTimerInterval(int32_t milliseconds)
{
    timer_->setInterval(milliseconds);
}

void WindowHost::SetSettingsMenuEnabled(bool on)
{
    form_.Einstellungen1->menuAction()->setEnabled(on);
}

void WindowHost::SetPauseChecked(bool on)
{
    SetTick(form_.Pause1, on);
}

void WindowHost::HideScorePanel()
{
    // Qt leaves the focus on a hidden control when the hidden panel holds no other to take
    // it; "Liste löschen" would then take the game's Space.
    const bool heldFocus = form_.ScorePanel->isAncestorOf(QApplication::focusWidget());
    form_.ScorePanel->hide();
    if (heldFocus || QApplication::focusWidget() == nullptr)
        window_.setFocus(Qt::OtherFocusReason);
}

void WindowHost::SetScoreText(const std::string& text)
{
    SetLabel(form_.LbScore, text);
}

void WindowHost::SetTimeText(const std::string& text)
{
    SetLabel(form_.LbTime, text);
}

void WindowHost::SetLevelText(const std::string& text)
{
    SetLabel(form_.LbLevel, text);
}

void WindowHost::SetSpeedText(const std::string& text)
{
    SetLabel(form_.LbSpeed, text);
}

void WindowHost::LoadSettings()
{
    store_->Load();
}

int32_t WindowHost::ReadSettingInteger(std::string_view key, int32_t defaultValue)
{
    return store_->List().ReadInteger(QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())), defaultValue);
}

void WindowHost::CreateBitmaps()
{
    pit_.Create(state_);
}

void WindowHost::LayoutBoard()
{
    pit_.Resize();
}

} // namespace zanto
