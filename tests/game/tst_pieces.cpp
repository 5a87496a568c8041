/*
 * Checks how the game rules grow, place, move and turn the falling piece, using a Rig that joins
 * the rules to a game state, a fake host and scripted random draws. A typical test starts play,
 * puts a piece into the state, calls one rule and compares shape, position, overlay and the log of
 * host calls. Shapes are written as text such as "0,0 1,0", column before row. Where a rule
 * clamps, the corner of the piece's box ends between 0 and FieldCount minus the box's width or
 * height.
 */
#include "CallLogText.h"
#include "GameFakes.h"
#include "Invariants.h"

#include <QtTest>

#include <map>
#include <set>

using namespace zanto;
using namespace zanto::test;

namespace {

QString Text(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace

// Qt Test runs a slot that has a _data partner once per row of that table, and QFETCH finds the
// columns by name and type. Each run builds its own Rig, so no state passes from one row to the
// next.
class PieceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void shapeGrowsFromTheDraws_data();
    void shapeGrowsFromTheDraws();
    void newShapeEntersAtTheBoardCentre_data();
    void newShapeEntersAtTheBoardCentre();
    void shapesSeenAtEachLevel_data();
    void shapesSeenAtEachLevel();
    void nextPieceIsPushedInsideBeforeItIsSeen_data();
    void nextPieceIsPushedInsideBeforeItIsSeen();
    void firstPieceOfAGameOnTheSmallestBoard();
    void boundsCoverTheOccupiedColumnsAndRows_data();
    void boundsCoverTheOccupiedColumnsAndRows();
    void clampBringsAnyPositionInside_data();
    void clampBringsAnyPositionInside();
    void pickedCellBecomesTheBoxCorner_data();
    void pickedCellBecomesTheBoxCorner();
    void pickDoesNothingWithoutAGame();
    void commandCodesMoveTheirWay_data();
    void commandCodesMoveTheirWay();
    void commandsDoNothingWithoutAGame_data();
    void commandsDoNothingWithoutAGame();
    void commandsActWhilePaused();
    void movesIgnoreSettledCubes();
    void turnsGiveTheExpectedShape_data();
    void turnsGiveTheExpectedShape();
    void fourTurnsGiveBackEveryShape_data();
    void fourTurnsGiveBackEveryShape();
    void turnAtTheWallIsPushedBack_data();
    void turnAtTheWallIsPushedBack();
    void normalizeMovesTheShapeToTheCorner_data();
    void normalizeMovesTheShapeToTheCorner();
};

// Growth starts from the cube at 0,0 and makes Level + 1 trials. A trial asks for Next(3) and
// grows only on 0; only then does it ask for Next(10), where 0 to 4 goes right and 5 to 9 goes
// down. Each draw in a row therefore needs its matching range at the same place in the second
// list.
void PieceTest::shapeGrowsFromTheDraws_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QList<int>>("draws");
    QTest::addColumn<QList<int>>("ranges"); // what the source was asked for, in order
    QTest::addColumn<QString>("cells");

    QTest::newRow("level 2, no trial grows") << 2 << QList<int>{1, 2, 1} << QList<int>{3, 3, 3} << "0,0";
    QTest::newRow("level 2, right down right")
        << 2 << QList<int>{0, 2, 0, 7, 0, 4} << QList<int>{3, 10, 3, 10, 3, 10} << "0,0 1,0 1,1 2,1";
    QTest::newRow("4 goes right, 5 goes down")
        << 2 << QList<int>{0, 4, 1, 0, 5} << QList<int>{3, 10, 3, 3, 10} << "0,0 1,0 1,1";
    QTest::newRow("level 3, the five-cube staircase")
        << 3 << QList<int>{0, 0, 0, 9, 0, 1, 0, 5} << QList<int>{3, 10, 3, 10, 3, 10, 3, 10}
        << "0,0 1,0 1,1 2,1 2,2";
    // The grid is three cells wide. After two steps to 2,0 the third trial draws right again and
    // has nowhere to go. That trial is spent, the fourth goes down to 2,1, and the fifth draws 2
    // and does not grow.
    QTest::newRow("used-up direction loses the trial")
        << 4 << QList<int>{0, 0, 0, 3, 0, 1, 0, 9, 2} << QList<int>{3, 10, 3, 10, 3, 10, 3, 10, 3}
        << "0,0 1,0 2,0 2,1";
    // Five trials all point down but only two find room, so a blocked step neither turns right nor
    // earns another trial.
    QTest::newRow("used-up direction does not try the other")
        << 4 << QList<int>{0, 5, 0, 6, 0, 7, 0, 8, 0, 9} << QList<int>{3, 10, 3, 10, 3, 10, 3, 10, 3, 10}
        << "0,0 0,1 0,2";
    QTest::newRow("level 0, one trial") << 0 << QList<int>{0, 3} << QList<int>{3, 10} << "0,0 1,0";
    // Level + 1 is 0 or less from here on, so nothing may be drawn and the first cube stands
    // alone.
    QTest::newRow("negative level, no trial") << -1 << QList<int>{} << QList<int>{} << "0,0";
    QTest::newRow("far below zero, no trial") << -1000 << QList<int>{} << QList<int>{} << "0,0";
}

