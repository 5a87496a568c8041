/*
 * Checks the rules of a sound game state in two ways. First, single fields of a sound game are
 * broken on purpose to show that CheckInvariants reports the right rule. Then a seeded random
 * player works the real rules for thousands of steps, and the checker runs at redraws and after
 * each step. The results of ticks are also compared with a landing worked out independently from a
 * copy of the state taken before the step.
 */
#include "GameFakes.h"
#include "Invariants.h"

#include <QtTest>

#include <algorithm>
#include <functional>
#include <random>

using namespace zanto;
using namespace zanto::test;

using Breakage = std::function<void(Rig&)>;
// Qt Test can hold the functions in a table column only if their type is known to the meta-type
// system.
Q_DECLARE_METATYPE(Breakage)

namespace {

int CubesInPit(const GameState& state)
{
    int count = 0;
    // The count covers every layer of the grid, not just 0 to Deep, so cubes outside the playing
    // depth are counted too.
    for (int layer = 0; layer < GridSide; ++layer)
        count += CubesInLayer(state, layer);
    return count;
}

// What a landing of the placed piece in its layer must do, worked out from the board alone.
struct Landing {
    // Points and added cubes are kept apart because a piece cube in an already settled cell scores
    // a point but adds no cube to the pit.
    int addedCubes = 0;
    bool full = false;
    int points = 0;
};

// A piece scores one point per cube. A layer it completes adds its number of cells, or twice that
// in the bottom layer. On a 3 x 3 board with 8 settled cubes in the bottom layer, a single cube
// fills the gap and gives 1 + 2 * 9 = 19 points; one layer higher it would give 1 + 9 = 10.
Landing ExpectedLanding(const GameState& s)
{
    Landing landing;
    int filled = 0;
    for (int x = 0; x < s.FieldCount; ++x)
        for (int y = 0; y < s.FieldCount; ++y) {
            const bool cube = s.PieceOverlay[x][y] == 1;
            const bool settled = s.Pit[s.PieceLayer][x][y] == 1;
            landing.points += cube ? 1 : 0;
            landing.addedCubes += (cube && !settled) ? 1 : 0;
            filled += (cube || settled) ? 1 : 0;
        }
    const int cells = s.FieldCount * s.FieldCount;
    landing.full = filled == cells;
    if (landing.full)
        landing.points += s.PieceLayer == s.Deep ? 2 * cells : cells;
    return landing;
}

// A piece can sink if it is above the bottom layer and no cell below one of its cubes is settled.
// The depth is tested first, so the layer looked up below is at most Deep.
bool CanSink(const GameState& s)
{
    if (s.PieceLayer >= s.Deep)
        return false;
    for (int x = 0; x < s.FieldCount; ++x)
        for (int y = 0; y < s.FieldCount; ++y)
            if (s.PieceOverlay[x][y] == 1 && s.Pit[s.PieceLayer + 1][x][y] == 1)
                return false;
    return true;
}

} // namespace

class InvariantsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void checkerNamesWhatBroke_data();
    void checkerNamesWhatBroke();
    void seededPlayKeepsTheInvariants_data();
    void seededPlayKeepsTheInvariants();
};

