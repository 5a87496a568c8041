#include "WindowHost.h"

#include "ui_Zantofrm3.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QTimer>

#include <utility>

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

WindowHost::WindowHost(const Ui::TForm2& form, QWidget& window, std::function<void()> redrawPit,
                       std::function<void()> enterHighScore)
    : form_(form), window_(window), redrawPit_(std::move(redrawPit)), enterHighScore_(std::move(enterHighScore))
{
}

void WindowHost::RedrawPit()
{
    redrawPit_();
}

void WindowHost::EnterHighScore()
{
    enterHighScore_();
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

} // namespace zanto
