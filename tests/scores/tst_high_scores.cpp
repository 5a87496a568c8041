/*
 * Checks the ranking, entry and clearing of high scores against settings lists built in memory.
 * Most cases fill a table with predictable rows, run one call with a scripted prompt in place of
 * the dialog, and compare the list afterwards. The list is read two ways: by key, as a reader of
 * the table sees it, and as raw lines, which also show leftovers and duplicates that a key lookup
 * hides. Expected rows come from the same helpers that fill the table, so changing a helper's
 * numbers shifts the expectations with it, except where a test writes a score or rank out
 * literally.
 */
#include "HighScores.h"
#include "ScriptedPrompt.h"
#include "Settings.h"
#include "SettingsFile.h"
#include "SettingsText.h"

#include <QTest>

using zanto::GameResult;
using zanto::HighScoreRanks;
using zanto::Settings;
using zanto::test::ScriptedPrompt;

namespace {

// The rank is appended without padding, so rank 3 gives "slScore3"; a key such as "slScore03"
// counts as a different one.
QString Key(const char* prefix, int rank) { return QLatin1String(prefix) + QString::number(rank); }

// The four values of a rank as the view would read them.
QStringList Entry(const Settings& settings, int rank)
{
    return {settings.ReadString(Key("slScore", rank)), settings.ReadString(Key("slName", rank)),
            settings.ReadString(Key("slTime", rank)), settings.ReadString(Key("slLevel", rank))};
}

// The steps of 100 leave room between neighbours, so OldScore(3) - 1 = 1799 falls strictly between
// rank 3 (1800) and rank 4 (1700).
int OldScore(int rank) { return 2100 - 100 * rank; } // 2000 at rank 1 down to 100 at rank 20

// The four values come in the same order as in Entry, so the two lists compare directly. Rank 3
// gives "1800", "Name 3", "00:03:00" and "4"; since the values differ from rank to rank, a row
// that lands in the wrong place, or is mixed from two ranks, shows up in a comparison.
QStringList OldEntry(int rank)
{
    return {QString::number(OldScore(rank)), QStringLiteral("Name %1").arg(rank),
            QStringLiteral("00:%1:00").arg(rank, 2, 10, QLatin1Char('0')),
            QString::number(rank + 1)};
}

// A table whose ranks 1 .. count are filled with OldEntry.
Settings TableOf(int count)
{
    Settings settings;
    for (int rank = 1; rank <= count; ++rank) {
        const QStringList entry = OldEntry(rank);
        settings.WriteString(Key("slScore", rank), entry[0]);
        settings.WriteString(Key("slName", rank), entry[1]);
        settings.WriteString(Key("slTime", rank), entry[2]);
        settings.WriteString(Key("slLevel", rank), entry[3]);
    }
    return settings;
}

// Looks at the raw lines because ReadString gives an empty text for a missing key, so it cannot
// tell whether a line is really gone. The comparison is case-sensitive.
int LinesStartingWith(const Settings& settings, const QString& start)
{
    int count = 0;
    for (const QString& line : settings.Lines())
        count += line.startsWith(start) ? 1 : 0;
    return count;
}

} // namespace

// Qt Test runs the private slots in the order of declaration and calls a slot named with _data
// first, to supply the rows for the test of the same name. Each test builds its own settings, so
// none depends on what an earlier one left.
class HighScoresTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void findsRank_data();
    void findsRank();
    void entryMovesLowerRanksDown_data();
    void entryMovesLowerRanksDown();
    void resultBelowAllTwentyChangesNothing();
    void keepStepGetsTheEntryBeforeTheListChanges_data();
    void keepStepGetsTheEntryBeforeTheListChanges();
    void cancelledPromptKeepsPreviousHoldersName();
    void emptyNameLeavesNoNameLine();
    void movingDownCopiesValuesAsTheyAre();
    void nameStoredExactly_data();
    void nameStoredExactly();
    void longNameCutToPromptLimit_data();
    void longNameCutToPromptLimit();
    void lineBreakInNameCannotInjectKey();
    void clearingRemovesOnlyTableKeys();
};