void InvariantsTest::checkerNamesWhatBroke_data()
{
    QTest::addColumn<Breakage>("breakage");
    QTest::addColumn<QString>("report"); // the start of the report; empty when nothing broke

    // The overlay is rebuilt after the piece is swapped; otherwise an overlay that does not match
    // could be reported in place of the bad shape. Only the pointer to the text is captured, which
    // is enough for string literals.
    const auto shape = [](const char* cells) {
        return Breakage([cells](Rig& rig) {
            SetPiece(rig.state, cells);
            rig.rules.UpdateOverlay();
        });
    };
    QTest::newRow("sound game") << Breakage([](Rig&) {}) << "";
    QTest::newRow("turned staircase is sound") << shape("0,0 1,0 0,1") << "";
    // Layer 0 may hold cubes once the game is over. The timer has to go off together with Running,
    // or the state would break invariant 6.
    QTest::newRow("top layer full of cubes after the end") << Breakage([](Rig& rig) {
        FillLayerExcept(rig.state, 0, "");
        rig.state.Running = false;
        rig.host.timerOn = false;
    }) << "";
    QTest::newRow("six cubes") << shape("0,0 1,0 2,0 0,1 1,1 2,1") << "invariant 1";
    QTest::newRow("empty piece") << shape("") << "invariant 1";
    QTest::newRow("gap in the path") << shape("0,0 1,1") << "invariant 1";
    QTest::newRow("T shape") << shape("0,0 1,0 2,0 1,1") << "invariant 1";
    QTest::newRow("U shape") << shape("0,0 0,1 1,1 2,1 2,0") << "invariant 1";
    QTest::newRow("not normalized") << shape("1,0 1,1") << "invariant 1";
    QTest::newRow("overlay not rebuilt after a move")
        << Breakage([](Rig& rig) { rig.state.PieceX = 2; }) << "invariant 2";
    QTest::newRow("stray overlay cube")
        << Breakage([](Rig& rig) { rig.state.PieceOverlay[10][10] = 1; }) << "invariant 2";
    // The piece is two cells wide, so at x 4 it covers columns 4 and 5, while the last column of
    // the board is 4. The overlay is rebuilt, so the position is the only thing wrong.
    QTest::newRow("piece sticks out on the right") << Breakage([](Rig& rig) {
        rig.state.PieceX = 4;
        rig.rules.UpdateOverlay();
    }) << "invariant 3";
    // The overlay still shows the old position, so the report names invariant 2 even though the
    // piece also leaves the grid.
    QTest::newRow("piece box off the grid")
        << Breakage([](Rig& rig) { rig.state.PieceY = -1; }) << "invariant 2";
    QTest::newRow("below the bottom layer") << Breakage([](Rig& rig) { rig.state.PieceLayer = 11; })
                                            << "invariant 4";
    QTest::newRow("cube outside the board")
        << Breakage([](Rig& rig) { rig.state.Pit[5][5][0] = 1; }) << "invariant 5";
    QTest::newRow("cube under the bottom layer")
        << Breakage([](Rig& rig) { rig.state.Pit[11][0][0] = 1; }) << "invariant 5";
    QTest::newRow("top layer holds a cube in a game")
        << Breakage([](Rig& rig) { rig.state.Pit[0][4][4] = 1; }) << "invariant 5";
    QTest::newRow("timer without a game") << Breakage([](Rig& rig) { rig.state.Running = false; })
                                          << "invariant 6";
    QTest::newRow("pit cell holds 2") << Breakage([](Rig& rig) { rig.state.Pit[4][1][1] = 2; })
                                      << "cell values";
    QTest::newRow("overlay cell holds 2") << Breakage([](Rig& rig) { rig.state.PieceOverlay[1][1] = 2; })
                                          << "cell values";
    QTest::newRow("board bigger than the grids hold")
        << Breakage([](Rig& rig) { rig.state.FieldCount = 20; }) << "limits";
    QTest::newRow("level 5") << Breakage([](Rig& rig) { rig.state.Level = 5; }) << "level";
    QTest::newRow("negative score") << Breakage([](Rig& rig) { rig.state.Score = -1; }) << "score";
}

void InvariantsTest::checkerNamesWhatBroke()
{
    QFETCH(Breakage, breakage);
    QFETCH(QString, report);

    // The sound starting point is a three-cube piece in layer 3, with settled cubes in the bottom
    // layer 10 and in layer 4. Each breakage changes this state before the checker sees it.
    Rig rig;
    rig.StartPlaying(5, 10);
    rig.PlacePiece("0,0 1,0 1,1", 1, 1, 3);
    rig.state.Pit[10][0][0] = 1;
    rig.state.Pit[4][4][4] = 1;
    breakage(rig);

    const QString found = QString::fromStdString(CheckInvariants(rig.state, rig.host, true));
    if (report.isEmpty())
        QVERIFY2(found.isEmpty(), qPrintable(found));
    else
        QVERIFY2(found.startsWith(report), qPrintable(found));
}

