#pragma once

#include <QApplication>

#include <QPointer>
#include <QWidget>

#include <exception>
#include <functional>
#include <iosfwd>

namespace zanto {

// The application object. The window's handlers stop their own errors (Guarded); one that
// escapes any other handler (a grid index or counter overflow thrown by the game rules) is
// stopped here, where the event was dispatched, as the last net: it is reported on standard
// error, the event counts as unhandled and the program goes on.
// It also answers the desktop session: a checkpoint saves and the game goes on; the session's
// end closes the main window the normal way.
class ZantoApplication final : public QApplication {
    Q_OBJECT

public:
    ZantoApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // The window the session's end closes, and what a checkpoint saves.
    void SetMainWindow(QWidget* window, std::function<void()> saveCheckpoint);

    // Qt's own texts (context menus, standard buttons) in German like the program's; false
    // where the translation is not installed, which leaves them English.
    bool LoadGermanQtTexts();

    // Where the report goes; standard error unless a test looks.
    static void SetErrorStream(std::ostream* stream);
    // "3d-Zanto: Fehler: " and what the error says, on a line of its own.
    static void ReportError(const std::exception& error);

protected:
    bool event(QEvent* event) override;

private:
    QPointer<QWidget> mainWindow_;
    std::function<void()> saveCheckpoint_;
};

} // namespace zanto
