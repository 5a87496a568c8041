#pragma once

#include <QApplication>

#include <exception>
#include <iosfwd>

namespace zanto {

// The application object. An error that escapes an event handler (a grid index or counter
// overflow thrown by the game rules) is stopped where the event was dispatched: it is
// reported on standard error, the event counts as unhandled and the program goes on.
class ZantoApplication final : public QApplication {
    Q_OBJECT

public:
    ZantoApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // Where the report goes; standard error unless a test looks.
    static void SetErrorStream(std::ostream* stream);
    static void ReportError(const std::exception& error);
};

} // namespace zanto