void PieceTest::shapeGrowsFromTheDraws()
{
    QFETCH(int, level);
    QFETCH(QList<int>, draws);
    QFETCH(QList<int>, ranges);
    QFETCH(QString, cells);

    Rig rig;
    rig.StartPlaying(9, 10);
    rig.state.Level = level;
    rig.PlacePiece("0,0 1,0 2,0 2,1 2,2", 6, 6, 7); // leftovers that must all go
    const CellLayer overlay = rig.state.PieceOverlay;
    for (int value : draws)
        rig.scripted.Queue({value});

    rig.rules.NewPieceShape();

    QCOMPARE(Text(CellText(rig.state.Piece)), Text(Canonical(cells.toStdString())));
    // The requested ranges show that a direction is drawn only after a successful growth trial;
    // the shape alone could not tell.
    QCOMPARE(QList<int>(rig.scripted.ranges.begin(), rig.scripted.ranges.end()), ranges);
    QVERIFY(rig.scripted.queued.empty());
    QCOMPARE(rig.state.PieceLayer, 7);
    QVERIFY(rig.state.PieceOverlay == overlay);
    QVERIFY(rig.log.empty());
}

// The centre is FieldCount / 2 with the fraction dropped: 9 gives 4, and the even board of 4 gives
// 2, the higher of its two middle cells.
void PieceTest::newShapeEntersAtTheBoardCentre_data()
{
    QTest::addColumn<int>("fieldCount");
    QTest::addColumn<int>("centre");
    QTest::newRow("3") << 3 << 1;
    QTest::newRow("4") << 4 << 2;
    QTest::newRow("5") << 5 << 2;
    QTest::newRow("9") << 9 << 4;
    QTest::newRow("11") << 11 << 5;
    QTest::newRow("19") << 19 << 9;
}

void PieceTest::newShapeEntersAtTheBoardCentre()
{
    QFETCH(int, fieldCount);
    QFETCH(int, centre);
    Rig rig;
    rig.StartPlaying(fieldCount, 10);
    rig.state.PieceX = -4;
    rig.state.PieceY = 17;
    // Three cubes to the right, as wide as a piece gets: NewPieceShape itself does not clamp.
    rig.scripted.Queue({0, 0, 0, 0, 0, 0});
    rig.rules.NewPieceShape();
    QCOMPARE(rig.state.PieceX, centre);
    QCOMPARE(rig.state.PieceY, centre);
}

// Level + 1 trials on top of the first cube let level 1 reach three cubes. Five is the ceiling,
// because a path that goes only right and down through a 3 by 3 grid has at most five cells; level
// 4 therefore adds a trial but no new shape.
void PieceTest::shapesSeenAtEachLevel_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("maxCubes");
    QTest::newRow("level 0") << 0 << 2;
    QTest::newRow("level 1") << 1 << 3;
    QTest::newRow("level 2") << 2 << 4;
    QTest::newRow("level 3") << 3 << 5;
    QTest::newRow("level 4") << 4 << 5;
}

void PieceTest::shapesSeenAtEachLevel()
{
    QFETCH(int, level);
    QFETCH(int, maxCubes);

    // Every staircase that has few enough cubes for the level turns up, and nothing else does.
    std::set<std::string> expected;
    for (const std::string& shape : AllStaircases())
        if (static_cast<int>(ParseCells(shape).size()) <= maxCubes)
            expected.insert(shape);

    Rig rig(20240501u);
    rig.StartPlaying(11, 10);
    rig.state.Level = level;
    std::set<std::string> seen;
    // The count must be large enough for the rarest shape. At level 3 a given five-cube staircase
    // needs four trials that each grow, 1 in 3, in the wanted direction, 1 in 2. That is 1 in
    // 1296, or about 46 times in 60000. The seed is fixed, so the result repeats from run to run.
    for (int i = 0; i < 60000; ++i) {
        rig.rules.NewPieceShape();
        const std::string problem = ShapeProblem(rig.state.Piece);
        QVERIFY2(problem.empty(), problem.c_str());
        seen.insert(CellText(rig.state.Piece));
    }
    QCOMPARE(seen, expected);
}

