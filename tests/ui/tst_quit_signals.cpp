#include "QuitSignals.h"

#include <QDialog>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <functional>

#include <sys/wait.h>
#include <unistd.h>

using zanto::QuitSignals;

namespace {

// Sleeps the whole time even where signals interrupt the sleep, as a slow save would take it.
void TakeTime(int milliseconds)
{
    timespec left{milliseconds / 1000, (milliseconds % 1000) * 1000L * 1000L};
    while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

// Runs the body in a forked child, which exits with the body's value unless something ends it
// first. Returns the child's exit status; 1000 and the signal's number where a signal ended
// it, -1 where there was no child.
int ExitOfChild(const std::function<int()>& body)
{
    const pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0)
        _exit(body());
    int status = 0;
    if (::waitpid(child, &status, 0) != child)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
}

// What a child ends with by itself: the close ran to its end, asked for as often as it should
// be; it did not end in time; it was asked for too often or never.
constexpr int Finished = 0;
constexpr int NotFinished = 2;
constexpr int WrongRequests = 3;

} // namespace

class QuitSignalsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void eachSignalRequestsOneClose_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGHUP") << SIGHUP;
    }

    void eachSignalRequestsOneClose()
    {
        QFETCH(int, signalNumber);
        int closes = 0;
        QuitSignals signals([&closes] { ++closes; });
        ::raise(signalNumber);
        // The close runs from the event loop, never inside the handler.
        QCOMPARE(closes, 0);
        QTRY_COMPARE(closes, 1);
        QTest::qWait(50);
        QCOMPARE(closes, 1);
    }

    // A close by a signal counts that signal as its first; a close by the menu has none yet.
    // After the first, the next signal ends the process at once, and a close still running
    // hungCloseSeconds after the first ends with that signal's status. A close that no signal
    // came to has all the time it needs.
    void signalsDuringTheClose_data()
    {
        QTest::addColumn<int>("first"); // the signal that closes; 0: the menu's close
        QTest::addColumn<QList<int>>("during"); // raised while the close runs, in order
        QTest::addColumn<int>("closeMs");
        QTest::addColumn<int>("hungSeconds");
        QTest::addColumn<int>("status");
        const int hangs = 10000; // far beyond every limit of these rows
        QTest::newRow("TERM, the close in time") << SIGTERM << QList<int>{} << 300 << 5 << Finished;
        QTest::newRow("TERM, then INT") << SIGTERM << QList<int>{SIGINT} << hangs << 60 << 128 + SIGINT;
        QTest::newRow("HUP, then TERM") << SIGHUP << QList<int>{SIGTERM} << hangs << 60 << 128 + SIGTERM;
        QTest::newRow("INT, the close hangs") << SIGINT << QList<int>{} << hangs << 1 << 128 + SIGINT;
        QTest::newRow("menu, no signal, a slow close") << 0 << QList<int>{} << 1500 << 1 << Finished;
        QTest::newRow("menu, TERM, the close in time") << 0 << QList<int>{SIGTERM} << 300 << 5 << Finished;
        QTest::newRow("menu, INT, then HUP") << 0 << QList<int>{SIGINT, SIGHUP} << hangs << 60 << 128 + SIGHUP;
        QTest::newRow("menu, HUP, the close hangs") << 0 << QList<int>{SIGHUP} << hangs << 1 << 128 + SIGHUP;
    }

    void signalsDuringTheClose()
    {
        QFETCH(int, first);
        QFETCH(QList<int>, during);
        QFETCH(int, closeMs);
        QFETCH(int, hungSeconds);
        QFETCH(int, status);
        const int ended = ExitOfChild([&] {
            int requests = 0;
            bool done = false;
            const auto runClose = [&] {
                for (int number : during)
                    ::raise(number);
                TakeTime(closeMs);
                done = true;
            };
            QuitSignals signals(
                [&] {
                    if (++requests == 1 && first != 0)
                        runClose();
                },
                nullptr, static_cast<unsigned>(hungSeconds));
            if (first == 0) {
                QuitSignals::CloseStarted();
                runClose();
            } else {
                ::raise(first);
            }
            for (int i = 0; i < 200 && !done; ++i)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            // A signal during the close never asks for another one.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            if (!done)
                return NotFinished;
            return requests == (first != 0 ? 1 : 0) ? Finished : WrongRequests;
        });
        QCOMPARE(ended, status);
    }

    // Signals that arrive before the close has begun (a service manager's TERM, the session's
    // HUP, an impatient Ctrl+C, all at once) ask for one close, and that close runs to its end.
    void burstBeforeTheCloseCountsAsOne()
    {
        const int ended = ExitOfChild([] {
            int requests = 0;
            bool done = false;
            QuitSignals signals(
                [&] {
                    ++requests;
                    TakeTime(200);
                    done = true;
                },
                nullptr, 60);
            ::raise(SIGTERM);
            ::raise(SIGHUP);
            ::raise(SIGINT);
            for (int i = 0; i < 100; ++i)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            if (!done)
                return NotFinished;
            return requests == 1 ? Finished : WrongRequests;
        });
        QCOMPARE(ended, Finished);
    }

    // A signal the event loop has not read yet when the menu's close begins asks for no second
    // close once it is read.
    void signalJustBeforeTheMenusCloseAsksForNone()
    {
        const int ended = ExitOfChild([] {
            int requests = 0;
            QuitSignals signals([&requests] { ++requests; }, nullptr, 60);
            ::raise(SIGTERM);
            QuitSignals::CloseStarted();
            for (int i = 0; i < 20; ++i)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            return requests == 0 ? Finished : WrongRequests;
        });
        QCOMPARE(ended, Finished);
    }

    void openDialogClosesBeforeTheWindow()
    {
        QWidget window;
        window.show();
        QStringList order;
        QDialog prompt(&window);
        QTimer::singleShot(0, &prompt, [&] {
            order << QStringLiteral("request");
            zanto::CloseFromOutside(&window);
        });
        prompt.exec();
        // What the caller does with the dialog's answer still happens before the close.
        order << (window.isVisible() ? QStringLiteral("answer used") : QStringLiteral("closed too early"));
        QTRY_VERIFY(!window.isVisible());
        QCOMPARE(order, (QStringList{QStringLiteral("request"), QStringLiteral("answer used")}));
    }

    void withoutADialogTheWindowClosesAtOnce()
    {
        QWidget window;
        window.show();
        zanto::CloseFromOutside(&window);
        QVERIFY(!window.isVisible());
    }

    void defaultHandlingReturnsWhenDestroyed()
    {
        {
            QuitSignals signals([] {});
        }
        struct sigaction current = {};
        QCOMPARE(::sigaction(SIGTERM, nullptr, &current), 0);
        QVERIFY(current.sa_handler == SIG_DFL);
        // And a new instance can take over again.
        int closes = 0;
        QuitSignals again([&closes] { ++closes; });
        ::raise(SIGHUP);
        QTRY_COMPARE(closes, 1);
    }
};

QTEST_MAIN(QuitSignalsTest)
#include "tst_quit_signals.moc"
