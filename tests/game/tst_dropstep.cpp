/*
 * Tests one step of the falling piece, the hard drop built on such steps, and what landing does to
 * score, layers, level, timer and host. A Rig joins the state, the rules, a recording host, a
 * settable clock and scripted random draws. Tests start a game, place a piece, settle cubes around
 * it and then run the rules. Draws for the next piece must be queued before a step that lands
 * while the game goes on. DropStep returns true when the piece sank and false when it came to
 * rest.
 */
#include "CallLogText.h"
#include "GameFakes.h"
#include "Invariants.h"

#include <QtTest>

using namespace zanto;
using namespace zanto::test;

namespace {

// "all but 1,1 2,1" fills every board cell of the layer except those; otherwise the listed cells.
void SettleCells(GameState& state, int layer, const QString& cells)
{
    // The list after the prefix names the holes; without the prefix the same notation names the
    // cubes.
    const QString allBut = QStringLiteral("all but");
    if (cells.startsWith(allBut))
        FillLayerExcept(state, layer, cells.mid(allBut.size()).toStdString());
    else
        for (const auto& [x, y] : ParseCells(cells.toStdString()))
            state.Pit[layer][x][y] = 1;
}

// Cubes in the layer directly below every cube of the placed piece, so that it lands.
void BlockBelow(GameState& state)
{
    // At the bottom the floor already stops the piece, and with Deep 20 the layer below would lie
    // outside the grid.
    if (state.PieceLayer >= state.Deep)
        return;
    // Reads the overlay, so the piece has to be placed first.
    for (int x = 0; x < state.FieldCount; ++x)
        for (int y = 0; y < state.FieldCount; ++y)
            if (state.PieceOverlay[x][y] == 1)
                state.Pit[state.PieceLayer + 1][x][y] = 1;
}

// Builds a complete expected layer, so comparing with == also catches stray cubes anywhere else in
// it.
CellLayer LayerWith(const std::string& cells)
{
    CellLayer layer;
    for (const auto& [x, y] : ParseCells(cells))
        layer[x][y] = 1;
    return layer;
}

} // namespace

class DropStepTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pieceSinksWhenTheLayerBelowIsFree_data();
    void pieceSinksWhenTheLayerBelowIsFree();
    void pieceLandsOnCubesOrTheBottom_data();
    void pieceLandsOnCubesOrTheBottom();
    void landingScores_data();
    void landingScores();
    void fullLayerMovesTheLayersAboveDown();
    void landingEffectsInOrder();
    void raisedLevelShapesTheFollowingPiece();
    void restingInTheTopLayerEndsTheGame();
    void tickAfterTheEndDoesNothing();
    void hardDropRedrawsEveryLayer_data();
    void hardDropRedrawsEveryLayer();
    void hardDropWhilePausedLeavesTheTimerOff();
    void hardDropThatEndsTheGameEntersTheScoreOnce();
    void hardDropWithoutAGameDoesNothing();
    void scoreOverflowIsAnError_data();
    void scoreOverflowIsAnError();
};

void DropStepTest::pieceSinksWhenTheLayerBelowIsFree_data()
{
    QTest::addColumn<int>("deep");
    QTest::addColumn<int>("layer");
    QTest::addColumn<QString>("below"); // cubes in the layer under the piece
    QTest::addColumn<QString>("own");   // cubes in the piece's own layer

    // The piece is "0,0 1,0 1,1" at (1, 1) on 5 x 5: board cells (1,1), (2,1), (2,2).
    QTest::newRow("empty pit") << 10 << 0 << "" << "";
    // Two of these cubes share cells with the piece; what counts for sinking is the layer below.
    QTest::newRow("cubes of its own layer do not hold it") << 10 << 4 << "" << "1,1 2,2 3,3";
    // Board cell (1,2) is box cell (0,1), which this piece leaves empty, so the box as such must
    // not collide.
    QTest::newRow("cube under an empty cell of the box") << 10 << 4 << "1,2" << "";
    QTest::newRow("cubes beside the piece") << 10 << 4 << "0,0 3,1 4,4 2,3" << "";
    // Layer 10 of a pit with Deep 10 is the bottom and can still be entered.
    QTest::newRow("into the bottom layer") << 10 << 9 << "1,2 3,2" << "";
    QTest::newRow("into the bottom of the shallowest pit") << 3 << 2 << "" << "";
}

