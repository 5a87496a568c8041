/*
 * Checks how a settings list made of plain "name=value" lines is parsed, searched and changed,
 * without touching a file. The number tests come first, since the integer reads lean on the same
 * conversion and its fallback. The list tests load lines with SetLines, make one call and compare
 * either the value read or the complete list of lines, so a moved, lost or extra line fails too.
 * The last test runs long random sequences and holds each lookup against a simple search written
 * out in the test.
 */
#include "Settings.h"

#include <QRandomGenerator>
#include <QTest>

using zanto::Settings;

// Qt Test pairs slots by name: the one ending in _data fills a table, then its partner runs once
// per row and picks up the columns with QFETCH. The column names and types in both must agree
// exactly. The last slot has no table and runs once.
class SettingsListTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void convertsIntegerText_data();
    void convertsIntegerText();
    void readsIntegerOrDefault_data();
    void readsIntegerOrDefault();
    void readsFirstMatchingEntry_data();
    void readsFirstMatchingEntry();
    void writesInPlaceAppendsOrRemoves_data();
    void writesInPlaceAppendsOrRemoves();
    void storesGameSettingsInFileOrder_data();
    void storesGameSettingsInFileOrder();
    void findsEntriesAsThePlainSearchDoes();
};

void SettingsListTest::convertsIntegerText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("value");

    QTest::newRow("digits") << "2" << true << 2;
    QTest::newRow("zero") << "0" << true << 0;
    QTest::newRow("leading zeros") << "007" << true << 7;
    QTest::newRow("plus") << "+5" << true << 5;
    QTest::newRow("minus") << "-5" << true << -5;
    QTest::newRow("leading blanks") << "   12" << true << 12;
    QTest::newRow("blanks before sign") << "  -4" << true << -4;
    QTest::newRow("largest") << "2147483647" << true << 2147483647;
    // Written as a subtraction because 2147483648 does not fit an int: -2147483648 would have a
    // wider type than the int column declared above.
    QTest::newRow("smallest") << "-2147483648" << true << -2147483647 - 1;

    // From here on rows with ok false carry 0 only to fill the column; the test does not compare
    // it.
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("only blanks") << "   " << false << 0;
    QTest::newRow("only a sign") << "-" << false << 0;
    QTest::newRow("letters") << "abc" << false << 0;
    QTest::newRow("trailing blank") << "12 " << false << 0;
    QTest::newRow("blank after sign") << "- 1" << false << 0;
    QTest::newRow("two signs") << "--1" << false << 0;
    QTest::newRow("inner blank") << "1 2" << false << 0;
    QTest::newRow("decimal point") << "1.5" << false << 0;
    // Only blanks may lead the number; a tab is refused although many library conversions skip it.
    QTest::newRow("leading tab") << "\t12" << false << 0;
    // U+FF15 is a decimal digit to Unicode, so a check built on QChar::isDigit would let it
    // through. Only the ASCII digits count.
    QTest::newRow("full-width digit") << QStringLiteral("\uFF15") << false << 0;
    QTest::newRow("one above largest") << "2147483648" << false << 0;
    QTest::newRow("one below smallest") << "-2147483649" << false << 0;
    QTest::newRow("far too long") << "99999999999999999999999" << false << 0;

    QTest::newRow("hex") << "$B" << true << 11;
    QTest::newRow("hex lower case") << "$ff" << true << 255;
    QTest::newRow("hex after blanks") << "  $10" << true << 16;
    QTest::newRow("hex largest") << "$7FFFFFFF" << true << 2147483647;
    // Ten digits, more than the eight that fill 32 bits, yet the value is 1: the range is judged
    // by value, not by length.
    QTest::newRow("hex leading zeros") << "$0000000001" << true << 1;
    // "$" stands in the sign's place, so it cannot follow one.
    QTest::newRow("hex after minus") << "-$B" << false << 0;
    QTest::newRow("hex after plus") << "+$10" << false << 0;
    // The bits would fit an unsigned 32-bit number, but the result is signed: hex input past
    // 2147483647 fails instead of wrapping to a negative number. In the next row, likewise, all
    // bits set does not mean -1.
    QTest::newRow("hex one above largest") << "$80000000" << false << 0;
    QTest::newRow("hex all bits") << "$FFFFFFFF" << false << 0;
    QTest::newRow("hex beyond 32 bits") << "$100000000" << false << 0;
    QTest::newRow("hex far too long") << "$FFFFFFFFFFFFFFFFFFFF" << false << 0;
    QTest::newRow("blank after dollar") << "$ B" << false << 0;
    QTest::newRow("dollar alone") << "$" << false << 0;
    QTest::newRow("hex bad digit") << "$G" << false << 0;
    QTest::newRow("hex trailing blank") << "$B " << false << 0;
    QTest::newRow("sign after dollar") << "$-1" << false << 0;
    QTest::newRow("0x prefix") << "0x10" << false << 0;
    QTest::newRow("x prefix") << "x10" << false << 0;
}

