#pragma once

// The name prompt every test uses in place of the dialog: it answers one fixed name, or names
// from a list in turn, or gives back the pre-filled text as a cancelled dialog does; it keeps
// the pre-filled text of every time it was asked, and can run a step while it is open, as
// another copy's save or a look at the window would run then.
#include "HighScores.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

namespace zanto::test {

class ScriptedPrompt final : public NamePrompt {
public:
    // Cancels every time: the pre-filled text stays.
    ScriptedPrompt() = default;
    // Answers name every time, an empty one too (a confirmed empty field).
    explicit ScriptedPrompt(QString name, std::function<void()> whileOpen = {})
        : fixed_(true), names_{std::move(name)}, whileOpen_(std::move(whileOpen))
    {
    }
    // Answers the names in turn; once they are used up it cancels.
    explicit ScriptedPrompt(QStringList names) : names_(std::move(names)) {}

    void Answer(QString name)
    {
        fixed_ = true;
        names_ = {std::move(name)};
    }
    void AnswerInTurn(QStringList names)
    {
        fixed_ = false;
        names_ = std::move(names);
    }
    void Cancel()
    {
        fixed_ = false;
        names_.clear();
    }
    // Runs each time the prompt is asked, before it answers.
    void WhileOpen(std::function<void()> step) { whileOpen_ = std::move(step); }

    // The pre-filled text of each time it was asked, in order.
    const QStringList& Prefills() const { return prefills_; }
    int Asked() const { return static_cast<int>(prefills_.size()); }

    QString AskName(const QString& prefilled) override
    {
        prefills_.append(prefilled);
        if (whileOpen_)
            whileOpen_();
        if (fixed_)
            return names_.first();
        if (!names_.isEmpty())
            return names_.takeFirst();
        return prefilled;
    }

private:
    bool fixed_ = false;
    QStringList names_;
    std::function<void()> whileOpen_;
    QStringList prefills_;
};

} // namespace zanto::test