void DropStepTest::pieceSinksWhenTheLayerBelowIsFree()
{
    QFETCH(int, deep);
    QFETCH(int, layer);
    QFETCH(QString, below);
    QFETCH(QString, own);

    Rig rig;
    rig.StartPlaying(5, deep);
    rig.PlacePiece("0,0 1,0 1,1", 1, 1, layer);
    SettleCells(rig.state, layer + 1, below);
    SettleCells(rig.state, layer, own);
    // A nonzero score shows both added points and an accidental reset.
    rig.state.Score = 40;
    // Copies from before the step: sinking may change PieceLayer but neither the pit nor the
    // overlay, which holds no layer number.
    const PitGrid pit = rig.state.Pit;
    const CellLayer overlay = rig.state.PieceOverlay;

    QVERIFY(rig.rules.DropStep());

    QCOMPARE(rig.state.PieceLayer, layer + 1);
    QCOMPARE(rig.state.Score, 40);
    QVERIFY(rig.state.Pit == pit);
    QVERIFY(rig.state.PieceOverlay == overlay);
    // The settled cubes haven't changed, so the mark on them stays valid; a landing clears it.
    QVERIFY(rig.state.StackValid);
    // The whole log is compared, so a label or timer call during plain sinking would fail here.
    QCOMPARE(LogOf(rig.log), QStringList{"RedrawPit"});
    // No random range was asked for, which means no new piece was made.
    QVERIFY(rig.scripted.ranges.empty());
}

void DropStepTest::pieceLandsOnCubesOrTheBottom_data()
{
    QTest::addColumn<int>("deep");
    QTest::addColumn<int>("layer");
    QTest::addColumn<QString>("below");

    // Blocking the first cube in this row and the last in the next shows that the search stops at
    // neither end of the piece.
    QTest::newRow("cube under the first cube") << 10 << 4 << "1,1";
    QTest::newRow("cube under the last cube") << 10 << 4 << "2,2";
    QTest::newRow("in the bottom layer") << 10 << 10 << "";
    // There is no grid layer 21, so the bottom has to be recognized before the layer below is
    // read.
    QTest::newRow("bottom of the deepest pit") << 20 << 20 << "";
    QTest::newRow("bottom of the shallowest pit") << 3 << 3 << "";
}

void DropStepTest::pieceLandsOnCubesOrTheBottom()
{
    QFETCH(int, deep);
    QFETCH(int, layer);
    QFETCH(QString, below);

    Rig rig;
    rig.StartPlaying(5, deep);
    rig.PlacePiece("0,0 1,0 1,1", 1, 1, layer);
    // In the bottom rows layer + 1 lies below the pit, and for depth 20 outside the grid.
    if (layer < deep)
        SettleCells(rig.state, layer + 1, below);
    // These three draws produce the single cube that is expected as the next piece below.
    rig.scripted.Queue({1, 1, 1});

    QVERIFY(!rig.rules.DropStep());

    QVERIFY(rig.state.Pit[layer] == LayerWith("1,1 2,1 2,2"));
    // The merge changed the settled cubes, so anything drawn from them earlier is out of date.
    QVERIFY(!rig.state.StackValid);
    QCOMPARE(rig.state.Score, 3);
    QCOMPARE(rig.state.PieceLayer, 0);
    QCOMPARE(CellText(rig.state.Piece), std::string("0,0"));
    QVERIFY(rig.state.Running);
    // Run after the next piece has appeared, so it also checks that piece's shape, overlay and
    // position.
    const std::string broken = CheckInvariants(rig.state, rig.host, true);
    QVERIFY2(broken.empty(), broken.c_str());
}

