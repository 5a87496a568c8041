#include "QuitSignals.h"

#include <QSignalSpy>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <csignal>

#include <sys/wait.h>
#include <unistd.h>

using zanto::QuitSignals;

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

    void secondSignalEndsTheProgramAtOnce_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::newRow("TERM then TERM") << SIGTERM << SIGTERM;
        QTest::newRow("INT then HUP") << SIGINT << SIGHUP;
    }

    void secondSignalEndsTheProgramAtOnce()
    {
        QFETCH(int, first);
        QFETCH(int, second);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            // The first close never gets to run here: the child stays out of the event loop,
            // as a close that hangs would.
            QuitSignals signals([] {});
            ::raise(first);
            ::raise(second);
            _exit(0); // only reached if the second signal was ignored
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), QuitSignals::SecondSignalStatus(second));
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