// The rows go from the smallest board to the largest. Speed 5 reaches the shortest interval of 1
// after four landings, and speed 0 starts there.
void InvariantsTest::seededPlayKeepsTheInvariants_data()
{
    QTest::addColumn<uint>("seed");
    QTest::addColumn<int>("fieldCount");
    QTest::addColumn<int>("deep");
    QTest::addColumn<int>("speed");
    QTest::addColumn<int>("steps");

    QTest::newRow("3 x 3, depth 3") << 1u << 3 << 3 << 1000 << 3000;
    QTest::newRow("3 x 3, depth 8, speed 5") << 2u << 3 << 8 << 5 << 3000;
    QTest::newRow("4 x 4, depth 5") << 3u << 4 << 5 << 800 << 3000;
    QTest::newRow("5 x 5, depth 10") << 4u << 5 << 10 << 1000 << 4000;
    QTest::newRow("9 x 9, depth 12, speed 0") << 5u << 9 << 12 << 0 << 4000;
    QTest::newRow("11 x 11, depth 20") << 6u << 11 << 20 << 1600 << 4000;
    QTest::newRow("19 x 19, depth 3") << 7u << 19 << 3 << 1000 << 3000;
    QTest::newRow("19 x 19, depth 20") << 8u << 19 << 20 << 1000 << 4000;
}

