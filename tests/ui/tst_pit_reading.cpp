/*
 * Checks the German sentences that describe the pit by comparing them word for word with the
 * expected text. Small boards set up through Board and Fill are read as piece, stack, landing
 * layer and full description. Other tests work on PitMoment snapshots: News compares one before
 * with one after, while Gather collects the changes between neighbouring moments into a NewsSince,
 * which ShortNews then reads together with the first and last moment. Qt Test runs a _data
 * function first and then the test of the same name once per row, so column names and types must
 * match the QFETCH lines.
 */
#include "PitReading.h"

#include <QtTest>

using zanto::GameState;
using zanto::PitMoment;

namespace {

// A 5 x 5 board, 11 layers, the piece's cubes at the cells given, in the layer given.
GameState Board(std::initializer_list<std::pair<int, int>> piece, int32_t layer)
{
    // Layers count from 0 at the top to Deep at the floor, so a Deep of 10 gives 11 layers. The
    // texts number them from 1: index 10 is read as "Schicht 11".
    GameState state;
    state.FieldCount = 5;
    state.Deep = 10;
    state.Running = true;
    state.PieceLayer = layer;
    for (const auto& [x, y] : piece)
        state.PieceOverlay[x][y] = 1;
    return state;
}

void Fill(GameState& state, int32_t layer, int cubes)
{
    // Cubes go in row by row, x first: 7 cubes take A1 to E1, then A2 and B2. The expected cell
    // lists depend on this order. More than 25 cubes would run into a sixth row, outside the
    // board.
    for (int i = 0; i < cubes; ++i)
        state.Pit[layer][i % 5][i / 5] = 1;
}

} // namespace

// Lets a PitMoment be stored in a test table column, which holds its values as QVariant. The macro
// has to stand outside any namespace.
Q_DECLARE_METATYPE(PitMoment)

class PitReadingTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Reads the same piece twice, first high above the floor and then resting on a cube, so both
    // endings of the sentence are covered.
    void thePieceIsReadByCellsLayerAndFall()
    {
        GameState state = Board({{2, 2}, {3, 2}, {3, 3}}, 0);
        // A cell's letter is x and its digit is y + 1, so {2, 2} reads C3 and {3, 3} reads D4.
        // From layer 0 to the floor at 10 there are 10 layers left to fall.
        QCOMPARE(zanto::PieceText(state), QStringLiteral("Klotz C3 D3 D4, Schicht 1 von 11, fällt noch 10"));
        // A cube below one of its cells, four layers down, stops it there.
        state.Pit[5][3][3] = 1;
        // The cube in layer 5 lies under D4 only, so the piece can go no lower than layer 4,
        // although the columns under C3 and D3 are free to the floor.
        QCOMPARE(zanto::FallDistance(state), 4);
        state.PieceLayer = 4;
        QCOMPARE(zanto::PieceText(state), QStringLiteral("Klotz C3 D3 D4, Schicht 5 von 11, liegt auf"));
    }

    void theStackIsReadLayerByLayerFromTheFloor_data()
    {
        QTest::addColumn<int>("bottom");
        QTest::addColumn<int>("above");
        QTest::addColumn<QString>("text");
        // The piece itself hangs in layer 0 during these rows, so "leer" also shows that its cubes
        // are not counted as stack.
        QTest::newRow("empty") << 0 << 0 << "leer";
        QTest::newRow("one layer") << 7 << 0 << "Schicht 11: 7 von 25";
        QTest::newRow("two layers") << 7 << 2 << "Schicht 11: 7 von 25; Schicht 10: 2 von 25";
        // Three open cells are named, four are not.
        QTest::newRow("nearly full") << 22 << 0 << "Schicht 11: 22 von 25, offen C5 D5 E5";
        // 21 cubes leave B5 to E5 open, one cell more than the row above, and the list of open
        // cells disappears.
        QTest::newRow("four open") << 21 << 0 << "Schicht 11: 21 von 25";
    }

    void theStackIsReadLayerByLayerFromTheFloor()
    {
        QFETCH(int, bottom);
        QFETCH(int, above);
        QFETCH(QString, text);
        GameState state = Board({{0, 0}}, 0);
        // Index 10 is the floor and 9 the layer on top of it, read as "Schicht 11" and "Schicht
        // 10".
        Fill(state, 10, bottom);
        Fill(state, 9, above);
        QCOMPARE(zanto::StackText(state), text);
        QCOMPARE(zanto::PitName(state), QStringLiteral("Grube, ") + text);
    }

    void whatHappenedIsToldOnce_data()
    {
        QTest::addColumn<PitMoment>("before");
        QTest::addColumn<PitMoment>("now");
        QTest::addColumn<QStringList>("news");
        // The moments below are built as copies that differ in a few fields, so each row shows
        // which change brings forth which sentence.
        PitMoment idle;
        idle.FieldCount = 5;
        idle.Deep = 10;
        PitMoment falling = idle;
        falling.Running = true;
        falling.Score = 10;
        falling.Level = 2;
        falling.PieceLayer = 6;
        falling.Cells = {{1, 2}, {2, 2}, {2, 3}};
        falling.StackCells = 7;
        // Only the text of the piece differs here, and News must stay silent about it.
        PitMoment moved = falling;
        moved.Piece = QStringLiteral("Klotz B3");
        // Three cubes join the stack, 7 to 10, and the score rises by the same 3. The layer told
        // comes from the moment before, where PieceLayer 6 reads "Schicht 7"; the new piece is
        // already back in layer 0.
        PitMoment landed = falling;
        landed.Score = 13;
        landed.StackCells = 10;
        landed.PieceLayer = 0;
        // A landing that fills a layer: 3 points for the piece and 25 for the layer make a score
        // of 38. StackCells becomes 7 + 3 - 25 = -15, which no real board has; here just the
        // difference between the two moments counts.
        PitMoment cleared = falling;
        cleared.Score = 10 + 3 + 25;
        cleared.StackCells = 7 + 3 - 25;
        cleared.Level = 3;
        PitMoment paused = falling;
        paused.Paused = true;
        PitMoment over = landed;
        over.Running = false;
        // The score falling from 10 to 0 is the only sign of the new game, since both moments are
        // running.
        PitMoment restarted = falling;
        restarted.Score = 0;
        QTest::newRow("new game") << idle << falling << QStringList{"Neues Spiel, 5 mal 5 Felder, 11 Schichten."};
        QTest::newRow("new game over a running one") << falling << restarted
                                                     << QStringList{"Neues Spiel, 5 mal 5 Felder, 11 Schichten."};
        QTest::newRow("a move") << falling << moved << QStringList{};
        QTest::newRow("landing") << falling << landed << QStringList{"Gelandet in Schicht 7."};
        QTest::newRow("full layer, new level")
            << falling << cleared << QStringList{"Gelandet in Schicht 7.", "Schicht 7 voll, 25 Punkte.", "Level 3."};
        QTest::newRow("pause") << falling << paused << QStringList{"Pause."};
        QTest::newRow("resume") << paused << falling << QStringList{"Weiter."};
        QTest::newRow("the end") << falling << over << QStringList{"Gelandet in Schicht 7.", "Spiel aus, 13 Punkte."};
        QTest::newRow("between games") << idle << idle << QStringList{};
    }

    void whatHappenedIsToldOnce()
    {
        QFETCH(PitMoment, before);
        QFETCH(PitMoment, now);
        QFETCH(QStringList, news);
        QCOMPARE(zanto::News(before, now), news);
    }

    // What is told as it happens, in its short form, from the moments before and after.
    void theShortNewsTellTheFewestWords_data()
    {
        QTest::addColumn<QList<PitMoment>>("moments");
        QTest::addColumn<bool>("whole");
        QTest::addColumn<QString>("told");
        PitMoment idle;
        idle.FieldCount = 5;
        idle.Deep = 10;
        PitMoment falling = idle;
        falling.Running = true;
        falling.Score = 10;
        falling.Level = 2;
        falling.PieceLayer = 3;
        falling.Fall = 7;
        falling.StackCells = 7;
        falling.Cells = {{2, 2}, {3, 2}, {3, 3}};
        // Every cell is one column further left, so the shape is unchanged and naming the first
        // cell is enough to place it.
        PitMoment left = falling;
        left.Cells = {{1, 2}, {2, 2}, {2, 3}};
        // The third cell goes from D4 to C4 while the others stay. No shift of the whole piece
        // gives that, so all cells have to be named.
        PitMoment turned = falling;
        turned.Cells = {{2, 2}, {3, 2}, {2, 3}};
        // One layer down and one less to fall, with the same cells: the ordinary course of the
        // clock, which is not told.
        PitMoment lower = falling;
        lower.PieceLayer = 4;
        lower.Fall = 6;
        PitMoment resting = left;
        resting.Fall = 0;
        // The following piece after a landing: it starts in layer 0 with other cells, while score
        // and stack have each grown by 3.
        PitMoment next = falling;
        next.Score = 13;
        next.StackCells = 10;
        next.PieceLayer = 0;
        next.Fall = 10;
        next.Cells = {{2, 2}, {3, 2}};
        PitMoment cleared = next;
        cleared.Score = 10 + 3 + 25;
        cleared.StackCells = 7 + 3 - 25;
        cleared.Level = 3;
        PitMoment paused = falling;
        paused.Paused = true;
        PitMoment over = falling;
        over.Running = false;
        over.Score = 13;
        PitMoment started = next;
        started.Score = 0;
        QTest::newRow("new game") << QList{idle, started} << false << "Neues Spiel, 5 mal 5 Felder, 11 Schichten. C3 D3 noch 10.";
        QTest::newRow("a move: the first cell") << QList{falling, left} << false << "B3 noch 7.";
        QTest::newRow("a move told whole") << QList{falling, left} << true << "B3 C3 C4 noch 7.";
        QTest::newRow("a turn: every cell") << QList{falling, turned} << false << "C3 D3 C4 noch 7.";
        QTest::newRow("on the stack") << QList{falling, resting} << false << "B3 liegt auf.";
        QTest::newRow("a step down tells nothing") << QList{falling, lower} << false << "";
        QTest::newRow("landing: the next piece") << QList{falling, next} << false << "Neu C3 D3 noch 10.";
        // The layer told as full is 4, from PieceLayer 3 of the piece that landed, not from layer
        // 0 where the next piece starts.
        QTest::newRow("landing, full layer, new level") << QList{falling, cleared} << false << "Neu C3 D3 noch 10. Schicht 4 voll. Level 3.";
        // A move and then a landing in one turn of the event loop: the landing says it all.
        QTest::newRow("a move, then a landing") << QList{falling, left, next} << false << "Neu C3 D3 noch 10.";
        QTest::newRow("pause") << QList{falling, paused} << false << "Pause.";
        // First and last moment are equal here, so comparing those two alone would find nothing.
        // Both words must come from what Gather collected in between.
        QTest::newRow("pause and resume at once") << QList{falling, paused, falling} << false << "Pause. Weiter.";
        QTest::newRow("the end") << QList{falling, over} << false << "Spiel aus, 13 Punkte.";
        QTest::newRow("a new game over a running one") << QList{falling, started} << false << "Neues Spiel, 5 mal 5 Felder, 11 Schichten. C3 D3 noch 10.";
    }

    void theShortNewsTellTheFewestWords()
    {
        QFETCH(QList<PitMoment>, moments);
        QFETCH(bool, whole);
        QFETCH(QString, told);
        zanto::NewsSince since;
        // Starts at 1 because each step needs the moment before it; three moments give two calls,
        // in the order in which they happened.
        for (qsizetype i = 1; i < moments.size(); ++i)
            zanto::Gather(since, moments[i - 1], moments[i]);
        QCOMPARE(zanto::ShortNews(since, moments.front(), moments.back(), whole), told);
    }

    // "Where am I": the piece, the layer it would land in by the shorter of its two lists,
    // and the stack's height.
    void whereAmIReadsTheLandingLayer_data()
    {
        QTest::addColumn<int>("floor");
        QTest::addColumn<int>("above");
        QTest::addColumn<QString>("text");
        const QString piece = QStringLiteral("Klotz D5 E5, Schicht 1 von 11, fällt noch 10. ");
        QTest::newRow("empty pit") << 0 << 0 << piece + "Schicht 11: leer. Stapel 0 von 11.";
        QTest::newRow("few taken") << 3 << 0 << piece + "Schicht 11: frei bis auf A1 B1 C1. Stapel 1 von 11.";
        // 13 cubes take rows 1 and 2 and A3 to C3. That leaves 12 open cells, the shorter list, so
        // the text changes from naming the taken cells to naming the open ones.
        QTest::newRow("more taken than open")
            << 13 << 0 << piece + "Schicht 11: voll bis auf D3 E3 A4 B4 C4 D4 E4 A5 B5 C5 D5 E5. Stapel 1 von 11.";
        // Row 5 open on the floor, a layer above it holding row 1: the piece passes it.
        QTest::newRow("nearly full") << 20 << 5 << piece + "Schicht 11: voll bis auf A5 B5 C5 D5 E5. Stapel 2 von 11.";
        // The piece on a cube below one of its cells stops a layer above it.
        QTest::newRow("stopped higher") << 20 << 24 << QStringLiteral("Klotz D5 E5, Schicht 1 von 11, fällt noch 8. ")
                                                       + "Schicht 9: leer. Stapel 2 von 11.";
    }

    void whereAmIReadsTheLandingLayer()
    {
        QFETCH(int, floor);
        QFETCH(int, above);
        QFETCH(QString, text);
        // The piece covers D5 and E5, the last two cells Fill reaches. With 24 cubes above the
        // floor D5 is taken and E5 is not, so one cube is enough to stop the piece in layer 8.
        GameState state = Board({{3, 4}, {4, 4}}, 0);
        Fill(state, 10, floor);
        Fill(state, 9, above);
        QCOMPARE(zanto::WhereText(state), text);
        // The moment must carry the same sentence that WhereText gives for the state directly.
        QCOMPARE(zanto::MomentOf(state, false).Where, text);
    }

    void theDescriptionIsTheNewsThenWhereThingsStand()
    {
        const GameState state = Board({{1, 2}}, 0);
        const PitMoment now = zanto::MomentOf(state, false);
        QCOMPARE(zanto::PitDescription({QStringLiteral("Weiter.")}, now),
                 QStringLiteral("Weiter. Klotz B3, Schicht 1 von 11, fällt noch 10. Schicht 11: leer. Stapel 0 von 11."));
        // Between games, the keys: which of them there are, and that a pause stops only the clock.
        const QString idle = zanto::PitDescription({}, zanto::MomentOf(GameState{}, false));
        // Compares the beginning only, so the help text may go on after these words. On failure
        // the whole text is printed.
        QVERIFY2(idle.startsWith(QStringLiteral("Kein Spiel. Pfeiltasten schieben, Bild auf und Bild ab drehen, Enter lässt fallen, "
                                                "F2 startet ein neues Spiel, F3 hält an; auch in der Pause")),
                 qPrintable(idle));
    }
};

// Runs with a QCoreApplication and no GUI, which is enough because the tests handle states and
// strings but no widgets.
QTEST_GUILESS_MAIN(PitReadingTest)
#include "tst_pit_reading.moc"