void SettingsListTest::convertsIntegerText()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(int, value);

    const std::optional<int32_t> result = zanto::StrToInt(text);
    QCOMPARE(result.has_value(), ok);
    // An empty optional must not be dereferenced. A mismatch in the QCOMPARE above has already
    // left the function, so ok also tells that a value is there.
    if (ok)
        QCOMPARE(*result, value);
    // 4711 is no row's expected value, so a fallback cannot pass for a converted number or the
    // other way round.
    QCOMPARE(zanto::StrToIntDef(text, 4711), ok ? value : 4711);
}

void SettingsListTest::readsIntegerOrDefault_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("defaultValue");
    QTest::addColumn<int>("expected");

    // The game applies its own bounds afterwards; the list gives the raw number.
    QTest::newRow("FieldCount=2") << QStringList{"FieldCount=2"} << "FieldCount" << 5 << 2;
    QTest::newRow("Deep=-4") << QStringList{"Deep=-4"} << "Deep" << 10 << -4;
    QTest::newRow("Deep=abc") << QStringList{"Deep=abc"} << "Deep" << 10 << 10;
    QTest::newRow("empty Speed") << QStringList{"Speed="} << "Speed" << 1000 << 1000;
    // A stored zero is a value of its own and must not be taken for a missing one; the empty entry
    // above does fall back.
    QTest::newRow("Speed=0") << QStringList{"Speed=0"} << "Speed" << 1000 << 0;
    QTest::newRow("FieldCount=$B") << QStringList{"FieldCount=$B"} << "FieldCount" << 5 << 11;
    QTest::newRow("absent") << QStringList{"Deep=12"} << "Speed" << 1000 << 1000;
    // The blank after the equals sign belongs to the value, and the conversion skips leading
    // blanks, giving 12. In the next row the blank belongs to the name, so "Deep" is not found and
    // the default 10 comes back.
    QTest::newRow("blank after equals") << QStringList{"Deep= 12"} << "Deep" << 10 << 12;
    QTest::newRow("blank before equals") << QStringList{"Deep =12"} << "Deep" << 10 << 10;
}

void SettingsListTest::readsIntegerOrDefault()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, name);
    QFETCH(int, defaultValue);
    QFETCH(int, expected);

    Settings settings;
    settings.SetLines(lines);
    QCOMPARE(settings.ReadInteger(name, defaultValue), expected);
}

