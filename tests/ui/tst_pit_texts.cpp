/*
 * Checks the German texts for the pit, both those read from a board and those told about events.
 * Boards set up by hand are read as piece, stack, landing layer and description, and the result
 * must match word for word. For the news, a table lists events that are replayed in order into a
 * NewsSince through the Add functions; ShortNews then joins them with the piece's position when
 * last told and now, while the long form is read from the collector's Long list. Each _data
 * function supplies the rows for the test that shares its name.
 */
#include "PitTexts.h"

#include <QtTest>

using zanto::GameState;
using zanto::PitMoment;

namespace {

// A 5 x 5 board, 11 layers, the piece's cubes at the cells given, in the layer given.
GameState Board(std::initializer_list<std::pair<int, int>> piece, int32_t layer)
{
    // Fields not set here keep the defaults of GameState. The floor is layer Deep, index 10, and
    // the top is 0, which makes 11 layers; the texts add 1 to the index.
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
    // i % 5 is the column and i / 5 the row, so 22 cubes fill four rows and A5 and B5, leaving C5,
    // D5 and E5 open. The count must stay within the 25 cells of a layer.
    for (int i = 0; i < cubes; ++i)
        state.Pit[layer][i % 5][i / 5] = 1;
}

} // namespace

// What the rules tell, for the table below.
struct Happened {
    // Has no default, so an entry must name its kind; the two numbers may be left out where the
    // kind does not use them.
    enum { Start, Land, Level, Pause, Resume, End } Kind;
    // Depends on Kind: the layer counted from 0 for Land, the new level for Level, the final score
    // for End. The other kinds ignore it.
    int32_t Value = 0;
    // Used by Land only: the points for a full layer, or 0 when the landing filled none.
    int32_t Points = 0;
};

// Both types appear in table columns, Happened inside a QList, and Qt has to know them as
// metatypes to store them there.
Q_DECLARE_METATYPE(PitMoment)
Q_DECLARE_METATYPE(Happened)

class PitTextsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void thePieceIsReadByCellsLayerAndFall()
    {
        GameState state = Board({{2, 2}, {3, 2}, {3, 3}}, 0);
        // The distance is counted from the piece's layer to the floor: 10 - 0 = 10. Cells are
        // named column letter first, so {3, 2} reads D3.
        QCOMPARE(zanto::PieceText(state), QStringLiteral("Klotz C3 D3 D4, Schicht 1 von 11, fällt noch 10"));
        // A cube below one of its cells, four layers down, stops it there.
        state.Pit[5][3][3] = 1;
        QCOMPARE(zanto::FallDistance(state), 4);
        // Moves the piece down by exactly the distance just checked. Nothing is left to fall, and
        // the wording changes to "liegt auf".
        state.PieceLayer = 4;
        QCOMPARE(zanto::PieceText(state), QStringLiteral("Klotz C3 D3 D4, Schicht 5 von 11, liegt auf"));
    }

    void theStackIsReadLayerByLayerFromTheFloor_data()
    {
        QTest::addColumn<int>("bottom");
        QTest::addColumn<int>("above");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << 0 << 0 << "leer";
        QTest::newRow("one layer") << 7 << 0 << "Schicht 11: 7 von 25";
        // The floor comes first and the layer above it second, the reverse of their index order.
        // Empty layers are not mentioned.
        QTest::newRow("two layers") << 7 << 2 << "Schicht 11: 7 von 25; Schicht 10: 2 von 25";
        // Three open cells are named, four are not.
        QTest::newRow("nearly full") << 22 << 0 << "Schicht 11: 22 von 25, offen C5 D5 E5";
        // With 21 cubes four cells are open, and only the count is told.
        QTest::newRow("four open") << 21 << 0 << "Schicht 11: 21 von 25";
    }

    void theStackIsReadLayerByLayerFromTheFloor()
    {
        QFETCH(int, bottom);
        QFETCH(int, above);
        QFETCH(QString, text);
        // A piece is present at A1 in the top layer, yet none of the expected texts counts it.
        GameState state = Board({{0, 0}}, 0);
        Fill(state, 10, bottom);
        Fill(state, 9, above);
        QCOMPARE(zanto::StackText(state), text);
        QCOMPARE(zanto::PitName(state), QStringLiteral("Grube, ") + text);
    }

    // What the rules told, in its short form as told at once, and its long form for the
    // description; the position from where the piece was when last told and where it is now.
    void theNewsTellTheFewestWordsFirst_data()
    {
        QTest::addColumn<QList<Happened>>("happened");
        QTest::addColumn<PitMoment>("told");
        QTest::addColumn<PitMoment>("now");
        QTest::addColumn<bool>("whole");
        QTest::addColumn<QString>("shortForm");
        QTest::addColumn<QString>("longForm");
        PitMoment idle;
        idle.FieldCount = 5;
        idle.Deep = 10;
        // The position last told in most rows. What the piece does afterwards is shown by copies
        // with other Cells or another Fall.
        PitMoment falling = idle;
        falling.Running = true;
        falling.Fall = 7;
        falling.Cells = {{2, 2}, {3, 2}, {3, 3}};
        PitMoment left = falling;
        left.Cells = {{1, 2}, {2, 2}, {2, 3}};
        PitMoment turned = falling;
        turned.Cells = {{2, 2}, {3, 2}, {2, 3}};
        PitMoment lower = falling;
        lower.Fall = 6;
        // Moved to the left and with nothing left to fall, so the first cell is followed by "liegt
        // auf" instead of a distance.
        PitMoment resting = left;
        resting.Fall = 0;
        PitMoment next = falling;
        next.Fall = 10;
        next.Cells = {{2, 2}, {3, 2}};
        PitMoment over = falling;
        over.Running = false;
        const Happened start{Happened::Start};
        // Landed in layer index 3, which is read as "Schicht 4", with no layer filled.
        const Happened landing{Happened::Land, 3, 0};
        // The same landing with 25 points for a full layer. The long form then has a second
        // sentence naming the layer and the points, the short form just "Voll."
        const Happened filling{Happened::Land, 3, 25};
        QTest::newRow("new game") << QList{start} << idle << next << false
                                  << "Neues Spiel, 5 mal 5 Felder, 11 Schichten. C3 D3 noch 10."
                                  << "Neues Spiel, 5 mal 5 Felder, 11 Schichten.";
        // No event happened, so the short form comes from comparing the two positions alone and
        // the long form stays empty.
        QTest::newRow("a move: the first cell") << QList<Happened>{} << falling << left << false << "B3 noch 7." << "";
        QTest::newRow("a move told whole") << QList<Happened>{} << falling << left << true << "B3 C3 C4 noch 7." << "";
        QTest::newRow("a turn: every cell") << QList<Happened>{} << falling << turned << false << "C3 D3 C4 noch 7." << "";
        QTest::newRow("on the stack") << QList<Happened>{} << falling << resting << false << "B3 liegt auf." << "";
        QTest::newRow("a step down tells nothing") << QList<Happened>{} << falling << lower << false << "" << "";
        // The short form leaves out where the old piece landed and goes straight to the new one;
        // the long form keeps the landing.
        QTest::newRow("landing: the next piece") << QList{landing} << falling << next << false << "Neu C3 D3 noch 10."
                                                 << "Gelandet in Schicht 4.";
        QTest::newRow("landing, full layer, new level")
            << QList{filling, Happened{Happened::Level, 3}} << falling << next << false
            << "Neu C3 D3 noch 10. Voll. Level 3." << "Gelandet in Schicht 4. Schicht 4 voll, 25 Punkte. Level 3.";
        // The position is the same before and after, so only the two events are told, in the order
        // they were added.
        QTest::newRow("pause and resume at once") << QList{Happened{Happened::Pause}, Happened{Happened::Resume}} << falling
                                                  << falling << false << "Pause. Weiter." << "Pause. Weiter.";
        // The short form drops the landing in favour of the end and its score, and names no cells
        // because no game is running.
        QTest::newRow("the end") << QList{landing, Happened{Happened::End, 13}} << falling << over << false
                                 << "Spiel aus, 13 Punkte." << "Gelandet in Schicht 4. Spiel aus, 13 Punkte.";
        // What the last game left untold goes with it.
        QTest::newRow("a new game over a running one")
            << QList{landing, start} << falling << next << false
            << "Neues Spiel, 5 mal 5 Felder, 11 Schichten. C3 D3 noch 10." << "Neues Spiel, 5 mal 5 Felder, 11 Schichten.";
    }

    void theNewsTellTheFewestWordsFirst()
    {
        QFETCH(QList<Happened>, happened);
        QFETCH(PitMoment, told);
        QFETCH(PitMoment, now);
        QFETCH(bool, whole);
        QFETCH(QString, shortForm);
        QFETCH(QString, longForm);
        // A fresh collector for each row, so nothing is carried over from the row before.
        zanto::NewsSince since;
        for (const Happened& event : happened) {
            switch (event.Kind) {
            // The board's size comes from the moment now, not from the event: FieldCount 5 gives
            // "5 mal 5 Felder" and Deep 10 gives "11 Schichten".
            case Happened::Start: zanto::AddStart(since, now.FieldCount, now.Deep); break;
            case Happened::Land: zanto::AddLanding(since, event.Value, event.Points); break;
            case Happened::Level: zanto::AddLevel(since, event.Value); break;
            // Pause and resume share one function; the flag tells which of them it is.
            case Happened::Pause: zanto::AddPause(since, true); break;
            case Happened::Resume: zanto::AddPause(since, false); break;
            case Happened::End: zanto::AddEnd(since, event.Value); break;
            }
        }
        QCOMPARE(zanto::ShortNews(since, told, now, whole), shortForm);
        // Read after ShortNews has run, so this also holds ShortNews to leaving the long sentences
        // in place.
        QCOMPARE(since.Long.join(QLatin1Char(' ')), longForm);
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
        // 3 cells are taken and 22 open, so the taken ones are the shorter list and are named
        // after "frei bis auf".
        QTest::newRow("few taken") << 3 << 0 << piece + "Schicht 11: frei bis auf A1 B1 C1. Stapel 1 von 11.";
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
        // D5 and E5 are the last cells that Fill takes. The row with 24 cubes reaches D5 but not
        // E5, so the piece stops in index 8 with 8 layers to fall, and the layer read is the empty
        // "Schicht 9".
        GameState state = Board({{3, 4}, {4, 4}}, 0);
        Fill(state, 10, floor);
        Fill(state, 9, above);
        QCOMPARE(zanto::WhereText(state), text);
        QCOMPARE(zanto::MomentOf(state).Where, text);
    }

    void theDescriptionIsTheNewsThenWhereThingsStand()
    {
        const GameState state = Board({{1, 2}}, 0);
        // The news stands in front and the reading of the board follows, separated by a space.
        QCOMPARE(zanto::PitDescription({QStringLiteral("Weiter.")}, state),
                 QStringLiteral("Weiter. Klotz B3, Schicht 1 von 11, fällt noch 10. Schicht 11: leer. Stapel 0 von 11."));
        // Between games, the keys: which of them there are, and that a pause stops only the clock.
        const QString idle = zanto::PitDescription({}, GameState{});
        // Only the opening words are fixed; what follows them is free to change.
        QVERIFY2(idle.startsWith(QStringLiteral("Kein Spiel. Pfeiltasten schieben, Bild auf und Bild ab drehen, Enter lässt fallen, "
                                                "F2 startet ein neues Spiel, F3 hält an; auch in der Pause")),
                 qPrintable(idle));
    }
};

// No GUI application is started, since nothing here draws or opens a window.
QTEST_GUILESS_MAIN(PitTextsTest)
#include "tst_pit_texts.moc"