void DropStepTest::landingScores_data()
{
    QTest::addColumn<int>("fieldCount");
    QTest::addColumn<int>("deep");
    QTest::addColumn<int>("layer");
    QTest::addColumn<QString>("cells");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<QString>("settled"); // the landing layer before the landing
    QTest::addColumn<int>("points");
    QTest::addColumn<bool>("removed");

    // One point per cube of the piece plus the board area for the full layer: 2 + 25.
    QTest::newRow("two cubes complete layer 3 of 5 x 5")
        << 5 << 10 << 3 << "0,0 1,0" << 2 << 2 << "all but 2,2 3,2" << 2 + 25 << true;
    // A full layer at the very bottom pays its area twice: 3 + 9 + 9.
    QTest::newRow("three cubes complete the bottom of 3 x 3")
        << 3 << 8 << 8 << "0,0 1,0 2,0" << 0 << 1 << "all but 0,1 1,1 2,1" << 3 + 9 + 9 << true;
    // The largest case: a five-cube piece whose box fills the last corner, 16 to 18, on a board of
    // 19, for 5 + 361 + 361 = 727 points.
    QTest::newRow("a whole bottom layer of 19 x 19")
        << 19 << 20 << 20 << "0,0 1,0 1,1 2,1 2,2" << 16 << 16
        << "all but 16,16 17,16 17,17 18,17 18,18" << 5 + 361 + 361 << true;
    QTest::newRow("no full layer") << 5 << 10 << 10 << "0,0 1,0 1,1" << 1 << 1 << "" << 3 << false;
    QTest::newRow("one hole left") << 5 << 10 << 6 << "0,0" << 0 << 0 << "all but 0,0 4,4" << 1 << false;
    // The hole at (0,8) is far from the box at (4,4), so the test for a full layer has to look at
    // the whole board.
    QTest::newRow("hole outside the piece's box") << 9 << 12 << 5 << "0,0 1,0" << 4 << 4 << "all but 4,4 5,4 0,8"
                                                 << 2 << false;
    // Cell (2,2) is already filled when the piece arrives. The merge leaves it at 1, the layer
    // counts as full, and both cubes still earn their points.
    QTest::newRow("a cube onto a settled cube still scores")
        << 5 << 10 << 5 << "0,0 1,0" << 2 << 2 << "all but 3,2" << 2 + 25 << true;
    QTest::newRow("overlap without completing") << 5 << 10 << 10 << "0,0 1,0" << 0 << 0 << "0,0 4,4" << 2 << false;
    // The piece rests in layer 0, but the full layer is removed and leaves it empty, so the game
    // goes on.
    QTest::newRow("completing the top layer") << 3 << 8 << 0 << "0,0 1,0 2,0" << 0 << 0 << "all but 0,0 1,0 2,0"
                                              << 3 + 9 << true;
}