// The shape enters at the centre and is then pushed inside. Three wide on a board of 3 starts at
// column 1, but the largest column that fits is 3 - 3 = 0; on 5 the centre 2 equals 5 - 3 and
// nothing moves.
void PieceTest::nextPieceIsPushedInsideBeforeItIsSeen_data()
{
    QTest::addColumn<int>("fieldCount");
    QTest::addColumn<QList<int>>("draws");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");

    const QList<int> wide{0, 0, 0, 0, 1};
    const QList<int> tall{0, 5, 0, 5, 1};
    const QList<int> diagonal{0, 0, 0, 5, 0, 0};
    QTest::newRow("3, three wide") << 3 << wide << 0 << 1;
    QTest::newRow("3, three tall") << 3 << tall << 1 << 0;
    QTest::newRow("3, staircase three wide, two tall") << 3 << diagonal << 0 << 1;
    QTest::newRow("4, three wide") << 4 << wide << 1 << 2;
    QTest::newRow("4, staircase three wide, two tall") << 4 << diagonal << 1 << 2;
    QTest::newRow("5, three wide fits") << 5 << wide << 2 << 2;
    QTest::newRow("3, single cube stays") << 3 << QList<int>{1, 1, 1} << 1 << 1;
}

void PieceTest::nextPieceIsPushedInsideBeforeItIsSeen()
{
    QFETCH(int, fieldCount);
    QFETCH(QList<int>, draws);
    QFETCH(int, x);
    QFETCH(int, y);

    Rig rig;
    rig.StartPlaying(fieldCount, 8);
    // NewPieceShape keeps the layer, so starting away from 0 shows that NextPiece itself puts the
    // piece back on layer 0.
    rig.state.PieceLayer = 6;
    for (int value : draws)
        rig.scripted.Queue({value});

    rig.rules.NextPiece();

    QCOMPARE(rig.state.PieceX, x);
    QCOMPARE(rig.state.PieceY, y);
    QCOMPARE(rig.state.PieceLayer, 0);
    const std::string broken = CheckInvariants(rig.state, rig.host, true);
    QVERIFY2(broken.empty(), broken.c_str());
    QVERIFY2(rig.log.empty(), "a new piece is drawn by its caller, not by NextPiece");
}

// The column is captured inside the redraw callback, because reading it after NewGame would not
// show whether the piece was pushed in before it was drawn. Centre 1 with width 3 on a board of 3
// must already have become 0 by then.
void PieceTest::firstPieceOfAGameOnTheSmallestBoard()
{
    Rig rig;
    rig.state.FieldCount = 3;
    rig.state.Deep = 8;
    rig.state.Speed = 1000;
    rig.scripted.Queue({0, 0, 0, 0, 1});
    int xWhenShown = -1;
    rig.host.onRedraw = [&] { xWhenShown = rig.state.PieceX; };
    rig.rules.NewGame();
    QCOMPARE(xWhenShown, 0);
    // From column 0 the last of the three cubes is at column 2. Column 3 lies just past the board
    // and would be set if the overlay had been built from the unclamped column 1.
    QCOMPARE(rig.state.PieceOverlay[2][1], uint8_t{1});
    QCOMPARE(rig.state.PieceOverlay[3][1], uint8_t{0});
}

// The right and bottom edges are one past the last occupied cell: three cubes from column 1 end at
// 1 + 3 = 4. Bounds are not clamped, so a piece outside the board gives an outside box.
void PieceTest::boundsCoverTheOccupiedColumnsAndRows_data()
{
    QTest::addColumn<QString>("cells");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("right");
    QTest::addColumn<int>("bottom");
    QTest::newRow("single") << "0,0" << 4 << 2 << 5 << 3;
    QTest::newRow("wide") << "0,0 1,0 2,0" << 1 << 1 << 4 << 2;
    QTest::newRow("turned staircase") << "1,0 0,1 1,1" << 0 << 3 << 2 << 5;
    QTest::newRow("five cubes") << "0,0 1,0 1,1 2,1 2,2" << 2 << 2 << 5 << 5;
    QTest::newRow("outside the board") << "0,0 0,1" << -2 << 7 << -1 << 9;
}

