#pragma once

// What the tests of the save share: paths as the system takes them, a folder's names, and a
// name prompt that answers with one name.
#include "HighScores.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

namespace zanto::test {

inline QByteArray Native(const QString& path)
{
    return QFile::encodeName(path);
}

// Every name in the folder, hidden ones included: what a save leaves beside its file.
inline QStringList Entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// Answers with its name; whileOpen runs while it is asked, as another copy's save would.
class FixedPrompt final : public NamePrompt {
public:
    explicit FixedPrompt(QString name, std::function<void()> whileOpen = {})
        : name_(std::move(name)), whileOpen_(std::move(whileOpen)) {}
    QString AskName(const QString&) override
    {
        if (whileOpen_)
            whileOpen_();
        return name_;
    }

private:
    QString name_;
    std::function<void()> whileOpen_;
};

} // namespace zanto::test
