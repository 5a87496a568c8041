/*
 * Checks the random sources by whole runs of draws: equal seeds must give equal runs, different
 * seeds different ones, and a seeded run must cover its range evenly. Draw is the shared step. It
 * advances the source it is handed, so two sources can be compared only when both have made the
 * same number of draws before. A default-constructed MersenneRandom is the fixed reference for the
 * tests of SeedFrom.
 */
#include "GameFakes.h"
#include "Random.h"

#include <QtTest>

#include <vector>

using namespace zanto;

class RandomTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sameSeedSameSequence();
    void everyValueOfTheRangeAndNoOther_data();
    void everyValueOfTheRangeAndNoOther();
    void emptyRangeIsRefused();
    void seedingFromTheClockLeavesTheFixedSequence();
    void theKitsUnseededSourceKeepsTheFixedSequence();
};

namespace {

std::vector<int32_t> Draw(RandomSource& random, int count, int32_t range)
{
    std::vector<int32_t> values;
    for (int i = 0; i < count; ++i)
        values.push_back(random.Next(range));
    return values;
}

} // namespace

void RandomTest::sameSeedSameSequence()
{
    MersenneRandom a(42);
    MersenneRandom b(42);
    MersenneRandom c(43);
    const auto first = Draw(a, 200, 10);
    QCOMPARE(Draw(b, 200, 10), first);
    QVERIFY(Draw(c, 200, 10) != first);
}

void RandomTest::everyValueOfTheRangeAndNoOther_data()
{
    QTest::addColumn<int>("range");
    QTest::newRow("one") << 1;
    QTest::newRow("three, the growth trial") << 3;
    QTest::newRow("ten, the direction") << 10;
    QTest::newRow("twenty-one") << 21;
}

void RandomTest::everyValueOfTheRangeAndNoOther()
{
    QFETCH(int, range);
    MersenneRandom random(7);
    const int perValue = 3000;
    std::vector<int> counts(static_cast<std::size_t>(range), 0);
    for (int i = 0; i < perValue * range; ++i) {
        const int32_t value = random.Next(range);
        // Checked before the value serves as an index: a draw outside the range would land outside
        // counts.
        QVERIFY2(value >= 0 && value < range, qPrintable(QString::number(value)));
        ++counts[static_cast<std::size_t>(value)];
    }
    // A fixed seed, so this is no flaky statistic: it shows the draws are not lopsided.
    for (int value = 0; value < range; ++value) {
        const int count = counts[static_cast<std::size_t>(value)];
        // For a range of 3 there are 9000 draws, and each value must come up 2701 to 3299 times,
        // as both limits are exclusive.
        QVERIFY2(count > perValue * 9 / 10 && count < perValue * 11 / 10,
                 qPrintable(QStringLiteral("value %1 drawn %2 times").arg(value).arg(count)));
    }
}

void RandomTest::emptyRangeIsRefused()
{
    MersenneRandom random;
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, random.Next(0));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, random.Next(-3));
}

void RandomTest::seedingFromTheClockLeavesTheFixedSequence()
{
    MersenneRandom fixed;
    MersenneRandom clocked;
    clocked.SeedFrom(45000.5);
    MersenneRandom other;
    // The unit is a day, so this seed lies one second after the other one.
    other.SeedFrom(45000.5 + 1.0 / 86400.0);
    const auto fixedValues = Draw(fixed, 50, 1000);
    const auto clockedValues = Draw(clocked, 50, 1000);
    QVERIFY(clockedValues != fixedValues);
    QVERIFY(Draw(other, 50, 1000) != clockedValues);
}

// The benchmarks' key plan relies on it: the pieces it draws are those of the program whose
// seeding is held back.
void RandomTest::theKitsUnseededSourceKeepsTheFixedSequence()
{
    MersenneRandom fixed;
    test::UnseededRandom unseeded;
    unseeded.SeedFrom(45000.5);
    QCOMPARE(Draw(unseeded, 50, 1000), Draw(fixed, 50, 1000));
    unseeded.SeedFrom(45001.5); // a later new game
    // Both sources carry on from the first comparison, so this one covers draws 51 to 100. A
    // SeedFrom that merely restarted the sequence would fail here.
    QCOMPARE(Draw(unseeded, 50, 1000), Draw(fixed, 50, 1000));
}

QTEST_APPLESS_MAIN(RandomTest)
#include "tst_random.moc"
