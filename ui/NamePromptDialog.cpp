#include "NamePromptDialog.h"

#include "ScreenCentre.h"
#include "Windows1252.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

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
    return std::all_of(text.begin(), text.end(), FitsSettingsCharacter);
}

QValidator::State SettingsValueValidator::validate(QString& input, int&) const
{
    return FitsSettingsValue(input) ? Acceptable : Invalid;
}

NamePromptDialog::NamePromptDialog(QWidget* parent)
    : QDialog(parent)
    , edit_(new QLineEdit(this))
    , ok_(new QPushButton(QStringLiteral("OK"), this))
    , cancel_(new QPushButton(QStringLiteral("Abbrechen"), this))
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

    return exec() == QDialog::Accepted ? edit_->text() : prefilled;
}

} // namespace zanto