// The rank expected is the first whose score is not above the new one, so a tie goes in front of
// the older entry. When all twenty scores are higher the answer is 21, one past the table, which
// stands for no place.
void HighScoresTest::findsRank_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("score");
    QTest::addColumn<int>("rank");

    const QStringList five = TableOf(5).Lines();
    const QStringList twenty = TableOf(20).Lines();
    QTest::newRow("empty table, zero") << QStringList{} << 0 << 1;
    QTest::newRow("empty table, high") << QStringList{} << 5000 << 1;
    QTest::newRow("below five entries") << five << 50 << 6;
    QTest::newRow("equal to rank 3 stands above it") << five << OldScore(3) << 3;
    QTest::newRow("between 3 and 4") << five << OldScore(3) - 1 << 4;
    QTest::newRow("below all twenty") << twenty << OldScore(20) - 1 << 21;
    QTest::newRow("equal to rank 20") << twenty << OldScore(20) << 20;
    QTest::newRow("above all twenty") << twenty << 99999 << 1;
    // Score 0 is below 100 at rank 1 but ties with "abc", read as 0, at rank 2. The search
    // therefore stops there and never reaches the 50 at rank 3.
    QTest::newRow("non-numeric score counts 0")
        << QStringList{"slScore1=100", "slScore2=abc", "slScore3=50"} << 0 << 2;
    QTest::newRow("gap in the table counts 0")
        << QStringList{"slScore1=100", "slScore3=50"} << 10 << 2;
    QTest::newRow("key in other letter case") << QStringList{"SLSCORE1=100"} << 50 << 2;
    // Every empty rank counts 0, so only the table's end stops a negative score.
    QTest::newRow("negative score on empty table") << QStringList{} << -1 << 21;
}

void HighScoresTest::findsRank()
{
    QFETCH(QStringList, lines);
    QFETCH(int, score);
    QFETCH(int, rank);

    Settings settings;
    settings.SetLines(lines);
    QCOMPARE(zanto::FindHighScoreRank(settings, score), rank);
}

void HighScoresTest::entryMovesLowerRanksDown_data()
{
    QTest::addColumn<int>("filled");
    QTest::addColumn<int>("score");
    QTest::addColumn<int>("rank");

    QTest::newRow("empty table") << 0 << 0 << 1;
    QTest::newRow("below five entries") << 5 << 50 << 6;
    QTest::newRow("above five entries") << 5 << OldScore(1) << 1;
    QTest::newRow("equal to rank 3 of twenty") << 20 << OldScore(3) << 3;
    // 150 lies between 200 at rank 19 and 100 at rank 20, so only the last row is replaced and
    // nothing moves down.
    QTest::newRow("between 19 and 20") << 20 << OldScore(20) + 50 << 20;
    QTest::newRow("equal to rank 20") << 20 << OldScore(20) << 20;
    QTest::newRow("above all twenty") << 20 << 99999 << 1;
}

void HighScoresTest::entryMovesLowerRanksDown()
{
    QFETCH(int, filled);
    QFETCH(int, score);
    QFETCH(int, rank);

    Settings settings = TableOf(filled);
    ScriptedPrompt prompt{QStringLiteral("Neu")};
    // -1 is no valid rank, so the comparison after the call proves that the call set it.
    int32_t newRank = -1;
    const GameResult result{score, 7, QStringLiteral("01:02:03")};

    QVERIFY(zanto::EnterHighScore(settings, result, prompt, newRank));
    QCOMPARE(newRank, rank);
    // The prompt must be asked exactly once, pre-filled with the name that held the rank before,
    // or with an empty text where the rank was still free.
    QCOMPARE(prompt.Prefills(), QStringList{rank <= filled ? OldEntry(rank)[1] : QString()});

    const QStringList empty{"", "", "", ""};
    // Ranks above the new one stay, and those below hold what stood one rank higher. With 20
    // filled and the entry at rank 3, rank 4 expects OldEntry(3) and rank 20 expects OldEntry(19),
    // while OldEntry(20) appears nowhere.
    for (int k = 1; k <= HighScoreRanks; ++k) {
        QStringList expected;
        if (k < rank)
            expected = OldEntry(k);
        else if (k == rank)
            expected = QStringList{QString::number(score), "Neu", "01:02:03", "7"};
        else
            expected = k - 1 <= filled ? OldEntry(k - 1) : empty;
        QCOMPARE(Entry(settings, k), expected);
    }
    // Four lines per filled rank and nothing else: the old rank 20 is gone, not pushed to 21.
    QCOMPARE(settings.Lines().size(), 4 * std::min(filled + 1, HighScoreRanks));
}