void PieceTest::boundsCoverTheOccupiedColumnsAndRows()
{
    QFETCH(QString, cells);
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(int, right);
    QFETCH(int, bottom);
    Rig rig;
    rig.StartPlaying(5, 10);
    SetPiece(rig.state, cells.toStdString());
    rig.state.PieceX = x;
    rig.state.PieceY = y;
    // The extra parentheses keep the commas of the braced value from splitting the macro's
    // arguments.
    QCOMPARE(rig.rules.PieceBounds(), (IntRect{x, y, right, bottom}));
}

// Each axis is limited on its own. The five-cube shape on 19 stops at 19 - 3 = 16 both ways, while
// a row of three on a board of 3 has column 0 as its only place but may still lie in row 2.
void PieceTest::clampBringsAnyPositionInside_data()
{
    QTest::addColumn<int>("fieldCount");
    QTest::addColumn<QString>("cells");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("clampedX");
    QTest::addColumn<int>("clampedY");
    QTest::newRow("inside stays") << 5 << "0,0 1,0" << 3 << 4 << 3 << 4;
    QTest::newRow("far left and above") << 5 << "0,0 1,0" << -7 << -3 << 0 << 0;
    QTest::newRow("far right and below") << 5 << "0,0 1,0 1,1" << 40 << 9 << 3 << 3;
    QTest::newRow("one past the right wall") << 9 << "0,0 1,0 2,0" << 7 << 0 << 6 << 0;
    QTest::newRow("picked last cell, tall piece") << 11 << "0,0 0,1 0,2" << 10 << 10 << 10 << 8;
    QTest::newRow("whole-row piece on 3") << 3 << "0,0 1,0 2,0" << 2 << 2 << 0 << 2;
    QTest::newRow("biggest board") << 19 << "0,0 1,0 1,1 2,1 2,2" << 18 << 18 << 16 << 16;
}

void PieceTest::clampBringsAnyPositionInside()
{
    QFETCH(int, fieldCount);
    QFETCH(QString, cells);
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(int, clampedX);
    QFETCH(int, clampedY);
    Rig rig;
    rig.StartPlaying(fieldCount, 10);
    SetPiece(rig.state, cells.toStdString());
    rig.state.PieceX = x;
    rig.state.PieceY = y;
    rig.rules.ClampPiece();
    QCOMPARE(rig.state.PieceX, clampedX);
    QCOMPARE(rig.state.PieceY, clampedY);
    // The pointer command rebuilds the overlay and redraws itself after the clamp.
    QVERIFY(rig.state.PieceOverlay == CellLayer{});
    QVERIFY(rig.log.empty());
}

// The picked cell becomes the top-left corner of the piece's box, and the corner is then clamped.
// Picking column 8 on a board of 9 with a piece three wide gives column 6, so the box still
// reaches the picked column.
void PieceTest::pickedCellBecomesTheBoxCorner_data()
{
    QTest::addColumn<int>("fieldCount");
    QTest::addColumn<QString>("cells");
    QTest::addColumn<int>("cellX");
    QTest::addColumn<int>("cellY");
    QTest::addColumn<int>("placedX");
    QTest::addColumn<int>("placedY");
    QTest::newRow("inside, taken as it is") << 9 << "0,0 1,0 1,1" << 2 << 5 << 2 << 5;
    QTest::newRow("top-left cell") << 5 << "0,0 0,1" << 0 << 0 << 0 << 0;
    QTest::newRow("last column, pulled in") << 9 << "0,0 1,0 2,0" << 8 << 3 << 6 << 3;
    QTest::newRow("last row, pulled up") << 5 << "0,0 0,1 0,2" << 1 << 4 << 1 << 2;
    QTest::newRow("corner of the biggest board") << 19 << "0,0 1,0 1,1 2,1 2,2" << 18 << 18 << 16 << 16;
    QTest::newRow("whole row on 3") << 3 << "0,0 1,0 2,0" << 2 << 2 << 0 << 2;
}

