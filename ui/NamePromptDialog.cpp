#include "NamePromptDialog.h"

#include "ScreenCentre.h"
#include "Windows1252.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace zanto {

namespace {

bool FitsSettingsCharacter(QChar c)
{
    const char16_t u = c.unicode();
    if (u == u'\0' || u == u'\r' || u == u'\n')
        return false;
    return windows1252::CanEncode(u, windows1252::UndefinedBytes::Refused);
}

} // namespace

bool FitsSettingsValue(QStringView text)
{
    // Empty text passes, since all_of is true for an empty range.
    return std::all_of(text.begin(), text.end(), FitsSettingsCharacter);
}

QValidator::State SettingsValueValidator::validate(QString& input, int&) const
{
    return FitsSettingsValue(input) ? Acceptable : Invalid;
}

NamePromptDialog::NamePromptDialog(QWidget* parent, SteadyNow now)
    : QDialog(parent)
    , edit_(new QLineEdit(this))
    , ok_(new QPushButton(QStringLiteral("OK"), this))
    , cancel_(new QPushButton(QStringLiteral("Abbrechen"), this))
    , now_(std::move(now))
{
    // Qt fills an empty title bar with the program's name; a blank keeps it empty.
    setWindowTitle(QStringLiteral(" "));
    // A screen reader would announce the blank title: it says what is asked instead.
    setAccessibleName(QStringLiteral("Name eingeben"));
    setModal(true);

    auto* prompt = new QLabel(QStringLiteral("Name"), this);
    prompt->setBuddy(edit_);
    edit_->setMaxLength(MaxNameLength);
    edit_->setValidator(new SettingsValueValidator(edit_));
    edit_->setMinimumWidth(240);

    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt);
    layout->addWidget(edit_);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The keys reach whichever of these has the focus, and a focused button takes Enter
    // itself: each one's keys are looked at before it sees them.
    for (QWidget* part : {static_cast<QWidget*>(edit_), static_cast<QWidget*>(ok_), static_cast<QWidget*>(cancel_)})
        part->installEventFilter(this);
    // Typing shows that the player is at the prompt.
    connect(edit_, &QLineEdit::textEdited, this, [this] { answersFrom_ = std::min(answersFrom_, now_()); });
}

void NamePromptDialog::showEvent(QShowEvent* event)
{
    answersFrom_ = now_() + SettleTime;
    enterDown_ = false;
    QDialog::showEvent(event);
}

bool NamePromptDialog::eventFilter(QObject* watched, QEvent* event)
{
    const bool press = event->type() == QEvent::KeyPress;
    if (!press && event->type() != QEvent::KeyRelease)
        return QDialog::eventFilter(watched, event);
    const auto* key = static_cast<const QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return QDialog::eventFilter(watched, event);
    // A repeat comes from a key held down since before, or held on: never an answer.
    if (key->isAutoRepeat())
        return true;
    if (press) {
        enterDown_ = now_() >= answersFrom_;
        return !enterDown_;
    }
    const bool itsPressWentThrough = enterDown_;
    enterDown_ = false;
    return !itsPressWentThrough;
}

void NamePromptDialog::SetReason(int32_t score, int32_t rank)
{
    edit_->setAccessibleDescription(
        QStringLiteral("Spiel aus, %1 Punkte, Platz %2 der Besten").arg(score).arg(rank));
}

QString NamePromptDialog::AskName(const QString& prefilled)
{
    edit_->setText(prefilled);
    edit_->selectAll();
    edit_->setFocus();
    ok_->setDefault(true);

    adjustSize();
    CentreOnScreen(*this);

    // Escape and closing the window count as rejection too; an accepted empty line comes back
    // empty, not as the pre-filled text.
    return exec() == QDialog::Accepted ? edit_->text() : prefilled;
}

} // namespace zanto
