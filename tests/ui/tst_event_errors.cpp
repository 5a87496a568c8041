/*
 * Checks that an exception thrown in an event handler or a timer slot is reported and does not end
 * the program. The tests let errors escape into ZantoApplication, or stop them earlier with
 * Guarded, and read the reports from a string stream that init installs before each test.
 */
#include "Guarded.h"
#include "ZantoApplication.h"

#include <QTest>
#include <QTimer>

#include <sstream>
#include <stdexcept>

using zanto::ZantoApplication;

namespace {

// Throws what a faulty game rule would, once per event of the custom type.
class Faulty final : public QObject {
public:
    int Handled = 0;

protected:
    bool event(QEvent* event) override
    {
        if (event->type() != QEvent::User)
            return QObject::event(event);
        // Counted before the throw, since nothing after it runs; Handled thus shows that the event
        // arrived.
        ++Handled;
        throw std::out_of_range("index 21 outside 0..20");
    }
};

} // namespace

class EventErrorsTest : public QObject {
    Q_OBJECT

private:
    std::ostringstream errors_;

private Q_SLOTS:
    void init()
    {
        errors_.str({});
        ZantoApplication::SetErrorStream(&errors_);
    }

    // Takes errors_ out of use again, as it is a member and dies with the test object, before the
    // application does.
    void cleanup() { ZantoApplication::SetErrorStream(nullptr); }

    void anErrorInAHandlerIsReportedAndTheProgramGoesOn()
    {
        Faulty faulty;
        QEvent first(QEvent::User);
        // The exception must not come out of sendEvent; the caller sees only false, as for an
        // event nobody handled.
        QVERIFY(!QCoreApplication::sendEvent(&faulty, &first));
        QEvent second(QEvent::User);
        QVERIFY(!QCoreApplication::sendEvent(&faulty, &second));
        QCOMPARE(faulty.Handled, 2);
        const std::string report = errors_.str();
        QVERIFY2(report.find("Fehler") != std::string::npos, report.c_str());
        QVERIFY2(report.find("index 21 outside 0..20") != std::string::npos, report.c_str());
    }

    void anErrorInATimerTickLeavesTheEventLoopRunning()
    {
        int ticks = 0;
        QTimer timer;
        timer.setInterval(1);
        QObject::connect(&timer, &QTimer::timeout, [&ticks] {
            ++ticks;
            throw std::overflow_error("Score overflow");
        });
        timer.start();
        // Runs the event loop while waiting. The first tick already throws, so reaching three
        // means the timer and the loop survived two errors.
        QTRY_VERIFY(ticks >= 3);
        timer.stop();
        QVERIFY(errors_.str().find("Score overflow") != std::string::npos);
    }

    // An error stopped by the application's net would also cut the signal short: the receivers
    // after the faulty one would never hear of the tick.
    void aGuardedHandlersErrorStopsInTheGuardAndTheSignalGoesOn()
    {
        int failed = 0;
        int heard = 0;
        QTimer timer;
        timer.setInterval(1);
        // Connected first, and Qt calls slots in the order of connection, so the failing slot runs
        // before the counting one on each tick.
        QObject::connect(&timer, &QTimer::timeout, [&failed] {
            if (!zanto::Guarded([] { throw std::out_of_range("index 21 outside 0..20"); }))
                ++failed;
        });
        QObject::connect(&timer, &QTimer::timeout, [&heard] { ++heard; });
        timer.start();
        QTRY_VERIFY(heard >= 3);
        timer.stop();
        QCOMPARE(failed, heard);
        const std::string line = "3d-Zanto: Fehler: index 21 outside 0..20\n";
        std::string expected;
        for (int i = 0; i < heard; ++i)
            expected += line;
        // The exact text, one line per tick: with three ticks, three lines. An error also reported
        // by the application would make it longer.
        QCOMPARE(errors_.str(), expected);
        QVERIFY(zanto::Guarded([] {}));
    }
};

// Written out because QTEST_MAIN would create a plain QApplication, without the error handling
// tested here.
int main(int argc, char** argv)
{
    ZantoApplication application(argc, argv);
    EventErrorsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_event_errors.moc"