void SettingsListTest::readsFirstMatchingEntry_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");

    QTest::newRow("other letter case") << QStringList{"fieldcount=9"} << "FieldCount" << "9";
    // Case is ignored beyond ASCII too; folding only A to Z would miss this entry.
    QTest::newRow("umlaut in other case")
        << QStringList{QStringLiteral("\u00C4RGER=1")} << QStringLiteral("\u00E4rger") << "1";
    QTest::newRow("blanks belong to the name") << QStringList{"FieldCount = 9"} << "FieldCount"
                                               << "";
    QTest::newRow("value kept untrimmed")
        << QStringList{"slName1=  Anna = B  "} << "slName1" << "  Anna = B  ";
    QTest::newRow("split at the first equals sign") << QStringList{"a==b"} << "a" << "=b";
    QTest::newRow("first of two lines counts") << QStringList{"Deep=4", "Deep=7"} << "Deep"
                                               << "4";
    QTest::newRow("line without equals sign skipped")
        << QStringList{"Deep", "[Deep]", "Deep=7"} << "Deep" << "7";
    QTest::newRow("longer name is another key") << QStringList{"Deeper=3"} << "Deep" << "";
    QTest::newRow("shorter name is another key") << QStringList{"Dee=3"} << "Deep" << "";
    // The near misses stand first, so a search by prefix or by numeric rank would return 5 or 6
    // before reaching the right line.
    QTest::newRow("rank number is part of the name")
        << QStringList{"slScore10=5", "slScore01=6", "slScore1=7"} << "slScore1" << "7";
    // An absent name reads as an empty string, just as an entry with nothing after its equals sign
    // would; ReadString alone cannot tell the two apart.
    QTest::newRow("absent") << QStringList{} << "Deep" << "";
}

void SettingsListTest::readsFirstMatchingEntry()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, name);
    QFETCH(QString, expected);

    Settings settings;
    settings.SetLines(lines);
    QCOMPARE(settings.ReadString(name), expected);
}

void SettingsListTest::writesInPlaceAppendsOrRemoves_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("after");

    QTest::newRow("append to empty list") << QStringList{} << "Deep" << "12"
                                          << QStringList{"Deep=12"};
    // The value is 9 before and after, so only the spelling of the name shows that the line was
    // rewritten.
    QTest::newRow("replaced in place, spelled as the program does")
        << QStringList{"[Zanto]", "fieldcount=9", "Unknown=x"} << "FieldCount" << "9"
        << QStringList{"[Zanto]", "FieldCount=9", "Unknown=x"};
    QTest::newRow("blanks around equals: old line stays, new appended")
        << QStringList{"FieldCount = 9", "; note"} << "FieldCount" << "5"
        << QStringList{"FieldCount = 9", "; note", "FieldCount=5"};
    QTest::newRow("same name twice: first replaced")
        << QStringList{"Deep=4", "Deep=7"} << "Deep" << "12" << QStringList{"Deep=12", "Deep=7"};
    // The later duplicate survives and becomes the first match, so a read after this removal would
    // give 7 and not an empty string.
    QTest::newRow("empty value removes only the first")
        << QStringList{"Deep=4", "x", "Deep=7"} << "Deep" << ""
        << QStringList{"x", "Deep=7"};
    QTest::newRow("empty value removes an empty entry")
        << QStringList{"Deep=", "x"} << "Deep" << "" << QStringList{"x"};
    QTest::newRow("empty value for an absent key adds nothing")
        << QStringList{"x"} << "Deep" << "" << QStringList{"x"};
    QTest::newRow("value stored exactly")
        << QStringList{} << "slName1" << " a=b " << QStringList{"slName1= a=b "};
    // Each break character becomes one blank, hence two for CR LF. Kept as they are, they would
    // split the entry once the lines are written as text, leaving a second FieldCount line.
    QTest::newRow("line break in value cannot add a line")
        << QStringList{"FieldCount=5"} << "slName1" << "Eve\r\nFieldCount=19"
        << QStringList{"FieldCount=5", "slName1=Eve  FieldCount=19"};
    QTest::newRow("lone CR and LF in value")
        << QStringList{} << "slName1" << "a\rb\nc" << QStringList{"slName1=a b c"};
    // QStringLiteral keeps the characters after the NUL; a plain literal streamed into the table
    // would end at "a".
    QTest::newRow("NUL in value")
        << QStringList{} << "slName1" << QStringLiteral("a\0b") << QStringList{"slName1=a b"};
    // The value turns into a single blank, so it is stored and does not count as the empty value
    // that removes an entry.
    QTest::newRow("value of only a line break is not empty")
        << QStringList{} << "slName1" << "\n" << QStringList{"slName1= "};
    QTest::newRow("line break in name")
        << QStringList{} << "sl\nName" << "x" << QStringList{"sl Name=x"};
}

