/*
 * Checks both forms of VirtualKeyOf against fixed numbers: one takes a key with its modifiers, the
 * other a whole key event and a flag that lets the scan code count. Each _data slot fills a table,
 * and the slot of the same name runs once per row, fetches the columns by name and compares the
 * result as an int. No window is opened and the rows share no state.
 */
#include "VirtualKeys.h"

#include <QKeyEvent>
#include <QTest>

using zanto::VirtualKeyOf;

class KeyCodesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void qtKeysGetTheirVirtualKeyCodes_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("code");
        const int none = Qt::NoModifier;
        const int keypad = Qt::KeypadModifier;
        QTest::newRow("Return") << int(Qt::Key_Return) << none << 13;
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << keypad << 13;
        QTest::newRow("Page Up") << int(Qt::Key_PageUp) << none << 33;
        QTest::newRow("Page Down") << int(Qt::Key_PageDown) << none << 34;
        QTest::newRow("arrows") << int(Qt::Key_Left) << none << 37;
        QTest::newRow("down") << int(Qt::Key_Down) << none << 40;
        QTest::newRow("keypad arrow") << int(Qt::Key_Up) << keypad << 38;
        QTest::newRow("digit 0") << int(Qt::Key_0) << none << 48;
        QTest::newRow("digit 8") << int(Qt::Key_8) << none << 56;
        // With the keypad modifier a digit moves to another range, 96 plus the digit: 0 gives 96
        // and 9 gives 105, where the plain digits start at 48.
        QTest::newRow("keypad 0") << int(Qt::Key_0) << keypad << 96;
        QTest::newRow("keypad 9") << int(Qt::Key_9) << keypad << 105;
        QTest::newRow("shift changes nothing") << int(Qt::Key_8) << int(Qt::ShiftModifier) << 56;
        QTest::newRow("letter") << int(Qt::Key_Q) << none << int('Q');
        QTest::newRow("F2") << int(Qt::Key_F2) << none << 113;
        QTest::newRow("keypad 5 without Num Lock") << int(Qt::Key_Clear) << keypad << 12;
        // A key without a code gives 0, not Qt's own key number.
        QTest::newRow("unknown") << int(Qt::Key_Launch0) << none << 0;
    }

    void qtKeysGetTheirVirtualKeyCodes()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, code);
        QCOMPARE(int(VirtualKeyOf(key, Qt::KeyboardModifiers(modifiers))), code);
    }

    // Shift+2 on a German keyboard is '"' to Qt but still the key "2" to the game.
    void shiftedDigitsKeepTheirCodeByScanCode_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<quint32>("scanCode");
        QTest::addColumn<bool>("xkb");
        QTest::addColumn<int>("code");
        const int shift = Qt::ShiftModifier;
        // X11 numbers the digit row 10 to 19 for the keys 1 to 9 and then 0. So scan code 11 is
        // the key 2 and gives 48 + 2 = 50, whatever character Shift makes of it.
        QTest::newRow("shift 2 on X11") << int(Qt::Key_QuoteDbl) << shift << 11u << true << 50;
        QTest::newRow("shift 8 on X11") << int(Qt::Key_ParenLeft) << shift << 17u << true << 56;
        QTest::newRow("shift 0 on X11") << int(Qt::Key_Equal) << shift << 19u << true << 48;
        QTest::newRow("no scan codes elsewhere") << int(Qt::Key_QuoteDbl) << shift << 11u << false << 0;
        // 88 lies outside the digit row, so the Qt key and the keypad modifier decide: 96 + 2 =
        // 98.
        QTest::newRow("keypad 2 stays a keypad digit") << int(Qt::Key_2) << int(Qt::KeypadModifier) << 88u << true << 98;
        QTest::newRow("other keys by their Qt key") << int(Qt::Key_Left) << 0 << 113u << true << 37;
    }

    void shiftedDigitsKeepTheirCodeByScanCode()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(quint32, scanCode);
        QFETCH(bool, xkb);
        QFETCH(int, code);
        const QKeyEvent event(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), scanCode, 0, 0);
        QCOMPARE(int(VirtualKeyOf(event, xkb)), code);
    }
};

QTEST_MAIN(KeyCodesTest)
#include "tst_key_codes.moc"
