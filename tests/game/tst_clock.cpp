/*
 * Tests how day-based time values are decoded, printed and read from the system clock. A DateTime
 * counts days, and its fraction is the time of day; TimeOfDay builds such fractions for the
 * tables. Decoding is expected to round to the millisecond, while the long format drops fractions
 * of a second. The system clock test changes the process-wide TZ variable, so it has to put the
 * old value back before it judges the result.
 */
#include "Clock.h"

#include <QtTest>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

using namespace zanto;

namespace {

constexpr double SecondsPerDay = 86400.0;

// Sums up seconds and divides by the length of a day: 0:03:07 is 187 / 86400, about 0.00216.
// Dividing by 1000.0 keeps the milliseconds fractional.
DateTime TimeOfDay(int hours, int minutes, int seconds, double milliseconds = 0)
{
    return ((hours * 60 + minutes) * 60 + seconds + milliseconds / 1000.0) / SecondsPerDay;
}

} // namespace

class ClockTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void decodeTakesTheTimeOfDayToTheMillisecond_data();
    void decodeTakesTheTimeOfDayToTheMillisecond();
    void longTimeFormat_data();
    void longTimeFormat();
    void systemClockGivesLocalDaysSince1899_data();
    void systemClockGivesLocalDaysSince1899();
};

void ClockTest::decodeTakesTheTimeOfDayToTheMillisecond_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("hours");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<int>("milliseconds");
    QTest::newRow("epoch") << 0.0 << 0 << 0 << 0 << 0;
    QTest::newRow("noon of a day in 2023") << 45000.5 << 12 << 0 << 0 << 0;
    QTest::newRow("three minutes seven") << 45000 + TimeOfDay(0, 3, 7) << 0 << 3 << 7 << 0;
    QTest::newRow("milliseconds kept") << 45000 + TimeOfDay(12, 34, 56, 789) << 12 << 34 << 56 << 789;
    // 0.75 is 18:00 and exact in binary, so the added part of a millisecond alone decides the
    // rounding.
    QTest::newRow("0.4 ms rounds down") << 0.75 + TimeOfDay(0, 0, 0, 0.4) << 18 << 0 << 0 << 0;
    QTest::newRow("0.6 ms rounds up") << 0.75 + TimeOfDay(0, 0, 0, 0.6) << 18 << 0 << 0 << 1;
    // Rounding has to happen before the split into parts; rounding the milliseconds last would
    // give 59 seconds and 1000 ms.
    QTest::newRow("rounding carries into the minute")
        << TimeOfDay(9, 4, 59, 999.7) << 9 << 5 << 0 << 0;
    QTest::newRow("just before midnight") << 45000 + TimeOfDay(23, 59, 59, 999.2) << 23 << 59 << 59 << 999;
    // Rounds up to a full 86400000 ms, which must read as 0:00 of the next day and not as hour 24.
    QTest::newRow("rounding to midnight wraps") << 45001 - TimeOfDay(0, 0, 0, 0.3) << 0 << 0 << 0 << 0;
    QTest::newRow("more than a day") << 1 + TimeOfDay(1, 3, 7) << 1 << 3 << 7 << 0;
    // The time counts forward from the day boundary below: -0.25 is -1 plus 0.75, hence 18:00 and
    // not 6:00.
    QTest::newRow("before the epoch") << -0.25 << 18 << 0 << 0 << 0;
}

void ClockTest::decodeTakesTheTimeOfDayToTheMillisecond()
{
    QFETCH(double, value);
    const TimeParts parts = DecodeTime(value);
    QTEST(parts.Hours, "hours");
    QTEST(parts.Minutes, "minutes");
    QTEST(parts.Seconds, "seconds");
    QTEST(parts.Milliseconds, "milliseconds");
}

void ClockTest::longTimeFormat_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0.0 << "00:00:00";
    QTest::newRow("three minutes seven") << TimeOfDay(0, 3, 7) << "00:03:07";
    QTest::newRow("two digits each") << TimeOfDay(9, 5, 3) << "09:05:03";
    // 59.7 seconds print as 59; rounding would have shown 00:01:00.
    QTest::newRow("fraction of a second dropped") << TimeOfDay(0, 0, 59, 700) << "00:00:59";
    QTest::newRow("last second of the day") << TimeOfDay(23, 59, 59, 400) << "23:59:59";
    QTest::newRow("modulo one day") << 1 + TimeOfDay(1, 3, 7) << "01:03:07";
    QTest::newRow("date part ignored") << 45000 + TimeOfDay(17, 42, 0) << "17:42:00";
}

void ClockTest::longTimeFormat()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(FormatLongTime(value)), text);
}

void ClockTest::systemClockGivesLocalDaysSince1899_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<double>("offsetHours");
    QTest::newRow("UTC") << QByteArray("UTC0") << 0.0;
    // POSIX zone strings count hours west of UTC as positive, so -5 means five hours ahead, and
    // +3:30 below means behind.
    QTest::newRow("five hours east") << QByteArray("ZZZ-5") << 5.0;
    QTest::newRow("three and a half hours west") << QByteArray("ZZZ+3:30") << -3.5;
}

void ClockTest::systemClockGivesLocalDaysSince1899()
{
    QFETCH(QByteArray, zone);
    QFETCH(double, offsetHours);

    const char* saved = std::getenv("TZ");
    // Copied into a string because setenv may invalidate the pointer that getenv returned.
    const std::optional<std::string> previous = saved ? std::optional<std::string>(saved) : std::nullopt;
    setenv("TZ", zone.constData(), 1);
    // Makes the C library reread TZ; needed again after the restore.
    tzset();

    const auto unixDays = [] {
        using namespace std::chrono;
        const auto ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
        // The added constant moves the count from the Unix epoch to the 1899-based day zero that
        // the clock uses.
        return static_cast<double>(ms) / 1000.0 / SecondsPerDay + 25569.0;
    };
    // The two readings bracket the call, so the test doesn't depend on how long it takes.
    const double before = unixDays();
    const DateTime now = SystemClock().Now();
    const double after = unixDays();

    // Done before the check, because a failing QVERIFY2 returns at once and would leave later rows
    // in the wrong zone. A variable that was unset is removed again, not set to an empty text.
    if (previous)
        setenv("TZ", previous->c_str(), 1);
    else
        unsetenv("TZ");
    tzset();

    const double offset = offsetHours / 24.0;
    const double slack = 0.002 / SecondsPerDay; // both sides are taken to the millisecond
    // The bounds are in UTC days, so the zone offset is added to both: five hours are about 0.2083
    // days.
    QVERIFY2(now >= before + offset - slack && now <= after + offset + slack,
             qPrintable(QStringLiteral("Now %1 outside [%2, %3]")
                            .arg(now, 0, 'f', 9)
                            .arg(before + offset, 0, 'f', 9)
                            .arg(after + offset, 0, 'f', 9)));
}

QTEST_APPLESS_MAIN(ClockTest)
#include "tst_clock.moc"