void HighScoresTest::resultBelowAllTwentyChangesNothing()
{
    Settings settings = TableOf(20);
    const QStringList before = settings.Lines();
    ScriptedPrompt prompt;
    // An arbitrary value that must survive: a result that misses the table leaves the caller's
    // rank as it was and does not ask for a name.
    int32_t newRank = 7;

    QVERIFY(!zanto::EnterHighScore(settings, {OldScore(20) - 1, 3, "00:10:00"}, prompt, newRank));
    QVERIFY(prompt.Prefills().isEmpty());
    QCOMPARE(newRank, 7);
    QCOMPARE(settings.Lines(), before);
}

void HighScoresTest::keepStepGetsTheEntryBeforeTheListChanges_data()
{
    QTest::addColumn<int>("filled");
    QTest::addColumn<int>("score");
    QTest::addColumn<bool>("betterWhileOpen"); // another copy's better result arrives meanwhile
    QTest::addColumn<int>("rank");             // 0: no entry, and nothing kept

    QTest::newRow("empty table") << 0 << 5 << false << 1;
    QTest::newRow("rank 3 of five") << 5 << OldScore(3) << false << 3;
    QTest::newRow("below all twenty") << 20 << OldScore(20) - 1 << false << 0;
    // The better result pushes 2000 and 1900 to ranks 2 and 3, so the 1800 entered here ties with
    // the old 1800 now at rank 4. The rank must be searched again after the prompt closes.
    QTest::newRow("moved down by a result while the prompt was open") << 5 << OldScore(3) << true << 4;
    // 101 would take rank 20 from 100 when the prompt opens. Afterwards rank 20 holds the former
    // rank 19 with 200, so the result no longer has a place.
    QTest::newRow("pushed out while the prompt was open") << 20 << OldScore(20) + 1 << true << 0;
}

// The store writes the entry's record in the keep step: it must get the entry exactly as the
// table will hold it, once, before the list shows it, and never for an entry not made.
void HighScoresTest::keepStepGetsTheEntryBeforeTheListChanges()
{
    QFETCH(int, filled);
    QFETCH(int, score);
    QFETCH(bool, betterWhileOpen);
    QFETCH(int, rank);

    Settings settings = TableOf(filled);
    QStringList beforeEntry = settings.Lines();
    ScriptedPrompt prompt(QStringLiteral("Neu"), [&] {
        if (betterWhileOpen)
            zanto::PutEntry(settings, 1, {QStringLiteral("99999"), QStringLiteral("Besser"), QStringLiteral("00:00:01"),
                                          QStringLiteral("9")});
        // Taken again after the other result went in, so later comparisons see only what the entry
        // itself changes. If the prompt is never asked, the copy made at the start still applies.
        beforeEntry = settings.Lines();
    });
    std::vector<zanto::TableEntry> kept;
    QStringList linesWhenKept;
    int32_t newRank = -1;
    const bool entered = zanto::EnterHighScore(settings, {score, 6, QStringLiteral("00:06:00")}, prompt, newRank,
                                               [&](const zanto::TableEntry& entry) {
                                                   kept.push_back(entry);
                                                   // Copying the lines inside the step is what proves
                                                   // the order: they must still equal the list from
                                                   // before the entry.
                                                   linesWhenKept = settings.Lines();
                                               });
    QCOMPARE(entered, rank > 0);
    if (rank == 0) {
        QVERIFY(kept.empty());
        QCOMPARE(settings.Lines(), beforeEntry);
        QCOMPARE(newRank, -1);
        return;
    }
    const zanto::TableEntry expected{QString::number(score), QStringLiteral("Neu"), QStringLiteral("00:06:00"),
                                     QStringLiteral("6")};
    QCOMPARE(kept.size(), std::size_t(1));
    QCOMPARE(kept[0], expected);
    QCOMPARE(linesWhenKept, beforeEntry);
    QCOMPARE(newRank, rank);
    // ReadTable counts from 0, so rank 1 is at index 0.
    QCOMPARE(zanto::ReadTable(settings)[static_cast<std::size_t>(rank - 1)], expected);
}

