/*
 * Tests that grid indexing and int arithmetic throw instead of leaving their range, and that
 * values right at the limits still work. Failing accesses and operations travel through the data
 * tables as std::function objects, so one test body can run different grids and operators. Bad
 * indexes must raise std::out_of_range and overflowing results std::overflow_error. Arithmetic
 * that fits is listed as operator, operands and result, and Apply turns the operator character
 * into a call.
 */
#include "Checked.h"
#include "GameState.h"

#include <QtTest>

#include <climits>
#include <functional>

using namespace zanto;

// Lets QTest keep the callables in its data table; addColumn and QFETCH need the type known to the
// meta-type system.
Q_DECLARE_METATYPE(std::function<void()>)

class CheckedTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void gridIndexOutsideBoundsThrows_data();
    void gridIndexOutsideBoundsThrows();
    void gridCornersAreReachable();
    void arithmeticWithinRange_data();
    void arithmeticWithinRange();
    void arithmeticOverflowThrows_data();
    void arithmeticOverflowThrows();
};

void CheckedTest::gridIndexOutsideBoundsThrows_data()
{
    QTest::addColumn<std::function<void()>>("access");
    // Static, since the lambdas capture nothing and run after this function has returned.
    static GameState state;
    QTest::newRow("piece x 3") << std::function<void()>([] { state.Piece[3][0] = 1; });
    QTest::newRow("piece y -1") << std::function<void()>([] { state.Piece[0][-1] = 1; });
    QTest::newRow("pit layer 21") << std::function<void()>([] { (void)state.Pit[21][0][0]; });
    QTest::newRow("pit layer -1") << std::function<void()>([] { (void)state.Pit[-1][0][0]; });
    QTest::newRow("pit x 21") << std::function<void()>([] { state.Pit[0][21][0] = 1; });
    // The first two indexes are valid, so the innermost one must be checked by itself.
    QTest::newRow("pit y 21") << std::function<void()>([] { state.Pit[20][20][21] = 1; });
    QTest::newRow("overlay x -1") << std::function<void()>([] { (void)state.PieceOverlay[-1][0]; });
    QTest::newRow("overlay y 21") << std::function<void()>([] { state.PieceOverlay[0][21] = 1; });
    QTest::newRow("int min") << std::function<void()>([] { (void)state.Pit[INT_MIN][0][0]; });
    // Indexing through a const reference takes the read-only access path, which must check its
    // bounds too.
    QTest::newRow("const grid") << std::function<void()>([] {
        const GameState& view = state;
        (void)view.PieceOverlay[22][0];
    });
}

void CheckedTest::gridIndexOutsideBoundsThrows()
{
    QFETCH(std::function<void()>, access);
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, access());
}

void CheckedTest::gridCornersAreReachable()
{
    GameState state;
    state.Pit[20][20][20] = 1;
    state.Pit[0][0][0] = 1;
    state.PieceOverlay[20][0] = 1;
    state.Piece[2][2] = 1;
    QCOMPARE(state.Pit[20][20][20], uint8_t{1});
    QCOMPARE(state.Pit[0][0][0], uint8_t{1});
    // The neighbour is still 0, so the write to the last corner touched no adjacent cell.
    QCOMPARE(state.Pit[20][20][19], uint8_t{0});
    QCOMPARE(state.PieceOverlay[20][0], uint8_t{1});
    QCOMPARE(state.Piece[2][2], uint8_t{1});
}

namespace {

int Apply(char op, int a, int b)
{
    switch (op) {
    case '+':
        return CheckedAdd(a, b);
    case '-':
        return CheckedSub(a, b);
    // Any character other than + and - multiplies; the tables pass '*'.
    default:
        return CheckedMul(a, b);
    }
}

} // namespace

void CheckedTest::arithmeticWithinRange_data()
{
    QTest::addColumn<char>("op");
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<int>("expected");
    QTest::newRow("7 + -3") << '+' << 7 << -3 << 4;
    QTest::newRow("max + 0") << '+' << INT_MAX << 0 << INT_MAX;
    // Operands of opposite sign can't overflow when added, even at both extremes.
    QTest::newRow("max + min") << '+' << INT_MAX << INT_MIN << -1;
    QTest::newRow("min + max") << '+' << INT_MIN << INT_MAX << -1;
    QTest::newRow("7 - -3") << '-' << 7 << -3 << 10;
    QTest::newRow("min - -1") << '-' << INT_MIN << -1 << INT_MIN + 1;
    // Lands exactly on INT_MIN, the lowest result that must still be accepted.
    QTest::newRow("-1 - max") << '-' << -1 << INT_MAX << INT_MIN;
    QTest::newRow("19 * 19") << '*' << 19 << 19 << 361;
    QTest::newRow("min * 1") << '*' << INT_MIN << 1 << INT_MIN;
    // The largest int whose square fits: 88047 below INT_MAX. 46341 squared is 2147488281, 4634
    // above it, and stands in the overflow table.
    QTest::newRow("46340 squared") << '*' << 46340 << 46340 << 2147395600;
    QTest::newRow("-7 * 3") << '*' << -7 << 3 << -21;
}

void CheckedTest::arithmeticWithinRange()
{
    QFETCH(char, op);
    QFETCH(int, a);
    QFETCH(int, b);
    QFETCH(int, expected);
    QCOMPARE(Apply(op, a, b), expected);
}

void CheckedTest::arithmeticOverflowThrows_data()
{
    QTest::addColumn<std::function<void()>>("operation");
    QTest::newRow("max + 1") << std::function<void()>([] { CheckedAdd(INT_MAX, 1); });
    QTest::newRow("min + -1") << std::function<void()>([] { CheckedAdd(INT_MIN, -1); });
    QTest::newRow("min - 1") << std::function<void()>([] { CheckedSub(INT_MIN, 1); });
    // The result would be 2147483648, one more than INT_MAX, because INT_MIN has no positive
    // counterpart.
    QTest::newRow("0 - min") << std::function<void()>([] { CheckedSub(0, INT_MIN); });
    QTest::newRow("max * 2") << std::function<void()>([] { CheckedMul(INT_MAX, 2); });
    QTest::newRow("min * -1") << std::function<void()>([] { CheckedMul(INT_MIN, -1); });
    // The product is 2 to the power 32, whose low 32 bits are all zero, so a check on the sign of
    // a wrapped result would miss it.
    QTest::newRow("65536 squared") << std::function<void()>([] { CheckedMul(65536, 65536); });
    QTest::newRow("46341 squared") << std::function<void()>([] { CheckedMul(46341, 46341); });
}

void CheckedTest::arithmeticOverflowThrows()
{
    QFETCH(std::function<void()>, operation);
    // Fails when nothing is thrown and also when the exception has another type.
    QVERIFY_THROWS_EXCEPTION(std::overflow_error, operation());
}

QTEST_APPLESS_MAIN(CheckedTest)
#include "tst_checked.moc"
