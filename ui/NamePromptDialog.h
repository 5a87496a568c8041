#pragma once

#include "HighScores.h"

#include <QDialog>
#include <QValidator>

#include <chrono>
#include <functional>

class QLineEdit;
class QPushButton;

namespace zanto {

// Whether the settings file can hold the text as one value: no line breaks, no NUL and
// nothing outside Windows-1252.
bool FitsSettingsValue(QStringView text);

// Refuses what the settings file cannot hold, silently.
class SettingsValueValidator final : public QValidator {
    Q_OBJECT

public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;
};

// The modal name prompt after a game: an empty title, "Name" above one input line,
// "OK" and "Abbrechen".
//
// The prompt comes up at the key that ends the game, mostly Enter, which the player may press
// again in the game's rhythm, hold, or have queued: such a key must not answer it. Return and
// Enter answer only once the prompt has been shown for SettleTime, or at once after something
// was typed into it (the game's keys type nothing); an auto-repeated press never does, and a
// release whose press was not let through is dropped. Clicks and Escape act at once.
class NamePromptDialog final : public QDialog, public NamePrompt {
    Q_OBJECT

public:
    using SteadyNow = std::function<std::chrono::steady_clock::time_point()>;

    // Longer than the gap between two quick presses of one key (well under 300 ms) and than a
    // press queued while the prompt is being built takes to arrive; shorter than anybody needs
    // to take in a new prompt: a sighted player's reaction alone takes about 250 ms, and Orca's
    // German voice (espeak-ng) takes 0.49 s for "Name eingeben" even at 350 words a minute.
    static constexpr std::chrono::milliseconds SettleTime{400};

    // The clock times the settling; the tests give one of their own.
    explicit NamePromptDialog(QWidget* parent = nullptr, SteadyNow now = [] { return std::chrono::steady_clock::now(); });

    // Cancelling keeps the pre-filled text.
    QString AskName(const QString& prefilled) override;
    // Why the next prompt asks, for a screen reader: the game is over, with the score and
    // the rank it takes. A sighted player sees the list open at that rank afterwards.
    void SetReason(int32_t score, int32_t rank);

    QLineEdit* Edit() const { return edit_; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* edit_;
    QPushButton* ok_;
    QPushButton* cancel_;
    SteadyNow now_;
    std::chrono::steady_clock::time_point answersFrom_; // Enter answers from then on
    bool enterDown_ = false; // an Enter press was let through and its release is still to come
};

} // namespace zanto