void DropStepTest::landingScores()
{
    QFETCH(int, fieldCount);
    QFETCH(int, deep);
    QFETCH(int, layer);
    QFETCH(QString, cells);
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(QString, settled);
    QFETCH(int, points);
    QFETCH(bool, removed);

    Rig rig;
    rig.StartPlaying(fieldCount, deep);
    rig.PlacePiece(cells.toStdString(), x, y, layer);
    SettleCells(rig.state, layer, settled);
    // Holds the piece in the layer the row names. Without it the piece would sink, except at the
    // bottom.
    BlockBelow(rig.state);
    // Marks in the layer above, to see whether it moved down.
    if (layer > 0)
        rig.state.Pit[layer - 1][0][fieldCount - 1] = 1;
    rig.state.Score = 1000;
    rig.scripted.Queue({1, 1, 1});
    // Works out the expected pit after the merge but before any removal. OR keeps a cell at 1
    // where the piece overlaps a settled cube.
    PitGrid merged = rig.state.Pit;
    for (int i = 0; i < fieldCount; ++i)
        for (int j = 0; j < fieldCount; ++j)
            merged[layer][i][j] = static_cast<uint8_t>(rig.state.Pit[layer][i][j] | rig.state.PieceOverlay[i][j]);

    QVERIFY(!rig.rules.DropStep());

    QCOMPARE(rig.state.Score, 1000 + points);
    QVERIFY(rig.state.Running);
    QCOMPARE(rig.state.PieceLayer, 0);
    if (removed) {
        // Removal shifts by one: layer n now holds what was in n - 1, down to the landing layer,
        // and layer 0 becomes empty.
        for (int n = layer; n >= 1; --n)
            QVERIFY2(rig.state.Pit[n] == merged[n - 1], qPrintable(QStringLiteral("layer %1").arg(n)));
        QVERIFY(rig.state.Pit[0] == CellLayer{});
    } else {
        QVERIFY(rig.state.Pit[layer] == merged[layer]);
        if (layer > 0)
            QVERIFY(rig.state.Pit[layer - 1] == merged[layer - 1]);
    }
    // Runs to the end of the grid, so a shift reaching too deep shows up even below the pit.
    for (int n = layer + 1; n < GridSide; ++n)
        QVERIFY2(rig.state.Pit[n] == merged[n], qPrintable(QStringLiteral("layer %1 below").arg(n)));
}

void DropStepTest::fullLayerMovesTheLayersAboveDown()
{
    Rig rig;
    rig.StartPlaying(5, 10);
    rig.PlacePiece("0,0 1,0", 2, 2, 4);
    // The layers above get one, two and three cubes, so a layer that is skipped or copied twice
    // can't pass for its neighbour.
    rig.state.Pit[1][0][0] = 1;
    rig.state.Pit[2][1][1] = 1;
    rig.state.Pit[2][2][1] = 1;
    rig.state.Pit[3][4][0] = 1;
    rig.state.Pit[3][4][1] = 1;
    rig.state.Pit[3][4][2] = 1;
    FillLayerExcept(rig.state, 4, "2,2 3,2");
    // Supports the piece's first cube so that it lands in layer 4; this layer and layer 10 must
    // stay where they are.
    rig.state.Pit[5][2][2] = 1;
    rig.state.Pit[5][0][4] = 1;
    rig.state.Pit[10][3][3] = 1;
    rig.scripted.Queue({1, 1, 1});

    QVERIFY(!rig.rules.DropStep());

    QVERIFY(rig.state.Pit[0] == CellLayer{});
    // Receives the empty layer 0, while the cube that was here is now in layer 2.
    QVERIFY(rig.state.Pit[1] == CellLayer{});
    QVERIFY(rig.state.Pit[2] == LayerWith("0,0"));
    QVERIFY(rig.state.Pit[3] == LayerWith("1,1 2,1"));
    QVERIFY(rig.state.Pit[4] == LayerWith("4,0 4,1 4,2"));
    QVERIFY(rig.state.Pit[5] == LayerWith("2,2 0,4"));
    QVERIFY(rig.state.Pit[10] == LayerWith("3,3"));
    // Two cubes plus 25 for the layer, with no second 25 because layer 4 isn't the bottom.
    QCOMPARE(rig.state.Score, 27);
}

