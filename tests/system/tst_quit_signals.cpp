#include "QuitSignals.h"

#include <QSignalSpy>
#include <QDialog>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <csignal>

#include <fcntl.h>

#include <sys/wait.h>
#include <unistd.h>

using zanto::QuitSignals;

namespace {

// Where the forced end's own hook says that it ran, before the process ends.
int hookPipe = -1;
void RecordingEnd(int status)
{
    [[maybe_unused]] const ssize_t written = ::write(hookPipe, "f", 1);
    _exit(status);
}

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

    // A second signal while the close is saving: the save finishes and the program ends as
    // after "&Beenden", not with the signal's status.
    void secondSignalLetsTheCloseFinish_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::newRow("TERM then TERM") << SIGTERM << SIGTERM;
        QTest::newRow("INT then HUP") << SIGINT << SIGHUP;
    }

    void secondSignalLetsTheCloseFinish()
    {
        QFETCH(int, first);
        QFETCH(int, second);
        QTemporaryDir dir;
        const QByteArray saved = QFile::encodeName(dir.filePath(QStringLiteral("saved")));
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            bool done = false;
            QuitSignals signals([&] {
                ::raise(second); // arrives while the close is under way
                ::usleep(300 * 1000); // a save that takes its time
                const int fd = ::open(saved.constData(), O_WRONLY | O_CREAT, 0600);
                done = fd >= 0 && ::close(fd) == 0;
            });
            ::raise(first);
            for (int i = 0; i < 500 && !done; ++i)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            _exit(done ? 0 : 2);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY2(WIFEXITED(status), "ended by a signal");
        QCOMPARE(WEXITSTATUS(status), 0);
        QVERIFY(QFile::exists(QFile::decodeName(saved)));
    }

    // A close that still hangs after a signal that came during it ends the program, with the
    // status of that signal; the signal itself did not end it.
    void hungCloseEndsAfterASignalDuringIt()
    {
        int alive[2];
        QVERIFY(::pipe(alive) == 0);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            ::close(alive[0]);
            QuitSignals signals(
                [&] {
                    ::raise(SIGINT);
                    [[maybe_unused]] const ssize_t written = ::write(alive[1], "a", 1);
                    ::sleep(60); // a close that hangs
                },
                nullptr, 1);
            ::raise(SIGTERM);
            for (int i = 0; i < 500; ++i)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            _exit(0);
        }
        ::close(alive[1]);
        char byte = 0;
        QCOMPARE(::read(alive[0], &byte, 1), ssize_t(1));
        ::close(alive[0]);
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY2(WIFEXITED(status), "ended by a signal");
        QCOMPARE(WEXITSTATUS(status), QuitSignals::ForcedExitStatus(SIGINT));
    }

    // Both forced ends, a second signal and a close still hung after the first, run the hook
    // the program leaves its changes with before it ends.
    void forcedEndRunsItsHookFirst_data()
    {
        QTest::addColumn<bool>("hung");
        QTest::newRow("another signal") << false;
        QTest::newRow("a close that hangs") << true;
    }
    void forcedEndRunsItsHookFirst()
    {
        QFETCH(bool, hung);
        int told[2];
        QVERIFY(::pipe(told) == 0);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            ::close(told[0]);
            hookPipe = told[1];
            QuitSignals::SetForcedEnd(RecordingEnd);
            QuitSignals signals(
                [hung] {
                    ::raise(SIGINT);
                    if (!hung)
                        ::raise(SIGHUP);
                    ::sleep(60);
                },
                nullptr, 1);
            ::raise(SIGTERM);
            for (int i = 0; i < 500; ++i)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            _exit(2);
        }
        ::close(told[1]);
        char byte = 0;
        QCOMPARE(::read(told[0], &byte, 1), ssize_t(1));
        QCOMPARE(byte, 'f');
        ::close(told[0]);
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), QuitSignals::ForcedExitStatus(hung ? SIGINT : SIGHUP));
    }

    void secondSignalDuringTheCloseEndsTheProgramAtOnce_data()
    {
        QTest::addColumn<int>("third");
        QTest::newRow("TERM") << SIGTERM;
        QTest::newRow("HUP") << SIGHUP;
    }

    void secondSignalDuringTheCloseEndsTheProgramAtOnce()
    {
        QFETCH(int, third);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            QuitSignals signals(
                [third] {
                    ::raise(SIGINT);
                    ::raise(third);
                    _exit(0); // only reached if the last signal was ignored
                },
                nullptr, 60);
            ::raise(SIGTERM);
            for (int i = 0; i < 500; ++i)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            _exit(2);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), QuitSignals::ForcedExitStatus(third));
    }

    // Signals that arrive before the close has begun (a service manager's TERM, the session's
    // HUP, an impatient Ctrl+C, all at once) ask for one close, and that close saves.
    void burstBeforeTheCloseCountsAsOne()
    {
        QTemporaryDir dir;
        const QByteArray saved = QFile::encodeName(dir.filePath(QStringLiteral("saved")));
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            int closes = 0;
            bool done = false;
            QuitSignals signals(
                [&] {
                    ++closes;
                    ::usleep(200 * 1000);
                    const int fd = ::open(saved.constData(), O_WRONLY | O_CREAT, 0600);
                    done = fd >= 0 && ::close(fd) == 0;
                },
                nullptr, 60);
            ::raise(SIGTERM);
            ::raise(SIGHUP);
            ::raise(SIGINT);
            for (int i = 0; i < 100; ++i)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            _exit(done && closes == 1 ? 0 : 2);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY2(WIFEXITED(status), "ended by a signal");
        QCOMPARE(WEXITSTATUS(status), 0);
        QVERIFY(QFile::exists(QFile::decodeName(saved)));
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
