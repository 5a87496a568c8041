#pragma once

#include <QObject>

#include <functional>
#include <memory>

class QSocketNotifier;
class QWidget;

namespace zanto {

// Turns SIGTERM, SIGINT and SIGHUP into a normal close of the main window, so the settings
// and the high-score table are written as after "&Beenden". A second signal while that close
// is under way ends the program at once: whatever holds up the close must not keep it alive.
class QuitSignals final : public QObject {
    Q_OBJECT

public:
    explicit QuitSignals(std::function<void()> closeRequested, QObject* parent = nullptr);
    ~QuitSignals() override;

    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

    // The exit status a second signal ends the program with: 128 plus the signal's number.
    static int SecondSignalStatus(int signalNumber) { return 128 + signalNumber; }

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
