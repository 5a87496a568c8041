#pragma once

#include "HighScores.h"

#include <QDialog>
#include <QValidator>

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
class NamePromptDialog final : public QDialog, public NamePrompt {
    Q_OBJECT

public:
    explicit NamePromptDialog(QWidget* parent = nullptr);

    // Cancelling keeps the pre-filled text.
    QString AskName(const QString& prefilled) override;
    // Why the next prompt asks, for a screen reader: the game is over, with the score and
    // the rank it takes. A sighted player sees the list open at that rank afterwards.
    void SetReason(int32_t score, int32_t rank);

    QLineEdit* Edit() const { return edit_; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }

private:
    QLineEdit* edit_;
    QPushButton* ok_;
    QPushButton* cancel_;
};

} // namespace zanto
