#pragma once

#include "FormTestAccess.h"
#include "HighScores.h"
#include "Zantofrm3.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <concepts>
#include <memory>

namespace zanto::test {

// The main window over a settings file of its own in a fresh directory. Prompt is the test's
// fake of the name prompt, so each test decides what a finished game is told.
template <std::derived_from<NamePrompt> Prompt>
class MainWindowFixture {
protected:
    std::unique_ptr<QTemporaryDir> dir_;
    QString ini_;
    Prompt prompt_;
    std::unique_ptr<TForm2> form_;

    // For init(): a failure here fails the test before it starts.
    void SetUp()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        ini_ = dir_->filePath(QStringLiteral("zanto3d.ini"));
    }

    // For cleanup(): no window outlives its test.
    void TearDown() { form_.reset(); }

    // The file as the program writes it: Windows-1252 with CR LF.
    void WriteIni(const QStringList& lines)
    {
        QFile file(ini_);
        QVERIFY(file.open(QIODevice::WriteOnly));
        for (const QString& line : lines)
            file.write(line.toLatin1() + "\r\n");
    }

    QStringList IniLines() const
    {
        QFile file(ini_);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromLatin1(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }

    // Shown and active, so that keys reach it as the user's would.
    TForm2& Start()
    {
        form_ = std::make_unique<TForm2>(ini_);
        Access::SetNamePrompt(*form_, &prompt_);
        form_->show();
        form_->activateWindow();
        [&] { QVERIFY(QTest::qWaitForWindowActive(form_.get())); }();
        return *form_;
    }

    // A component by its form name; a missing one is a broken form, not a failed check.
    template <typename T = QWidget>
    T* Get(const char* name) const
    {
        T* child = form_->findChild<T*>(QLatin1String(name));
        if (child == nullptr)
            qFatal("no component %s", name);
        return child;
    }
};

} // namespace zanto::test