void DropStepTest::landingEffectsInOrder()
{
    Rig rig;
    rig.StartPlaying(5, 10);
    rig.PlacePiece("0,0 1,0", 0, 3, 10);
    rig.clock.AdvanceSeconds(75);
    rig.scripted.Queue({1, 1, 1});
    bool stackValidAtRedraw = true;
    int layerAtRedraw = -1;
    // Stays in place if no redraw happens, which makes the check below fail with a readable text.
    std::string brokenAtRedraw = "not drawn";
    // Takes its values during the callback, because the state after the step can't show what the
    // host had to draw from.
    rig.host.onRedraw = [&] {
        stackValidAtRedraw = rig.state.StackValid;
        layerAtRedraw = rig.state.PieceLayer;
        brokenAtRedraw = CheckInvariants(rig.state, rig.host, true);
    };

    QVERIFY(!rig.rules.DropStep());

    // 75 seconds appear as 00:01:15. The labels are set before the redraw, and no timer call
    // occurs because the game continues.
    QCOMPARE(LogOf(rig.log), (QStringList{"Interval 999", "LbScore 2", "LbTime 00:01:15", "LbLevel 2",
                                          "LbSpeed 999", "RedrawPit"}));
    // The mark is already cleared when the host draws, so it can tell that the settled cubes have
    // changed.
    QVERIFY(!stackValidAtRedraw);
    // The next piece is in place by then; the landed one is drawn as part of the pit.
    QCOMPARE(layerAtRedraw, 0);
    QVERIFY2(brokenAtRedraw.empty(), brokenAtRedraw.c_str());
    QCOMPARE(rig.state.PieceX, 2);
    QCOMPARE(rig.state.PieceY, 2);
    // Landing moves the mark to the current clock reading.
    QCOMPARE(rig.state.MarkTime, rig.clock.now);
    QCOMPARE(rig.host.highScoreEntries, 0);
}

void DropStepTest::raisedLevelShapesTheFollowingPiece()
{
    Rig rig;
    rig.StartPlaying(5, 10);
    // Between this reading and the next, 40 seconds pass and the minute turns from 4 to 5; the
    // landing then raises the level from 2 to 3.
    rig.clock.Set(10, 4, 30);
    rig.state.MarkTime = rig.clock.now;
    rig.PlacePiece("0,0", 0, 0, 10);
    rig.clock.Set(10, 5, 10);
    // Exactly the draws of a level-2 piece: a piece made after the rise would ask for a fourth trial.
    rig.scripted.Queue({1, 1, 1});
    rig.rules.DropStep();
    QCOMPARE(rig.state.Level, 3);
    // Three draws prove that the next piece was made while the level was still 2.
    QCOMPARE(rig.scripted.ranges.size(), std::size_t{3});

    // Puts the new piece straight into the bottom layer so that the next step lands it.
    rig.state.PieceLayer = 10;
    rig.scripted.Queue({1, 1, 1, 1});
    rig.rules.DropStep();
    // Three earlier draws plus four for the piece made at level 3.
    QCOMPARE(rig.scripted.ranges.size(), std::size_t{7});
    QVERIFY(rig.scripted.queued.empty());
}

void DropStepTest::restingInTheTopLayerEndsTheGame()
{
    Rig rig;
    rig.StartPlaying(5, 10);
    rig.PlacePiece("0,0 1,0", 2, 2, 0);
    // Lies under the piece's second cube at (3,2), so the piece can't leave layer 0.
    rig.state.Pit[1][3][2] = 1;
    rig.state.Score = 500;
    // Given known values here because the end of the game must leave both as they are.
    rig.host.pauseChecked = false;
    rig.host.scorePanelVisible = true;
    rig.clock.AdvanceSeconds(120);
    const PieceGrid piece = rig.state.Piece;
    bool runningAtEntry = true;
    std::string timeAtEntry;
    std::string scoreAtEntry;
    // Captures what is visible when the high score is asked for: the game must be over and the
    // labels must show the final time and score.
    rig.host.onEnterHighScore = [&] {
        runningAtEntry = rig.state.Running;
        timeAtEntry = rig.host.timeText;
        scoreAtEntry = rig.host.scoreText;
    };

    QVERIFY(!rig.rules.DropStep());

    // The score still rises from 500 to 502. The timer stops first, and the high score entry comes
    // last, after labels and redraw.
    QCOMPARE(LogOf(rig.log), (QStringList{"Timer off", "Menu on", "Interval 999", "LbScore 502", "LbTime 00:02:00",
                                          "LbLevel 2", "LbSpeed 999", "RedrawPit", "EnterHighScore"}));
    QVERIFY(!runningAtEntry);
    QCOMPARE(timeAtEntry, std::string("00:02:00"));
    QCOMPARE(scoreAtEntry, std::string("502"));
    QVERIFY(rig.state.Pit[0] == LayerWith("2,2 3,2"));
    // No next piece is made: the old one stays, and no random range was requested.
    QVERIFY(rig.state.Piece == piece);
    QCOMPARE(rig.state.PieceLayer, 0);
    QVERIFY(rig.scripted.ranges.empty());
    QVERIFY(!rig.host.timerOn);
    QVERIFY(rig.host.scorePanelVisible);
    QVERIFY(!rig.host.pauseChecked);
}