// The cancelled prompt gives back its pre-filled text, here "Name 4". The new entry takes over
// that name with its own time and level, and the old row, moved to rank 5, keeps the name too.
void HighScoresTest::cancelledPromptKeepsPreviousHoldersName()
{
    Settings settings = TableOf(5);
    ScriptedPrompt prompt; // cancels
    int32_t newRank = -1;

    QVERIFY(zanto::EnterHighScore(settings, {OldScore(4), 9, "00:30:00"}, prompt, newRank));
    QCOMPARE(newRank, 4);
    QCOMPARE(Entry(settings, 4),
             (QStringList{QString::number(OldScore(4)), "Name 4", "00:30:00", "9"}));
    QCOMPARE(Entry(settings, 5), OldEntry(4));
    QCOMPARE(Entry(settings, 6), OldEntry(5));
}

void HighScoresTest::emptyNameLeavesNoNameLine()
{
    Settings settings = TableOf(5);
    ScriptedPrompt prompt{QString()}; // confirms an empty field
    int32_t newRank = -1;

    QVERIFY(zanto::EnterHighScore(settings, {OldScore(3), 4, "00:05:00"}, prompt, newRank));
    QCOMPARE(LinesStartingWith(settings, "slName3="), 0);
    QCOMPARE(Entry(settings, 3), (QStringList{QString::number(OldScore(3)), "", "00:05:00", "4"}));
    QCOMPARE(Entry(settings, 4), OldEntry(3));
    // Six ranks would take 24 lines; the entry without a name has only three, which leaves 23.
    QCOMPARE(settings.Lines().size(), 4 * 6 - 1);
}

void HighScoresTest::movingDownCopiesValuesAsTheyAre()
{
    // Rank 2 has a non-numeric score and no time; rank 3 has a time that must not survive
    // the rank-2 values moving onto it.
    Settings settings;
    settings.SetLines({"slScore1=100", "slName1=A", "slScore2=abc", "slName2=B",
                       "slScore3=50", "slName3=C", "slTime3=00:01:00"});
    ScriptedPrompt prompt{QStringLiteral("D")};
    int32_t newRank = -1;

    // 10 is below 100 but above "abc", which counts as 0, so the entry takes rank 2. The text
    // "abc" must still move down unchanged instead of turning into "0".
    QVERIFY(zanto::EnterHighScore(settings, {10, 2, "00:00:30"}, prompt, newRank));
    QCOMPARE(newRank, 2);
    QCOMPARE(Entry(settings, 2), (QStringList{"10", "D", "00:00:30", "2"}));
    QCOMPARE(Entry(settings, 3), (QStringList{"abc", "B", "", ""}));
    // An empty value from Entry would also fit a line "slTime3=" left behind, so the line itself
    // is checked to be gone.
    QCOMPARE(LinesStartingWith(settings, "slTime3="), 0);
    QCOMPARE(Entry(settings, 4), (QStringList{"50", "C", "00:01:00", ""}));
}

// The names contain what a key=value line could easily lose: further equals signs, outer blanks
// and characters outside ASCII. 255 characters is the longest name stored without a cut.
void HighScoresTest::nameStoredExactly_data()
{
    QTest::addColumn<QString>("name");

    QTest::newRow("equals sign") << "a=b";
    QTest::newRow("only an equals sign") << "=";
    QTest::newRow("outer blanks") << "  Anna  ";
    QTest::newRow("only blanks") << "   ";
    QTest::newRow("umlauts and euro") << QStringLiteral("J\u00FCrgen \u20AC");
    QTest::newRow("255 characters") << QString(255, u'n');
}

