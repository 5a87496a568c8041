#include "QuitSignals.h"

#include <QApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <array>
#include <csignal>
#include <stdexcept>

#include <sys/socket.h>
#include <unistd.h>

namespace zanto {

namespace {

constexpr std::array<int, 3> HandledSignals{SIGTERM, SIGINT, SIGHUP};

// A signal handler may only touch these: the write end of the pipe and plain flags.
int signalPipe[2] = {-1, -1};
// Set once the close has been asked for; only the signals after that are counted.
volatile std::sig_atomic_t closeStarted = 0;
volatile std::sig_atomic_t signalsSeen = 0;
volatile std::sig_atomic_t hungCloseStatus = 0;
unsigned hungCloseSeconds = QuitSignals::DefaultHungCloseSeconds;

extern "C" void OnHungClose(int)
{
    _exit(hungCloseStatus);
}

extern "C" void OnQuitSignal(int signalNumber)
{
    if (closeStarted == 0) {
        // A burst that arrives before the event loop has seen the first (a service manager's
        // TERM and a session's HUP together) asks for the one close.
        const char byte = static_cast<char>(signalNumber);
        // Nothing useful can be done about a failed write inside a handler.
        [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
        return;
    }
    const std::sig_atomic_t seen = signalsSeen + 1;
    signalsSeen = seen;
    if (seen >= 2)
        _exit(QuitSignals::ForcedExitStatus(signalNumber));
    // The save of the close is probably under way: it gets its time.
    hungCloseStatus = QuitSignals::ForcedExitStatus(signalNumber);
    ::alarm(hungCloseSeconds);
}

} // namespace

QuitSignals::QuitSignals(std::function<void()> closeRequested, QObject* parent, unsigned hungClose)
    : QObject(parent)
    , closeRequested_(std::move(closeRequested))
{
    if (signalPipe[0] >= 0)
        throw std::logic_error("QuitSignals: only one instance may exist");
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0)
        throw std::runtime_error("QuitSignals: socketpair failed");
    signalsSeen = 0;
    closeStarted = 0;
    hungCloseSeconds = hungClose > 0 ? hungClose : 1;

    notifier_ = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &QuitSignals::ReadSignal);

    struct sigaction action = {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : HandledSignals)
        ::sigaction(number, &action, nullptr);
    action.sa_handler = OnHungClose;
    ::sigaction(SIGALRM, &action, nullptr);
}

QuitSignals::~QuitSignals()
{
    ::alarm(0);
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int number : HandledSignals)
        ::sigaction(number, &action, nullptr);
    ::sigaction(SIGALRM, &action, nullptr);
    notifier_.reset();
    ::close(signalPipe[0]);
    ::close(signalPipe[1]);
    signalPipe[0] = signalPipe[1] = -1;
    signalsSeen = 0;
    closeStarted = 0;
}

void QuitSignals::CloseStarted()
{
    closeStarted = 1;
}

void QuitSignals::ReadSignal()
{
    // All that the burst wrote, and one close for it.
    char bytes[64];
    if (::recv(signalPipe[0], bytes, sizeof bytes, MSG_DONTWAIT) <= 0)
        return;
    const auto first = static_cast<unsigned char>(bytes[0]);
    while (::recv(signalPipe[0], bytes, sizeof bytes, MSG_DONTWAIT) > 0) {
    }
    if (closeStarted != 0)
        return;
    // This signal is the close's first: the next one ends the program, and so does a close
    // that still hangs when the time is up.
    hungCloseStatus = ForcedExitStatus(first);
    signalsSeen = 1;
    closeStarted = 1;
    ::alarm(hungCloseSeconds);
    if (closeRequested_)
        closeRequested_();
}

void CloseFromOutside(QWidget* mainWindow)
{
    QPointer<QWidget> window(mainWindow);
    if (QWidget* modal = QApplication::activeModalWidget(); modal != nullptr && modal != mainWindow) {
        modal->close();
        // Queued, so it runs after the dialog's own loop has returned to its caller.
        QTimer::singleShot(0, mainWindow, [window] {
            if (window)
                CloseFromOutside(window);
        });
        return;
    }
    if (window)
        window->close();
}

} // namespace zanto