void PieceTest::pickedCellBecomesTheBoxCorner()
{
    QFETCH(int, fieldCount);
    QFETCH(QString, cells);
    QFETCH(int, cellX);
    QFETCH(int, cellY);
    QFETCH(int, placedX);
    QFETCH(int, placedY);
    Rig rig;
    rig.StartPlaying(fieldCount, 10);
    rig.PlacePiece(cells.toStdString(), 1, 1, 4);
    const PieceGrid shape = rig.state.Piece;
    CellLayer overlayThere;
    for (const auto& [i, j] : ParseCells(cells.toStdString()))
        overlayThere[placedX + i][placedY + j] = 1;

    rig.rules.PlacePiece(cellX, cellY);

    QCOMPARE(rig.state.PieceX, placedX);
    QCOMPARE(rig.state.PieceY, placedY);
    QVERIFY(rig.state.Piece == shape);
    QCOMPARE(rig.state.PieceLayer, 4);
    // The overlay follows the piece before the redraw shows it.
    QVERIFY(rig.state.PieceOverlay == overlayThere);
    const std::string broken = CheckInvariants(rig.state, rig.host, true);
    QVERIFY2(broken.empty(), broken.c_str());
    QCOMPARE(LogOf(rig.log), QStringList{"RedrawPit"});
}

// Column 3, row 0 would be a legal place for the pair on a board of 5, so it is the stopped game
// and not a wall that keeps the piece at 1,1.
void PieceTest::pickDoesNothingWithoutAGame()
{
    Rig rig;
    rig.StartPlaying(5, 10);
    rig.PlacePiece("0,0 1,0", 1, 1, 3);
    rig.state.Running = false;
    rig.host.timerOn = false;
    const CellLayer overlay = rig.state.PieceOverlay;

    rig.rules.PlacePiece(3, 0);

    QCOMPARE(rig.state.PieceX, 1);
    QCOMPARE(rig.state.PieceY, 1);
    QVERIFY(rig.state.PieceOverlay == overlay);
    QVERIFY(rig.log.empty());
}

// Codes 1 to 4 step one cell left, up, right and down, with rows counted downwards, and a step
// that would leave the board changes nothing. The other codes in this table only re-place the
// piece: a pair at 4,-1 on a board of 5 is clamped to 3,0.
void PieceTest::commandCodesMoveTheirWay_data()
{
    QTest::addColumn<int>("fieldCount");
    QTest::addColumn<QString>("cells");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("movedX");
    QTest::addColumn<int>("movedY");

    QTest::newRow("1 left") << 5 << "0,0" << 2 << 2 << 1 << 1 << 2;
    QTest::newRow("2 up") << 5 << "0,0" << 2 << 2 << 2 << 2 << 1;
    QTest::newRow("3 right") << 5 << "0,0" << 2 << 2 << 3 << 3 << 2;
    QTest::newRow("4 down") << 5 << "0,0" << 2 << 2 << 4 << 2 << 3;
    QTest::newRow("1 against the left wall") << 5 << "0,0 1,0" << 0 << 2 << 1 << 0 << 2;
    QTest::newRow("2 against the top wall") << 5 << "0,0 0,1" << 3 << 0 << 2 << 3 << 0;
    QTest::newRow("3 against the right wall") << 5 << "0,0 1,0 2,0" << 2 << 1 << 3 << 2 << 1;
    QTest::newRow("4 against the bottom wall") << 5 << "0,0 0,1" << 1 << 3 << 4 << 1 << 3;
    QTest::newRow("3 into the last column") << 9 << "0,0 1,0 1,1" << 6 << 4 << 3 << 7 << 4;
    QTest::newRow("whole row on 3, left") << 3 << "0,0 1,0 2,0" << 0 << 1 << 1 << 0 << 1;
    QTest::newRow("whole row on 3, right") << 3 << "0,0 1,0 2,0" << 0 << 1 << 3 << 0 << 1;
    QTest::newRow("0 re-places") << 5 << "0,0 1,0" << 4 << -1 << 0 << 3 << 0;
    QTest::newRow("7 re-places") << 5 << "0,0 0,1 0,2" << 1 << 3 << 7 << 1 << 2;
    QTest::newRow("-1 re-places") << 5 << "0,0" << 2 << 2 << -1 << 2 << 2;
    QTest::newRow("huge code re-places") << 5 << "0,0 1,0" << 5 << 5 << 2147483647 << 3 << 4;
}

