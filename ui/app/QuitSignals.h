#pragma once

#include <QObject>

#include <functional>
#include <memory>

class QSocketNotifier;
class QWidget;

namespace zanto {

// Turns SIGTERM, SIGINT and SIGHUP into a normal close of the main window, so the settings
// and the high-score table are written as after "&Beenden". Signals that arrive before that
// close has started count as one. A signal while the close is under way lets the save
// finish: only a close that still hangs hungCloseSeconds later, or one more signal, ends the
// program at once (_exit, nothing written from the handler), so whatever holds up the close
// cannot keep it alive; every result shown is on the disk already.
class QuitSignals final : public QObject {
    Q_OBJECT

public:
    static constexpr unsigned DefaultHungCloseSeconds = 5;

    explicit QuitSignals(std::function<void()> closeRequested, QObject* parent = nullptr,
                         unsigned hungCloseSeconds = DefaultHungCloseSeconds);
    ~QuitSignals() override;

    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

    // The exit status a second signal during the close, or a close still hung after the
    // first, ends the program with: 128 plus the number of the last signal.
    static int ForcedExitStatus(int signalNumber) { return 128 + signalNumber; }

    // The close has begun, by whatever way (the menu, the window's close box): a signal now
    // is the first of the close, and a second one ends the program at once.
    static void CloseStarted();

private:
    void ReadSignal();

    std::function<void()> closeRequested_;
    std::unique_ptr<QSocketNotifier> notifier_; // must go before its descriptor is closed
};

// Closes the main window as "&Beenden" would. An open dialog (the name prompt, the about box)
// is closed first, as its own close box would, and the window follows once that dialog's loop
// has ended, so nothing the dialog hands back is lost after the save.
void CloseFromOutside(QWidget* mainWindow);

} // namespace zanto