void SettingsListTest::writesInPlaceAppendsOrRemoves()
{
    QFETCH(QStringList, before);
    QFETCH(QString, name);
    QFETCH(QString, value);
    QFETCH(QStringList, after);

    Settings settings;
    settings.SetLines(before);
    settings.WriteString(name, value);
    QCOMPARE(settings.Lines(), after);
}

void SettingsListTest::storesGameSettingsInFileOrder_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after");

    QTest::newRow("first run") << QStringList{}
                               << QStringList{"P1Align=1", "FieldCount=9", "Deep=12",
                                              "Speed=700"};
    // Speed and Deep are replaced where they stand, with "speed" respelled; the two missing keys
    // follow at the end in the same relative order as on a first run.
    QTest::newRow("known keys keep their places")
        << QStringList{"x", "speed=5", "Deep=3"}
        << QStringList{"x", "Speed=700", "Deep=12", "P1Align=1", "FieldCount=9"};
}

void SettingsListTest::storesGameSettingsInFileOrder()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);

    Settings settings;
    settings.SetLines(before);
    // The four numbers are, in order, P1Align, FieldCount, Deep and Speed, as the expected lines
    // show.
    zanto::StoreGameSettings(settings, {1, 9, 12, 700});
    QCOMPARE(settings.Lines(), after);
}

// The list finds its entries through an index; the plain search over every line is the rule.
// Seeded runs of writes, removals and whole-list replacements over names that differ only in
// case, hold an equals sign or a break, or stand twice, each followed by every lookup.
void SettingsListTest::findsEntriesAsThePlainSearchDoes()
{
    // Chosen to trip an index whose keys fold differently from the comparison: upper-casing would
    // merge the sharp s name with "STRASSE", which a case-insensitive compare keeps apart. "a=b"
    // can never match, since a line's name ends at its first equals sign, while the empty name
    // matches "=leer".
    const QStringList names{"Deep", "deep", "DEEP", "slName1", "SLNAME1", "slName10", "a=b", "a",
                            "", "Stra\u00DFe", "STRASSE", "\u00C4rger", "\u00E4rger", "x\ny", "x y"};
    auto plainRead = [](const Settings& list, const QString& name) {
        for (const QString& line : list.Lines()) {
            const qsizetype equals = line.indexOf(u'=');
            if (equals >= 0 && QStringView(line).left(equals).compare(name, Qt::CaseInsensitive) == 0)
                return line.mid(equals + 1);
        }
        // A null string compares equal to an empty one, so absent and empty entries need no
        // separate treatment in the check below.
        return QString();
    };
    // Fixed seeds make each run repeatable, and a failure names the seed and step that lead back
    // to it.
    for (quint32 seed = 1; seed <= 20; ++seed) {
        QRandomGenerator random(seed);
        Settings list;
        list.SetLines({"deep=1", "[x]", "Deep=2", "a=b=c", "=leer", "slname1=Anna"});
        for (int step = 0; step < 300; ++step) {
            const QString& name = names[random.bounded(static_cast<int>(names.size()))];
            const int what = random.bounded(10);
            // Of the ten draws, 0 to 4 write, 5 to 8 remove through an empty value, and 9 replaces
            // the list. The replacement drops the first line and appends a DEEP entry, so the
            // remaining lines move up by one and positions remembered from before no longer hold.
            if (what < 5)
                list.WriteString(name, QString::number(step));
            else if (what < 9)
                list.WriteString(name, QString());
            else
                list.SetLines(list.Lines().mid(1) + QStringList{QStringLiteral("DEEP=%1").arg(step)});
            // Asks for all names, not just the one changed: removing a line shifts those after it,
            // and a stale position would show up under another name.
            for (const QString& asked : names) {
                if (list.ReadString(asked) != plainRead(list, asked))
                    QFAIL(qPrintable(QStringLiteral("seed %1, step %2: %3").arg(seed).arg(step).arg(asked)));
            }
        }
    }
}

// Runs on QCoreApplication, so no display is needed. The moc include below is required because the
// Q_OBJECT class is defined in a source file, not a header.
QTEST_GUILESS_MAIN(SettingsListTest)
#include "tst_settings_list.moc"