void PieceTest::commandCodesMoveTheirWay()
{
    QFETCH(int, fieldCount);
    QFETCH(QString, cells);
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(int, code);
    QFETCH(int, movedX);
    QFETCH(int, movedY);

    Rig rig;
    rig.StartPlaying(fieldCount, 10);
    SetPiece(rig.state, cells.toStdString());
    rig.state.PieceX = x;
    rig.state.PieceY = y;
    rig.state.PieceLayer = 4;
    const PieceGrid shape = rig.state.Piece;

    rig.rules.PieceCommand(code);

    QCOMPARE(rig.state.PieceX, movedX);
    QCOMPARE(rig.state.PieceY, movedY);
    QVERIFY(rig.state.Piece == shape);
    QCOMPARE(rig.state.PieceLayer, 4);
    const std::string broken = CheckInvariants(rig.state, rig.host, true);
    QVERIFY2(broken.empty(), broken.c_str());
    // One redraw per command, also when a wall blocked the step.
    QCOMPARE(LogOf(rig.log), QStringList{"RedrawPit"});
}

void PieceTest::commandsDoNothingWithoutAGame_data()
{
    QTest::addColumn<int>("code");
    for (int code : {-1, 0, 1, 2, 3, 4, 5, 6, 7})
        QTest::addRow("code %d", code) << code;
}

void PieceTest::commandsDoNothingWithoutAGame()
{
    QFETCH(int, code);
    Rig rig;
    rig.StartPlaying(5, 10);
    rig.PlacePiece("0,0 1,0 1,1", 1, 1, 3);
    rig.state.Running = false;
    rig.host.timerOn = false;
    // Even a piece left outside the board (the board was made smaller) is not touched.
    rig.state.PieceX = 4;
    // At column 4 the shape sticks out by one cell. A clamp would bring it to 3 and a rebuild
    // would change this overlay, so either would show.
    const CellLayer overlay = rig.state.PieceOverlay;
    const PieceGrid shape = rig.state.Piece;

    rig.rules.PieceCommand(code);

    QCOMPARE(rig.state.PieceX, 4);
    QCOMPARE(rig.state.PieceY, 1);
    QVERIFY(rig.state.Piece == shape);
    QVERIFY(rig.state.PieceOverlay == overlay);
    QVERIFY(rig.log.empty());
}

// A pause is the timer standing still while Running stays true. The piece can still be moved and
// turned, and a command must not start the timer again.
void PieceTest::commandsActWhilePaused()
{
    Rig rig;
    rig.StartPlaying(5, 10);
    rig.PlacePiece("0,0 1,0 1,1", 1, 1, 3);
    rig.host.timerOn = false;
    rig.rules.PieceCommand(3);
    QCOMPARE(rig.state.PieceX, 2);
    rig.rules.PieceCommand(5);
    QCOMPARE(Text(CellText(rig.state.Piece)), Text(Canonical("1,0 0,1 1,1")));
    QCOMPARE(LogOf(rig.log), (QStringList{"RedrawPit", "RedrawPit"}));
    QVERIFY(!rig.host.timerOn);
}

// Pit is indexed by layer, column and row. The pair at 1,2 steps right onto the settled cube at
// 3,2, then up onto the one at 3,1, and both steps succeed. The counterclockwise turn then stands
// it upright in column 2, rows 1 and 2.
void PieceTest::movesIgnoreSettledCubes()
{
    Rig rig;
    rig.StartPlaying(5, 10);
    rig.PlacePiece("0,0 1,0", 1, 2, 4);
    // Cubes of the piece's own layer next to it and below its path: only the walls count.
    rig.state.Pit[4][3][2] = 1;
    rig.state.Pit[4][3][1] = 1;
    rig.state.Pit[5][3][3] = 1;
    const PitGrid pit = rig.state.Pit;

    rig.rules.PieceCommand(3);
    QCOMPARE(rig.state.PieceX, 2);
    rig.rules.PieceCommand(2);
    QCOMPARE(rig.state.PieceY, 1);
    rig.rules.PieceCommand(6);
    QCOMPARE(Text(CellText(rig.state.Piece)), QString("0,0 0,1"));
    QCOMPARE(rig.state.PieceOverlay[2][2], uint8_t{1});
    QVERIFY(rig.state.Pit == pit);
}