void DropStepTest::tickAfterTheEndDoesNothing()
{
    Rig rig;
    rig.StartPlaying(5, 10);
    rig.PlacePiece("0,0", 2, 2, 0);
    rig.state.Pit[1][2][2] = 1;
    // Ends the game: the cube below blocks the piece in layer 0, and its single cube gives the one
    // point.
    rig.rules.Tick();
    QVERIFY(!rig.state.Running);
    // Counted after the first tick, so any host call made by the second one shows.
    const std::size_t calls = rig.log.size();
    const PitGrid pit = rig.state.Pit;

    rig.rules.Tick();

    QCOMPARE(rig.log.size(), calls);
    QCOMPARE(rig.host.highScoreEntries, 1);
    QCOMPARE(rig.state.Score, 1);
    QVERIFY(rig.state.Pit == pit);
}

void DropStepTest::hardDropRedrawsEveryLayer_data()
{
    QTest::addColumn<int>("deep");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("landing");

    QTest::newRow("empty pit of depth 4") << 4 << 0 << 4;
    QTest::newRow("onto a cube in layer 5") << 10 << 2 << 4;
    // Start and landing are the same layer, so the single redraw expected is the one for the next
    // piece.
    QTest::newRow("directly above settled cubes") << 10 << 3 << 3;
    QTest::newRow("already at the bottom") << 8 << 8 << 8;
    QTest::newRow("through the deepest pit") << 20 << 0 << 20;
}

void DropStepTest::hardDropRedrawsEveryLayer()
{
    QFETCH(int, deep);
    QFETCH(int, start);
    QFETCH(int, landing);

    Rig rig;
    rig.StartPlaying(5, deep);
    rig.PlacePiece("0,0 0,1", 1, 1, start);
    // Goes under the piece's second cube, at (1,2), to stop it at the chosen layer; when landing
    // equals deep the floor does that.
    if (landing < deep)
        rig.state.Pit[landing + 1][1][2] = 1;
    rig.scripted.Queue({1, 1, 1});
    QList<int> drawnLayers;
    rig.host.onRedraw = [&] { drawnLayers << rig.state.PieceLayer; };

    rig.rules.HardDrop();

    QList<int> expected;
    // From layer 2 to 4 the expected redraws are 3 and 4, then 0; the starting layer isn't drawn
    // again.
    for (int layer = start + 1; layer <= landing; ++layer)
        expected << layer;
    expected << 0; // the landing step shows the next piece
    QCOMPARE(drawnLayers, expected);
    QCOMPARE(rig.state.Pit[landing][1][1], uint8_t{1});
    QCOMPARE(rig.state.Pit[landing][1][2], uint8_t{1});
    QCOMPARE(rig.state.Score, 2);
    QVERIFY(rig.state.Running);
    QVERIFY(rig.host.timerOn);
    // Leftover draws would mean that the next piece used fewer than the queued three.
    QVERIFY(rig.scripted.queued.empty());
}

