#include "ZantoApplication.h"

#include "Guarded.h"
#include "QuitSignals.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QSessionManager>
#include <QTranslator>

#include <iostream>
#include <memory>

namespace zanto {

namespace {

std::ostream* errorStream = &std::cerr;

} // namespace

ZantoApplication::ZantoApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
    // Qt asks not to quit here: a checkpoint comes at any time during the session, and the
    // session manager itself decides whether the program ends afterwards. Direct, since the
    // manager waits for the answer.
    connect(
        this, &QGuiApplication::commitDataRequest, this,
        [this](QSessionManager&) {
            if (saveCheckpoint_)
                Guarded(saveCheckpoint_);
        },
        Qt::DirectConnection);
}

void ZantoApplication::SetMainWindow(QWidget* window, std::function<void()> saveCheckpoint)
{
    mainWindow_ = window;
    saveCheckpoint_ = std::move(saveCheckpoint);
}

bool ZantoApplication::LoadGermanQtTexts()
{
    auto translator = std::make_unique<QTranslator>(this);
    // German whatever the locale: the program's own texts are German too.
    if (!translator->load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    return installTranslator(translator.release());
}

bool ZantoApplication::event(QEvent* event)
{
    // The session's end arrives as a request to quit. The main window is closed the way the
    // user would close it, after any modal dialog, so the settings are written and the game
    // ends without an entry; the program ends once it is closed.
    if (event->type() == QEvent::Quit && mainWindow_ && mainWindow_->isVisible()) {
        CloseFromOutside(mainWindow_);
        if (mainWindow_ && mainWindow_->isVisible()) {
            event->ignore();
            return true;
        }
    }
    return QApplication::event(event);
}

bool ZantoApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        ReportError(error);
        return false;
    }
}

void ZantoApplication::SetErrorStream(std::ostream* stream)
{
    errorStream = stream != nullptr ? stream : &std::cerr;
}

void ZantoApplication::ReportError(const std::exception& error)
{
    *errorStream << "3d-Zanto: Fehler: " << error.what() << std::endl;
}

} // namespace zanto