// With rows counted downwards, a clockwise turn takes column x, row y to column height - 1 - y,
// row x: 0,0 1,0 1,1 with height 2 becomes 1,0 1,1 0,1. Counterclockwise goes to column y, row
// width - 1 - x. Cells may be listed in any order, since Canonical evens that out before the
// comparison.
void PieceTest::turnsGiveTheExpectedShape_data()
{
    QTest::addColumn<QString>("cells");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("turned");

    QTest::newRow("staircase clockwise") << "0,0 1,0 1,1" << 5 << "1,0 0,1 1,1";
    QTest::newRow("staircase counterclockwise") << "0,0 1,0 1,1" << 6 << "0,0 1,0 0,1";
    QTest::newRow("line clockwise") << "0,0 1,0 2,0" << 5 << "0,0 0,1 0,2";
    QTest::newRow("line counterclockwise") << "0,0 1,0 2,0" << 6 << "0,0 0,1 0,2";
    QTest::newRow("upright line clockwise") << "0,0 0,1 0,2" << 5 << "0,0 1,0 2,0";
    QTest::newRow("down-right clockwise") << "0,0 0,1 1,1" << 5 << "0,0 1,0 0,1";
    QTest::newRow("down-right counterclockwise") << "0,0 0,1 1,1" << 6 << "1,0 0,1 1,1";
    QTest::newRow("five cubes clockwise") << "0,0 1,0 1,1 2,1 2,2" << 5 << "2,0 2,1 1,1 1,2 0,2";
    QTest::newRow("five cubes counterclockwise") << "0,0 1,0 1,1 2,1 2,2" << 6 << "0,1 0,2 1,0 1,1 2,0";
    QTest::newRow("single cube clockwise") << "0,0" << 5 << "0,0";
    QTest::newRow("single cube counterclockwise") << "0,0" << 6 << "0,0";
    QTest::newRow("pair clockwise") << "0,0 1,0" << 5 << "0,0 0,1";
}

// Corner 3,4 on a board of 9 leaves room for three cells each way, so no wall interferes and the
// box corner must stay.
void PieceTest::turnsGiveTheExpectedShape()
{
    QFETCH(QString, cells);
    QFETCH(int, code);
    QFETCH(QString, turned);

    Rig rig;
    rig.StartPlaying(9, 10);
    rig.PlacePiece(cells.toStdString(), 3, 4, 2);
    rig.rules.PieceCommand(code);

    QCOMPARE(Text(CellText(rig.state.Piece)), Text(Canonical(turned.toStdString())));
    QCOMPARE(rig.state.PieceX, 3);
    QCOMPARE(rig.state.PieceY, 4);
    const std::string broken = CheckInvariants(rig.state, rig.host, true);
    QVERIFY2(broken.empty(), broken.c_str());
    QCOMPARE(LogOf(rig.log), QStringList{"RedrawPit"});
}

void PieceTest::fourTurnsGiveBackEveryShape_data()
{
    QTest::addColumn<QString>("cells");
    QTest::addColumn<int>("code");
    for (const std::string& shape : AllStaircases()) {
        QTest::addRow("%s clockwise", shape.c_str()) << Text(shape) << 5;
        QTest::addRow("%s counterclockwise", shape.c_str()) << Text(shape) << 6;
    }
}

void PieceTest::fourTurnsGiveBackEveryShape()
{
    QFETCH(QString, cells);
    QFETCH(int, code);
    const int back = code == 5 ? 6 : 5;

    Rig rig;
    rig.StartPlaying(9, 10);
    // From 4,4 the box reaches at most cell 6 of 0 to 8, so no turn is pushed back and the corner
    // can be compared at the end.
    rig.PlacePiece(cells.toStdString(), 4, 4, 0);
    const PieceGrid start = rig.state.Piece;
    std::set<std::string> seen;
    for (int turn = 1; turn <= 4; ++turn) {
        const PieceGrid before = rig.state.Piece;
        rig.rules.PieceCommand(code);
        const std::string problem = ShapeProblem(rig.state.Piece);
        QVERIFY2(problem.empty(), problem.c_str());
        QCOMPARE(CubeCount(rig.state.Piece), CubeCount(start));
        seen.insert(CellText(rig.state.Piece));

        // The other sense undoes the turn.
        const PieceGrid after = rig.state.Piece;
        rig.rules.PieceCommand(back);
        QVERIFY(rig.state.Piece == before);
        // The undo above took the piece back, so the turned shape is restored by hand for the next
        // round. UpdateOverlay must follow, because assigning the shape directly leaves the
        // overlay showing the one before the turn.
        rig.state.Piece = after;
        rig.rules.UpdateOverlay();
    }
    QVERIFY(rig.state.Piece == start);
    QCOMPARE(rig.state.PieceX, 4);
    QCOMPARE(rig.state.PieceY, 4);
    // Only a single cube looks the same after a quarter turn.
    QVERIFY(seen.size() >= (CubeCount(start) == 1 ? 1u : 2u));
}