void DropStepTest::hardDropWhilePausedLeavesTheTimerOff()
{
    Rig rig;
    rig.StartPlaying(5, 10);
    // A pause is a running game whose timer is off.
    rig.host.timerOn = false;
    rig.PlacePiece("0,0", 2, 2, 0);
    rig.scripted.Queue({1, 1, 1});

    rig.rules.HardDrop();

    QCOMPARE(rig.state.Pit[10][2][2], uint8_t{1});
    QVERIFY(rig.state.Running);
    QVERIFY(!rig.host.timerOn);
    QVERIFY(!rig.log.empty());
    // Looks for entries that begin with "Timer", since a timer switched on and off again would
    // leave the final state looking right.
    for (const std::string& call : rig.log)
        QVERIFY2(call.rfind("Timer", 0) != 0, call.c_str());
}

void DropStepTest::hardDropThatEndsTheGameEntersTheScoreOnce()
{
    Rig rig;
    rig.StartPlaying(3, 8);
    rig.PlacePiece("0,0 1,0", 0, 0, 0);
    // Blocks the second cube at once, so the first step of the drop already ends the game. No
    // draws are queued because no next piece follows.
    rig.state.Pit[1][1][0] = 1;

    rig.rules.HardDrop();

    QCOMPARE(rig.host.highScoreEntries, 1);
    // One redraw and one entry show that the drop stops stepping as soon as a step reports a
    // landing.
    QCOMPARE(rig.host.redraws, 1);
    QCOMPARE(QString::fromStdString(rig.log.back()), QString("EnterHighScore"));
    QVERIFY(!rig.state.Running);
    QCOMPARE(rig.state.Score, 2);
}

void DropStepTest::hardDropWithoutAGameDoesNothing()
{
    Rig rig;
    rig.StartPlaying(5, 10);
    rig.state.Running = false;
    // A timer without a running game would break invariant 6.
    rig.host.timerOn = false;
    rig.PlacePiece("0,0", 2, 2, 3);
    const PitGrid pit = rig.state.Pit;

    rig.rules.HardDrop();

    QCOMPARE(rig.state.PieceLayer, 3);
    QVERIFY(rig.state.Pit == pit);
    // Not even a redraw may happen.
    QVERIFY(rig.log.empty());
}

void DropStepTest::scoreOverflowIsAnError_data()
{
    QTest::addColumn<int>("score");
    QTest::addColumn<QString>("settled");
    QTest::addColumn<bool>("overflows");
    // Adding the two cubes reaches INT_MAX exactly, which is still allowed.
    QTest::newRow("cubes reach the limit") << 2147483647 - 2 << "" << false;
    QTest::newRow("cubes pass the limit") << 2147483647 - 1 << "" << true;
    // The cubes and the first 25 fit with 3 to spare; the second 25, paid because layer 10 is the
    // bottom, goes over.
    QTest::newRow("layer bonus passes the limit") << 2147483647 - 30 << "all but 2,2 3,2" << true;
}

void DropStepTest::scoreOverflowIsAnError()
{
    QFETCH(int, score);
    QFETCH(QString, settled);
    QFETCH(bool, overflows);
    Rig rig;
    rig.StartPlaying(5, 10);
    rig.PlacePiece("0,0 1,0", 2, 2, 10);
    SettleCells(rig.state, 10, settled);
    rig.state.Score = score;
    rig.scripted.Queue({1, 1, 1});
    if (overflows) {
        QVERIFY_THROWS_EXCEPTION(std::overflow_error, rig.rules.DropStep());
    } else {
        rig.rules.DropStep();
        // The highest score is kept as it is, neither wrapped nor rejected.
        QCOMPARE(rig.state.Score, 2147483647);
    }
}

QTEST_APPLESS_MAIN(DropStepTest)
#include "tst_dropstep.moc"