void HighScoresTest::nameStoredExactly()
{
    QFETCH(QString, name);

    Settings settings = TableOf(2);
    ScriptedPrompt prompt{name};
    int32_t newRank = -1;
    QVERIFY(zanto::EnterHighScore(settings, {OldScore(1) + 1, 2, "00:00:10"}, prompt, newRank));
    QCOMPARE(settings.ReadString("slName1"), name);
    QCOMPARE(settings.ReadString("slName2"), OldEntry(1)[1]);
}

void HighScoresTest::longNameCutToPromptLimit_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("stored");

    QTest::newRow("300 letters") << QString(300, u'x') << QString(255, u'x');
    // The emoji takes two UTF-16 units, positions 255 and 256. A plain cut at 255 would keep half
    // of the pair, so the whole character has to go and 254 letters remain.
    QTest::newRow("character across the limit")
        << QString(254, u'x') + QStringLiteral("\U0001F600yy") << QString(254, u'x');
}

void HighScoresTest::longNameCutToPromptLimit()
{
    QFETCH(QString, name);
    QFETCH(QString, stored);

    Settings settings;
    ScriptedPrompt prompt{name};
    int32_t newRank = -1;
    QVERIFY(zanto::EnterHighScore(settings, {5, 2, "00:00:10"}, prompt, newRank));
    QCOMPARE(settings.ReadString("slName1"), stored);
}

void HighScoresTest::lineBreakInNameCannotInjectKey()
{
    Settings settings;
    settings.SetLines({"FieldCount=5"});
    ScriptedPrompt prompt{QStringLiteral("Eve\r\nFieldCount=19\nDeep=3")};
    int32_t newRank = -1;
    QVERIFY(zanto::EnterHighScore(settings, {5, 2, "00:00:10"}, prompt, newRank));

    // What the file would hold, read back as the next run reads it.
    QByteArray bytes;
    // The lines are encoded and joined with line ends as file bytes, because a break hidden inside
    // a name only becomes a line of its own when the text is split again.
    for (const QString& line : settings.Lines())
        bytes += zanto::EncodeWindows1252(line) + "\r\n";
    Settings nextRun;
    nextRun.SetLines(zanto::SplitSettingsLines(zanto::DecodeWindows1252(bytes)));

    QCOMPARE(nextRun.Lines(), settings.Lines());
    // One line for FieldCount and four for the entry; a break that survived in the name would add
    // more.
    QCOMPARE(nextRun.Lines().size(), 5);
    QCOMPARE(nextRun.ReadString("Deep"), QString());
    QCOMPARE(nextRun.ReadInteger("FieldCount", 5), 5);
    // Each break character turns into one blank, so "\r\n" leaves two and the single "\n" leaves
    // one.
    QCOMPARE(nextRun.ReadString("slName1"), QStringLiteral("Eve  FieldCount=19 Deep=3"));
}

void HighScoresTest::clearingRemovesOnlyTableKeys()
{
    // Near misses of the table's keys: a rank past 20, a leading zero, a letter or nothing in
    // place of the number, and a longer word before it. They must stay, in their order.
    const QStringList keep{"; Kommentar", "FieldCount=9", "slScore21=5", "slScore01=7",
                           "slScoreX=1",  "slName=Ohne", "slNames1=x",  "Deep=12",
                           "P1Align=1"};
    Settings settings = TableOf(20);
    QStringList lines = settings.Lines();
    // Interleave the other lines with the table, and give rank 3 a second name line that
    // would otherwise show up as soon as the first is gone.
    for (qsizetype i = 0; i < keep.size(); ++i)
        lines.insert(i * 9, keep[i]);
    // Both the second line for the key and its other letter case must not save it from being
    // removed.
    lines.append("SLNAME3=Doppelt");
    settings.SetLines(lines);
    int32_t newRank = 4;

    zanto::ClearHighScores(settings, newRank);
    QCOMPARE(settings.Lines(), keep);
    // Clearing also resets the rank of the latest entry, since the row it pointed to no longer
    // exists.
    QCOMPARE(newRank, -1);
}

// The tests need no window, so the program runs without a GUI application object. The class is
// declared in this source file, which is why the moc output is included after it.
QTEST_GUILESS_MAIN(HighScoresTest)
#include "tst_high_scores.moc"