void InvariantsTest::seededPlayKeepsTheInvariants()
{
    QFETCH(uint, seed);
    QFETCH(int, fieldCount);
    QFETCH(int, deep);
    QFETCH(int, speed);
    QFETCH(int, steps);

    Rig rig(seed);
    FakeCreationHooks hooks(rig.log, rig.state);
    hooks.settings = {{"FieldCount", fieldCount}, {"Deep", deep}, {"Speed", speed}};
    rig.rules.Create(hooks);
    // The player has a generator of its own, so its choices do not use up numbers meant for the
    // pieces. The same seed repeats a run, but another standard library may spread the numbers
    // differently.
    std::mt19937 player(seed * 7919u);
    // The result lies between 0 and below - 1, so below must be at least 1.
    const auto roll = [&](int below) { return std::uniform_int_distribution<int>(0, below - 1)(player); };

    bool placed = false;
    std::string brokenAtRedraw;
    rig.host.onRedraw = [&] {
        // Only the first broken report is kept, and the main loop checks it after the action. A
        // failed QVERIFY in here would leave just the callback.
        if (brokenAtRedraw.empty())
            brokenAtRedraw = CheckInvariants(rig.state, rig.host, placed);
    };
    int entriesAtEnd = 0;
    // The entry may be asked for only after the game has stopped and the timer is off.
    rig.host.onEnterHighScore = [&] {
        QVERIFY(!rig.state.Running);
        QVERIFY(!rig.host.timerOn);
        ++entriesAtEnd;
    };

    int landings = 0;
    int gamesOver = 0;
    int highestLevel = 0;
    for (int step = 0; step < steps; ++step) {
        // One step in four waits up to 399 seconds, the others at most 2. Long waits bring the
        // clock into new five-minute marks, while rare jumps of one to three days test times
        // beyond a day.
        rig.clock.AdvanceSeconds(roll(4) == 0 ? roll(400) : roll(3));
        if (roll(500) == 0)
            rig.clock.AdvanceSeconds(86400.0 * (1 + roll(3)));
        rig.state.StackValid = true; // the renderer has drawn the stack since the last landing
        rig.log.clear();

        const GameState before = rig.state;
        const int cubesBefore = CubesInPit(before);
        const int intervalBefore = rig.host.interval;
        const int entriesBefore = rig.host.highScoreEntries;
        const bool timerBefore = rig.host.timerOn;
        const QString where = QStringLiteral("step %1").arg(step);

        const int action = roll(100);
        enum class Did { NewGame, Tick, Command, HardDrop, Pause, Wait } did = Did::Wait;
        // A running game is restarted in 1 of 100 steps, an idle one in 25, so games mostly get to
        // run on while a finished one is soon replaced. The ranges that follow are ticks up to 39,
        // commands to 74, hard drops to 84, pauses to 89 and waiting for the rest.
        if (action < (before.Running ? 1 : 25)) {
            did = Did::NewGame;
            rig.rules.NewGame();
            placed = true;
        } else if (action < 40) {
            // The timer delivers ticks only while it is on.
            if (rig.host.timerOn) {
                did = Did::Tick;
                rig.rules.Tick();
            }
        } else if (action < 75) {
            did = Did::Command;
            // The commands run from -1 to 7; the checks below expect that none of them lands the
            // piece or changes its layer.
            rig.rules.PieceCommand(roll(9) - 1);
        } else if (action < 85) {
            did = Did::HardDrop;
            rig.rules.HardDrop();
        } else if (action < 90) {
            did = Did::Pause;
            rig.rules.TogglePause();
        }

        QVERIFY2(brokenAtRedraw.empty(), qPrintable(where + " at a redraw: " + brokenAtRedraw.c_str()));
        const std::string broken = CheckInvariants(rig.state, rig.host, placed);
        QVERIFY2(broken.empty(), qPrintable(where + ": " + broken.c_str()));

        if (!before.Running && did != Did::NewGame) {
            QVERIFY2(rig.log.empty(), qPrintable(where + ": a command acted without a game"));
            continue;
        }
        if (did == Did::NewGame) {
            // A new game clears StackValid too, so it is checked here and leaves the step before
            // that flag is read as a landing.
            QCOMPARE(rig.host.interval, std::max(speed, 1));
            QCOMPARE(rig.state.Score, 0);
            QCOMPARE(CubesInPit(rig.state), 0);
            continue;
        }

        // The flag was set to true before the action, so finding it false means that a piece has
        // landed.
        const bool landed = !rig.state.StackValid;
        const int landingsNow = landed ? 1 : 0;
        if (did == Did::Tick) {
            if (CanSink(before)) {
                QVERIFY2(!landed, qPrintable(where));
                QCOMPARE(rig.state.PieceLayer, before.PieceLayer + 1);
            } else {
                QVERIFY2(landed, qPrintable(where));
                const Landing expected = ExpectedLanding(before);
                QCOMPARE(rig.state.Score, before.Score + expected.points);
                // A full layer is removed after the landing. With 8 settled cubes on a 3 x 3 board
                // and one that completes the layer, the pit holds 8 + 1 - 9 = 0 cubes.
                QCOMPARE(CubesInPit(rig.state),
                         cubesBefore + expected.addedCubes - (expected.full ? fieldCount * fieldCount : 0));
                // A landing in the top layer ends the game, unless it fills that layer and so
                // clears it.
                const bool ends = before.PieceLayer == 0 && !expected.full;
                QCOMPARE(rig.state.Running, !ends);
            }
        } else if (did == Did::HardDrop) {
            QVERIFY2(landed, qPrintable(where + ": a hard drop always lands"));
            // The layer the piece reaches is not worked out here, so only the points for its cubes
            // are certain; a full layer adds more.
            QVERIFY(rig.state.Score >= before.Score + CubeCount(before.Piece));
            // A hard drop leaves the timer as it was (off in a pause) unless it ends the game.
            QCOMPARE(rig.host.timerOn, rig.state.Running && timerBefore);
        } else if (did == Did::Command || did == Did::Pause || did == Did::Wait) {
            QVERIFY2(!landed, qPrintable(where));
            QVERIFY(rig.state.Pit == before.Pit);
            QCOMPARE(rig.state.Score, before.Score);
            QCOMPARE(rig.state.PieceLayer, before.PieceLayer);
        }

        // Per landing the tick gets one millisecond shorter, never below one.
        QCOMPARE(rig.host.interval, landingsNow ? std::max(intervalBefore - 1, 1) : intervalBefore);
        QVERIFY(rig.state.Level >= before.Level);
        QVERIFY(rig.state.Score >= before.Score);
        landings += landingsNow;
        highestLevel = std::max(highestLevel, rig.state.Level);

        const bool ended = before.Running && !rig.state.Running;
        // Exactly one entry is asked for in the step that ends a game, and none in the other
        // steps.
        QCOMPARE(rig.host.highScoreEntries, entriesBefore + (ended ? 1 : 0));
        if (ended) {
            ++gamesOver;
            QVERIFY2(CubesInLayer(rig.state, 0) > 0, qPrintable(where + ": the game ended with an empty top layer"));
            QVERIFY(!rig.host.timerOn);
            QVERIFY(rig.host.settingsMenuEnabled);
        }
    }

    // The run has to reach what it is meant to check.
    QVERIFY2(landings > 20, qPrintable(QString::number(landings)));
    QVERIFY2(gamesOver > 0, "no game came to an end");
    QCOMPARE(entriesAtEnd, gamesOver);
    // Games start at level 2, so reaching 3 proves that the level rose at least once during the
    // run.
    QVERIFY(highestLevel >= 3);
}

QTEST_APPLESS_MAIN(InvariantsTest)
#include "tst_invariants.moc"
