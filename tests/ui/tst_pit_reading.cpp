#include "PitReading.h"

#include <QtTest>

using zanto::GameState;
using zanto::PitMoment;

namespace {

// A 5 x 5 board, 11 layers, the piece's cubes at the cells given, in the layer given.
GameState Board(std::initializer_list<std::pair<int, int>> piece, int32_t layer)
{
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
    for (int i = 0; i < cubes; ++i)
        state.Pit[layer][i % 5][i / 5] = 1;
}

} // namespace

Q_DECLARE_METATYPE(PitMoment)

class PitReadingTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void thePieceIsReadByCellsLayerAndFall()
    {
        GameState state = Board({{2, 2}, {3, 2}, {3, 3}}, 0);
        QCOMPARE(zanto::PieceText(state), QStringLiteral("Klotz C3 D3 D4, Schicht 1 von 11, fällt noch 10"));
        // A cube below one of its cells, four layers down, stops it there.
        state.Pit[5][3][3] = 1;
        QCOMPARE(zanto::FallDistance(state), 4);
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
        QTest::newRow("two layers") << 7 << 2 << "Schicht 11: 7 von 25; Schicht 10: 2 von 25";
        // Three open cells are named, four are not.
        QTest::newRow("nearly full") << 22 << 0 << "Schicht 11: 22 von 25, offen C5 D5 E5";
        QTest::newRow("four open") << 21 << 0 << "Schicht 11: 21 von 25";
    }

    void theStackIsReadLayerByLayerFromTheFloor()
    {
        QFETCH(int, bottom);
        QFETCH(int, above);
        QFETCH(QString, text);
        GameState state = Board({{0, 0}}, 0);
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
        PitMoment idle;
        idle.FieldCount = 5;
        idle.Deep = 10;
        PitMoment falling = idle;
        falling.Running = true;
        falling.Score = 10;
        falling.Level = 2;
        falling.PieceLayer = 6;
        falling.PieceCells = 3;
        falling.StackCells = 7;
        PitMoment moved = falling;
        moved.Piece = QStringLiteral("Klotz B3");
        PitMoment landed = falling;
        landed.Score = 13;
        landed.StackCells = 10;
        landed.PieceLayer = 0;
        PitMoment cleared = falling;
        cleared.Score = 10 + 3 + 25;
        cleared.StackCells = 7 + 3 - 25;
        cleared.Level = 3;
        PitMoment paused = falling;
        paused.Paused = true;
        PitMoment over = landed;
        over.Running = false;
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

    void theDescriptionIsTheNewsThenThePiece()
    {
        const GameState state = Board({{1, 2}}, 0);
        const PitMoment now = zanto::MomentOf(state, false);
        QCOMPARE(zanto::PitDescription({QStringLiteral("Weiter.")}, now),
                 QStringLiteral("Weiter. Klotz B3, Schicht 1 von 11, fällt noch 10"));
        QCOMPARE(zanto::PitDescription({}, zanto::MomentOf(GameState{}, false)), QStringLiteral("Kein Spiel."));
    }
};

QTEST_GUILESS_MAIN(PitReadingTest)
#include "tst_pit_reading.moc"
