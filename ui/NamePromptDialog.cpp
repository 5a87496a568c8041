#include "NamePromptDialog.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace zanto {

namespace {

// The characters Windows-1252 puts at 0x80 .. 0x9F; its other bytes are Latin-1.
constexpr std::array<char16_t, 27> Windows1252High{
    u'\u20AC', u'\u201A', u'\u0192', u'\u201E', u'\u2026', u'\u2020', u'\u2021',
    u'\u02C6', u'\u2030', u'\u0160', u'\u2039', u'\u0152', u'\u017D', u'\u2018',
    u'\u2019', u'\u201C', u'\u201D', u'\u2022', u'\u2013', u'\u2014', u'\u02DC',
    u'\u2122', u'\u0161', u'\u203A', u'\u0153', u'\u017E', u'\u0178'};

bool FitsSettingsCharacter(QChar c)
{
    const char16_t u = c.unicode();
    if (u == u'\0' || u == u'\r' || u == u'\n')
        return false;
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return true;
    return std::find(Windows1252High.begin(), Windows1252High.end(), u) != Windows1252High.end();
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

QString NamePromptDialog::AskName(const QString& prefilled)
{
    edit_->setText(prefilled);
    edit_->selectAll();
    edit_->setFocus();
    ok_->setDefault(true);

    adjustSize();
    const QScreen* screen = this->screen() != nullptr ? this->screen() : QGuiApplication::primaryScreen();
    if (screen != nullptr)
        move(screen->availableGeometry().center() - rect().center());

    return exec() == QDialog::Accepted ? edit_->text() : prefilled;
}

} // namespace zanto