// A turn swaps the box's width and height, so a piece that fitted may stick out and has to be
// clamped afterwards. The upright line in column 10 of a board of 11 becomes three wide and moves
// to 11 - 3 = 8.
void PieceTest::turnAtTheWallIsPushedBack_data()
{
    QTest::addColumn<int>("fieldCount");
    QTest::addColumn<QString>("cells");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("turned");
    QTest::addColumn<int>("turnedX");
    QTest::addColumn<int>("turnedY");

    for (int n : {3, 5, 11, 19}) {
        QTest::addRow("upright line in the last column of %d, clockwise", n)
            << n << "0,0 0,1 0,2" << n - 1 << 0 << 5 << "0,0 1,0 2,0" << n - 3 << 0;
        QTest::addRow("line in the last row of %d, counterclockwise", n)
            << n << "0,0 1,0 2,0" << 0 << n - 1 << 6 << "0,0 0,1 0,2" << 0 << n - 3;
    }
    QTest::newRow("upright pair in the corner of 5")
        << 5 << "0,0 0,1" << 4 << 3 << 5 << "0,0 1,0" << 3 << 3;
    QTest::newRow("turn at the left wall stays") << 5 << "0,0 0,1 0,2" << 0 << 1 << 6 << "0,0 1,0 2,0" << 0 << 1;
    // The box goes from 3 by 2 to 2 by 3, so row 7 becomes 9 - 3 = 6 while column 6 still fits and
    // stays.
    QTest::newRow("L near the bottom corner of 9")
        << 9 << "0,0 1,0 2,0 2,1" << 6 << 7 << 5 << "0,2 1,0 1,1 1,2" << 6 << 6;
}

void PieceTest::turnAtTheWallIsPushedBack()
{
    QFETCH(int, fieldCount);
    QFETCH(QString, cells);
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(int, code);
    QFETCH(QString, turned);
    QFETCH(int, turnedX);
    QFETCH(int, turnedY);

    Rig rig;
    rig.StartPlaying(fieldCount, 10);
    rig.PlacePiece(cells.toStdString(), x, y, 1);
    rig.rules.PieceCommand(code);

    QCOMPARE(Text(CellText(rig.state.Piece)), Text(Canonical(turned.toStdString())));
    QCOMPARE(rig.state.PieceX, turnedX);
    QCOMPARE(rig.state.PieceY, turnedY);
    const std::string broken = CheckInvariants(rig.state, rig.host, true);
    QVERIFY2(broken.empty(), broken.c_str());
    QCOMPARE(LogOf(rig.log), QStringList{"RedrawPit"});
}

// The smallest column and the smallest row are subtracted from each cell: 2,1 1,2 2,2 has a
// minimum of 1 both ways and becomes 1,0 0,1 1,1. The corner cell may stay empty; it is the first
// column and the first row that must each hold a cube.
void PieceTest::normalizeMovesTheShapeToTheCorner_data()
{
    QTest::addColumn<QString>("cells");
    QTest::addColumn<QString>("normalized");
    QTest::newRow("already normalized") << "0,0 1,0 1,1" << "0,0 1,0 1,1";
    QTest::newRow("one row down") << "0,1 1,1" << "0,0 1,0";
    QTest::newRow("bottom right corner") << "2,2" << "0,0";
    QTest::newRow("right column") << "2,0 2,1 2,2" << "0,0 0,1 0,2";
    QTest::newRow("shifted both ways") << "2,1 1,2 2,2" << "1,0 0,1 1,1";
}

void PieceTest::normalizeMovesTheShapeToTheCorner()
{
    QFETCH(QString, cells);
    QFETCH(QString, normalized);
    Rig rig;
    rig.StartPlaying(5, 10);
    SetPiece(rig.state, cells.toStdString());
    rig.rules.NormalizePiece();
    QCOMPARE(Text(CellText(rig.state.Piece)), Text(Canonical(normalized.toStdString())));
    QVERIFY(rig.log.empty());
}

// The host is a fake, so no application object is needed. The moc file is included after the class
// because Q_OBJECT is used in a source file.
QTEST_APPLESS_MAIN(PieceTest)
#include "tst_pieces.moc"
