/*
 * Checks the frame around the falling pieces: creation, starting, stopping, pausing and abandoning
 * a game, the status update with its level and interval, and the choice of settings. Each test
 * builds its own Rig, whose rules take the time from rig.clock and new pieces from rig.scripted,
 * change rig.state and call the window through rig.host. The calls made on the window collect in
 * rig.log, so a test can check their order as well as the resulting state. A piece must be queued
 * before a call that brings one, and the log is cleared when only later calls matter. MarkTime
 * ties many of the tests together: it is both the time of the last status update and the start of
 * a pause.
 */
#include "CallLogText.h"
#include "GameFakes.h"
#include "Invariants.h"

#include <QtTest>

#include <algorithm>
#include <climits>

using namespace zanto;
using namespace zanto::test;

namespace {

// Times are doubles counted in days, so a pause of 10 seconds is 10 / 86400 of a day.
constexpr double Second = 1.0 / 86400.0;

// "FieldCount=1 Deep=2" into the fake settings file.
void StoreSettings(FakeCreationHooks& hooks, const QString& text)
{
    // An entry needs its '=' because at(1) reads the part behind it, and toInt() turns a text that
    // is no int into 0. An empty text stores nothing, which leaves the rules with their defaults.
    for (const QString& entry : text.split(' ', Qt::SkipEmptyParts)) {
        const QStringList pair = entry.split('=');
        hooks.settings[pair.at(0).toStdString()] = pair.at(1).toInt();
    }
}

// The window at start-up with an idle game.
void Create(Rig& rig, const QString& settings = {})
{
    FakeCreationHooks hooks(rig.log, rig.state);
    StoreSettings(hooks, settings);
    rig.rules.Create(hooks);
    // Creation makes calls of its own; without the clearing they would stand at the front of every
    // log a test compares.
    rig.log.clear();
}

// Lands pieces by hard drops until the game is over; every new piece is a single cube.
void PlayToTheEnd(Rig& rig)
{
    // The bound turns a game that never ends into a failed check below instead of a hanging test.
    for (int i = 0; i < 1000 && rig.state.Running; ++i) {
        rig.scripted.Queue({1, 1, 1});
        rig.rules.HardDrop();
    }
    // A failing QVERIFY returns from this helper only; the calling test is marked as failed but
    // runs on.
    QVERIFY(!rig.state.Running);
}

} // namespace

// Qt Test runs a _data slot first and then its test once for each row. No state passes from one
// test to the next, since the Rig is local to each.
class GameControlTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void creationRunsInOrder();
    void creationBoundsTheStoredSettings_data();
    void creationBoundsTheStoredSettings();
    void startupLevelFollowsTheClockMinute_data();
    void startupLevelFollowsTheClockMinute();
    void newGameRunsInOrder();
    void newGameStartsFromEveryState_data();
    void newGameStartsFromEveryState();
    void newGameTimerIntervalFromSpeed_data();
    void newGameTimerIntervalFromSpeed();
    void stopGameOnlyStops();
    void pauseLeavesThePauseOutOfTheTime_data();
    void pauseLeavesThePauseOutOfTheTime();
    void hardDropDuringAPauseMovesThePauseStart();
    void togglePauseWithoutAGameDoesNothing();
    void levelRisesAtFiveMinuteMarks_data();
    void levelRisesAtFiveMinuteMarks();
    void intervalShortensByOneDownToOne_data();
    void intervalShortensByOneDownToOne();
    void statusTexts_data();
    void statusTexts();
    void tickRunsOneDropStep();
    void settingsAreChosenBetweenGamesOnly_data();
    void settingsAreChosenBetweenGamesOnly();
    void abandonStopsWithoutAnEntry();
};

// The board size is read before LayoutBoard because the layout depends on it. The last five
// entries are the ones UpdateStatus() makes in statusTexts(), so creation ends with a status
// update, and that update takes the interval from 1000 to 999.
void GameControlTest::creationRunsInOrder()
{
    Rig rig;
    // Whatever the record held before, creation starts from zero.
    rig.state.Score = 77;
    rig.state.Running = true;
    rig.state.StartTime = 123.0;
    rig.state.Pit[3][2][1] = 1;
    rig.state.Level = 3;
    FakeCreationHooks hooks(rig.log, rig.state);

    rig.rules.Create(hooks);

    QCOMPARE(LogOf(rig.log), (QStringList{"SeedFrom", "LoadSettings EyeDistance 5", "Read FieldCount 5",
                                          "Read Deep 10", "Read Speed 1000", "CreateBitmaps", "LayoutBoard 5x10",
                                          "Interval 999", "LbScore 0", "LbTime ", "LbLevel 0", "LbSpeed 999"}));
    // Comparing the whole vector also proves that the generator is seeded just once, with the
    // clock's time.
    QCOMPARE(rig.scripted.seeds, std::vector<DateTime>{rig.clock.now});
    QCOMPARE(rig.state.FieldCount, 5);
    QCOMPARE(rig.state.Deep, 10);
    QCOMPARE(rig.state.Speed, 1000);
    QCOMPARE(rig.state.EyeDistance, 5);
    QCOMPARE(rig.state.Score, 0);
    // A start time of 0 means that no game has been started, which is why LbTime is logged with an
    // empty text.
    QCOMPARE(rig.state.StartTime, 0.0);
    QCOMPARE(rig.state.MarkTime, rig.clock.now);
    QCOMPARE(rig.state.Level, 0);
    QVERIFY(!rig.state.Running);
    QVERIFY(rig.state.Pit == PitGrid{});
    QVERIFY(!rig.host.timerOn);
    // CheckInvariants() answers with a description of what is broken; an empty text means that the
    // rules hold.
    const std::string broken = CheckInvariants(rig.state, rig.host, false);
    QVERIFY2(broken.empty(), broken.c_str());
}

// FieldCount is held within 3 to 19 and Deep within 3 to 20: 2 becomes 3, a board of 20 becomes
// 19, and a depth of 21 becomes 20. Speed passes through unchanged, even 0, because NewGame() puts
// its own lower limit on the interval. A name that is not stored gives 5, 10 or 1000.
void GameControlTest::creationBoundsTheStoredSettings_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("fieldCount");
    QTest::addColumn<int>("deep");
    QTest::addColumn<int>("speed");

    QTest::newRow("nothing stored") << "" << 5 << 10 << 1000;
    QTest::newRow("menu values") << "FieldCount=11 Deep=20 Speed=800" << 11 << 20 << 800;
    QTest::newRow("smallest menu values") << "FieldCount=3 Deep=8 Speed=1600" << 3 << 8 << 1600;
    QTest::newRow("board of 1 and depth 2 raised") << "FieldCount=1 Deep=2" << 3 << 3 << 1000;
    QTest::newRow("negative values raised") << "FieldCount=-7 Deep=-1" << 3 << 3 << 1000;
    QTest::newRow("largest board the grids hold") << "FieldCount=19" << 19 << 10 << 1000;
    QTest::newRow("board too big for the grids") << "FieldCount=20" << 19 << 10 << 1000;
    QTest::newRow("depth too big for the grids") << "Deep=21" << 5 << 20 << 1000;
    QTest::newRow("far too big") << "FieldCount=2147483647 Deep=2147483647" << 19 << 20 << 1000;
    QTest::newRow("speed 0 kept for the new game to handle") << "Speed=0" << 5 << 10 << 0;
}

void GameControlTest::creationBoundsTheStoredSettings()
{
    QFETCH(QString, stored);
    QFETCH(int, fieldCount);
    QFETCH(int, deep);
    QFETCH(int, speed);

    Rig rig;
    FakeCreationHooks hooks(rig.log, rig.state);
    StoreSettings(hooks, stored);
    rig.rules.Create(hooks);

    QCOMPARE(rig.state.FieldCount, fieldCount);
    QCOMPARE(rig.state.Deep, deep);
    QCOMPARE(rig.state.Speed, speed);
    // The layout already sees the bounded board.
    const std::string layout = "LayoutBoard " + std::to_string(fieldCount) + "x" + std::to_string(deep);
    // The state alone would not show a bound applied too late: the layout would already have been
    // made with the stored size.
    QVERIFY(std::find(rig.log.begin(), rig.log.end(), layout) != rig.log.end());
}

// The level starts at 0 and is raised as if the last mark were 0, a midnight and so minute 0.
// Minute 5 is a multiple of five and differs from 0, giving level 1; minute 0 is the same minute
// and gives none; 7 and 59 are no multiples of five.
void GameControlTest::startupLevelFollowsTheClockMinute_data()
{
    QTest::addColumn<int>("minute");
    QTest::addColumn<int>("level");
    QTest::newRow("minute 0") << 0 << 0;
    QTest::newRow("minute 5") << 5 << 1;
    QTest::newRow("minute 7") << 7 << 0;
    QTest::newRow("minute 30") << 30 << 1;
    QTest::newRow("minute 55") << 55 << 1;
    QTest::newRow("minute 59") << 59 << 0;
}

void GameControlTest::startupLevelFollowsTheClockMinute()
{
    QFETCH(int, minute);
    QFETCH(int, level);
    Rig rig;
    // The clock has to be set before Create(), which takes the minute from it.
    rig.clock.Set(14, minute, 20);
    FakeCreationHooks hooks(rig.log, rig.state);
    rig.rules.Create(hooks);
    QCOMPARE(rig.state.Level, level);
    QCOMPARE(rig.host.levelText, std::to_string(level));
}

void GameControlTest::newGameRunsInOrder()
{
    Rig rig;
    Create(rig, "Speed=800");
    const DateTime startup = rig.state.MarkTime;
    // Moves the clock off the start-up time, so that a start time taken from now can be told from
    // a mark that stayed behind.
    rig.clock.AdvanceSeconds(90);
    rig.scripted.Queue({1, 1, 1});
    // This text stays if no redraw happens, and then fails the check for an empty text below.
    std::string atRedraw = "not drawn";
    // Runs inside NewGame(), at the first redraw. The new piece, the level, the score and the
    // start time must be in place by then, while Running is still false; a check after NewGame()
    // returned could not see this.
    rig.host.onRedraw = [&] {
        const GameState& s = rig.state;
        atRedraw = CheckInvariants(s, rig.host, true);
        if (s.Level != 2 || s.Score != 0 || s.StartTime != rig.clock.now || s.StackValid || s.PieceLayer != 0
            || s.Running)
            atRedraw += " state at the redraw";
    };

    rig.rules.NewGame();

    QCOMPARE(LogOf(rig.log),
             (QStringList{"RedrawPit", "Timer on", "Menu off", "Interval 800", "Pause off", "HideScorePanel"}));
    QVERIFY2(atRedraw.empty(), atRedraw.c_str());
    QVERIFY(rig.state.Running);
    // Column 2 is the middle of the board, 5 wide by default.
    QCOMPARE(rig.state.PieceX, 2);
    // Neither the mark nor the labels move before the first landing.
    QCOMPARE(rig.state.MarkTime, startup);
    QCOMPARE(rig.host.scoreText, std::string("0"));
    QCOMPARE(rig.host.timeText, std::string());
    // The state is at level 2 by now; the label keeps the 0 from creation, as NewGame() makes no
    // status update.
    QCOMPARE(rig.host.levelText, std::string("0"));
}

void GameControlTest::newGameStartsFromEveryState_data()
{
    QTest::addColumn<QString>("before");
    QTest::newRow("idle") << "idle";
    QTest::newRow("playing after landings") << "playing";
    QTest::newRow("paused") << "paused";
    QTest::newRow("over") << "over";
}

void GameControlTest::newGameStartsFromEveryState()
{
    QFETCH(QString, before);

    Rig rig;
    // The small board keeps the way to the end of the game short, and the speed of 1600 gives the
    // interval a known start.
    Create(rig, "FieldCount=3 Deep=3 Speed=1600");
    if (before != "idle") {
        rig.scripted.Queue({1, 1, 1});
        rig.rules.NewGame();
        // Each landing shortens the interval by one, so three take it from 1600 to 1597. The game
        // must survive them, because the paused row can only pause a running game.
        for (int i = 0; i < 3; ++i) {
            rig.scripted.Queue({1, 1, 1});
            rig.rules.HardDrop();
        }
        QVERIFY(rig.state.Score > 0);
        QCOMPARE(rig.host.interval, 1597);
    }
    if (before == "paused") {
        rig.rules.TogglePause();
        QVERIFY(rig.host.pauseChecked);
    }
    if (before == "over")
        PlayToTheEnd(rig);
    // Playing to the end may already have made an entry, so the count is taken here and the new
    // game must not add to it.
    const int entries = rig.host.highScoreEntries;
    // Switched on by hand, so that the check below holds only if NewGame() hides the panel in
    // every phase.
    rig.host.scorePanelVisible = true;

    rig.scripted.Queue({1, 1, 1});
    rig.rules.NewGame();

    QVERIFY(rig.state.Running);
    QVERIFY(rig.host.timerOn);
    QVERIFY(!rig.host.pauseChecked);
    QVERIFY(!rig.host.scorePanelVisible);
    QVERIFY(!rig.host.settingsMenuEnabled);
    // Back to the chosen speed: the shortening from the game before must not carry over.
    QCOMPARE(rig.host.interval, 1600);
    QCOMPARE(rig.state.Score, 0);
    QCOMPARE(rig.state.Level, 2);
    QVERIFY(rig.state.Pit == PitGrid{});
    QVERIFY(!rig.state.StackValid);
    QCOMPARE(rig.host.highScoreEntries, entries);
    const std::string broken = CheckInvariants(rig.state, rig.host, true);
    QVERIFY2(broken.empty(), broken.c_str());
}

// The interval is the speed, but at least 1: 1600 stays 1600, while 0, -50 and the smallest
// integer all give 1.
void GameControlTest::newGameTimerIntervalFromSpeed_data()
{
    QTest::addColumn<int>("speed");
    QTest::addColumn<int>("interval");
    QTest::newRow("1600") << 1600 << 1600;
    QTest::newRow("1") << 1 << 1;
    QTest::newRow("0") << 0 << 1;
    QTest::newRow("-50") << -50 << 1;
    QTest::newRow("smallest integer") << INT_MIN << 1;
}

void GameControlTest::newGameTimerIntervalFromSpeed()
{
    QFETCH(int, speed);
    QFETCH(int, interval);
    Rig rig;
    Create(rig);
    // Written straight into the state, so the value reaches NewGame() as it is.
    rig.state.Speed = speed;
    rig.scripted.Queue({1, 1, 1});
    rig.rules.NewGame(); // the fake timer refuses an interval below 1
    QCOMPARE(rig.host.interval, interval);
    // Only the interval is limited; the setting itself keeps the value, even a negative one.
    QCOMPARE(rig.state.Speed, speed);
}

// Fills the pit, the piece, the score, the level and the window's flags with recognizable values
// before the stop, so that a reset of one of them would show. Only Running, the timer and the menu
// may change.
void GameControlTest::stopGameOnlyStops()
{
    Rig rig;
    rig.StartPlaying(5, 10);
    rig.PlacePiece("0,0 1,0", 1, 2, 4);
    rig.state.Pit[10][0][0] = 1;
    rig.state.Score = 310;
    rig.state.Level = 3;
    rig.host.pauseChecked = true;
    rig.host.scorePanelVisible = true;
    const GameState before = rig.state;

    rig.rules.StopGame();

    QCOMPARE(LogOf(rig.log), (QStringList{"Timer off", "Menu on"}));
    QVERIFY(!rig.state.Running);
    QVERIFY(rig.state.Pit == before.Pit);
    QVERIFY(rig.state.Piece == before.Piece);
    QVERIFY(rig.state.PieceOverlay == before.PieceOverlay);
    QCOMPARE(rig.state.PieceX, 1);
    QCOMPARE(rig.state.PieceLayer, 4);
    QCOMPARE(rig.state.Score, 310);
    QCOMPARE(rig.state.Level, 3);
    QCOMPARE(rig.state.StartTime, before.StartTime);
    QCOMPARE(rig.state.MarkTime, before.MarkTime);
    QVERIFY(rig.host.pauseChecked);
    QVERIFY(rig.host.scorePanelVisible);
}

void GameControlTest::pauseLeavesThePauseOutOfTheTime_data()
{
    QTest::addColumn<double>("pauseSeconds");
    QTest::newRow("ten seconds") << 10.0;
    QTest::newRow("three hours") << 3 * 3600.0;
    QTest::newRow("two days and a bit") << 2 * 86400.0 + 5.0;
}

// On resuming, StartTime moves forward by the length of the pause, so the time since StartTime
// leaves the pause out. The playing time is the same in each row: 30 seconds before the pause and
// 45 after it make 75, shown as 00:01:15.
void GameControlTest::pauseLeavesThePauseOutOfTheTime()
{
    QFETCH(double, pauseSeconds);

    Rig rig;
    Create(rig);
    rig.scripted.Queue({1, 1, 1});
    rig.rules.NewGame();
    const DateTime start = rig.state.StartTime;
    rig.clock.AdvanceSeconds(30);
    rig.log.clear();

    rig.rules.TogglePause();
    QCOMPARE(LogOf(rig.log), (QStringList{"Timer off", "Pause on"}));
    // The mark now holds the start of the pause, from which the resuming call works out its
    // length.
    QCOMPARE(rig.state.MarkTime, rig.clock.now);
    QVERIFY(rig.state.Running);

    rig.clock.AdvanceSeconds(pauseSeconds);
    rig.host.scorePanelVisible = true;
    rig.log.clear();
    rig.rules.TogglePause();
    QCOMPARE(LogOf(rig.log), (QStringList{"HideScorePanel", "Timer on", "Pause off"}));
    // Fractions of a day are rarely exact in a double, so the sum is compared to within a
    // thousandth of a second.
    QVERIFY(qAbs(rig.state.StartTime - (start + pauseSeconds * Second)) < 1e-3 * Second);
    QCOMPARE(rig.state.MarkTime, rig.clock.now);

    rig.clock.AdvanceSeconds(45);
    rig.scripted.Queue({1, 1, 1});
    rig.rules.HardDrop();
    QCOMPARE(rig.host.timeText, std::string("00:01:15"));
}

// The landing comes 60 + 100 seconds after the start and shows 00:02:40. It also moves the mark,
// so resuming 200 seconds later takes out only those 200. With 20 more seconds the clock is 380
// past the start, and 380 - 200 = 180 shows as 00:03:00.
void GameControlTest::hardDropDuringAPauseMovesThePauseStart()
{
    Rig rig;
    Create(rig);
    rig.scripted.Queue({1, 1, 1});
    rig.rules.NewGame();
    rig.clock.AdvanceSeconds(60);
    rig.rules.TogglePause();
    rig.clock.AdvanceSeconds(100);

    rig.scripted.Queue({1, 1, 1});
    rig.rules.HardDrop();
    // The pause so far still counts, and the landing takes over the mark.
    QCOMPARE(rig.host.timeText, std::string("00:02:40"));
    QCOMPARE(rig.state.MarkTime, rig.clock.now);
    // A landing during a pause does not resume the game.
    QVERIFY(!rig.host.timerOn);

    rig.clock.AdvanceSeconds(200);
    rig.rules.TogglePause();
    rig.clock.AdvanceSeconds(20);
    rig.scripted.Queue({1, 1, 1});
    rig.rules.HardDrop();
    QCOMPARE(rig.host.timeText, std::string("00:03:00"));
}

// Covers both states without a game, before the first one and after one has ended. A toggle there
// must not touch the mark or the start time, nor call the window.
void GameControlTest::togglePauseWithoutAGameDoesNothing()
{
    Rig rig;
    Create(rig, "FieldCount=3 Deep=3");
    const DateTime mark = rig.state.MarkTime;
    rig.clock.AdvanceSeconds(10);
    rig.rules.TogglePause();
    QVERIFY(rig.log.empty());
    QCOMPARE(rig.state.MarkTime, mark);

    rig.scripted.Queue({1, 1, 1});
    rig.rules.NewGame();
    PlayToTheEnd(rig);
    rig.log.clear();
    const GameState over = rig.state;
    rig.rules.TogglePause();
    QVERIFY(rig.log.empty());
    QCOMPARE(rig.state.MarkTime, over.MarkTime);
    QCOMPARE(rig.state.StartTime, over.StartTime);
}

// The level rises by one, up to 4, when the minute of now is a multiple of five and differs from
// the minute of the mark. Only the minutes of the hour are compared: 10:04 to 10:05 raises, 10:04
// to 10:06 has passed the multiple and does not, and 10:05 to 11:05 counts as the same minute.
void GameControlTest::levelRisesAtFiveMinuteMarks_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<double>("mark");
    QTest::addColumn<double>("now");
    QTest::addColumn<int>("raised");

    const auto at = [](int h, int m, int day = 0) { return FakeClock::At(h, m, 30, day); };
    QTest::newRow("into minute 5") << 2 << at(10, 4) << at(10, 5) << 3;
    QTest::newRow("again in the same minute") << 2 << at(10, 5) << at(10, 5) << 2;
    QTest::newRow("minute 7") << 2 << at(10, 6) << at(10, 7) << 2;
    QTest::newRow("into minute 5 from earlier") << 2 << at(10, 1) << at(10, 5) << 3;
    QTest::newRow("a mark passed without a landing") << 2 << at(10, 4) << at(10, 6) << 2;
    QTest::newRow("3 to 4") << 3 << at(10, 9) << at(10, 10) << 4;
    QTest::newRow("never above 4") << 4 << at(10, 54) << at(10, 55) << 4;
    QTest::newRow("into the new hour") << 2 << at(10, 59) << at(11, 0) << 3;
    QTest::newRow("same minute an hour later") << 2 << at(10, 5) << at(11, 5) << 2;
    QTest::newRow("next day") << 2 << at(23, 58) << at(0, 0, 1) << 3;
    QTest::newRow("start-up, mark 0") << 0 << 0.0 << at(10, 5) << 1;
    QTest::newRow("start-up at minute 0") << 0 << 0.0 << at(10, 0) << 0;
}

void GameControlTest::levelRisesAtFiveMinuteMarks()
{
    QFETCH(int, level);
    QFETCH(double, mark);
    QFETCH(double, now);
    QFETCH(int, raised);

    Rig rig;
    rig.StartPlaying(5, 10);
    rig.state.Level = level;
    rig.state.MarkTime = mark;
    rig.clock.now = now;
    rig.rules.UpdateStatus();
    QCOMPARE(rig.state.Level, raised);
    QCOMPARE(rig.host.levelText, std::to_string(raised));
    // The mark moves even when the level stays. A second landing in the same minute then finds its
    // own minute in the mark and cannot raise the level again.
    QCOMPARE(rig.state.MarkTime, now);
}

void GameControlTest::intervalShortensByOneDownToOne_data()
{
    QTest::addColumn<int>("interval");
    QTest::addColumn<int>("shortened");
    QTest::newRow("1000") << 1000 << 999;
    QTest::newRow("2") << 2 << 1;
    QTest::newRow("1 stays") << 1 << 1;
}

void GameControlTest::intervalShortensByOneDownToOne()
{
    QFETCH(int, interval);
    QFETCH(int, shortened);
    Rig rig;
    rig.StartPlaying(5, 10);
    rig.host.interval = interval;
    rig.rules.UpdateStatus();
    QCOMPARE(rig.host.interval, shortened);
    QCOMPARE(rig.host.speedText, std::to_string(shortened));
    // At 1 there is nothing left to take off, and the window's timer must not be set again: the
    // log holds an Interval entry only if the value changed.
    const bool set = std::find(rig.log.begin(), rig.log.end(), "Interval " + std::to_string(shortened))
                     != rig.log.end();
    QCOMPARE(set, interval != shortened);
}

// The time is rounded to whole milliseconds and then cut to seconds: 0.9996 s becomes 1000 ms and
// shows 00:00:01, while 59.4 s stays at 59. Whole days drop out, so 25 hours and 3 minutes show as
// 01:03:00.
void GameControlTest::statusTexts_data()
{
    QTest::addColumn<int>("score");
    QTest::addColumn<bool>("started");
    QTest::addColumn<double>("elapsedSeconds");
    QTest::addColumn<QString>("scoreText");
    QTest::addColumn<QString>("timeText");

    QTest::newRow("no game yet") << 0 << false << 500.0 << "0" << "";
    QTest::newRow("three minutes seven") << 27 << true << 187.0 << "27" << "00:03:07";
    QTest::newRow("just started") << 0 << true << 0.0 << "0" << "00:00:00";
    QTest::newRow("tenths of a second are dropped") << 1 << true << 59.4 << "1" << "00:00:59";
    QTest::newRow("999.6 ms is a second") << 1 << true << 0.9996 << "1" << "00:00:01";
    QTest::newRow("exactly one day") << 5 << true << 86400.0 << "5" << "00:00:00";
    QTest::newRow("more than a day") << 5 << true << 25 * 3600.0 + 180.0 << "5" << "01:03:00";
    QTest::newRow("largest score") << INT_MAX << true << 1.0 << "2147483647" << "00:00:01";
}

void GameControlTest::statusTexts()
{
    QFETCH(int, score);
    QFETCH(bool, started);
    QFETCH(double, elapsedSeconds);
    QFETCH(QString, scoreText);
    QFETCH(QString, timeText);

    Rig rig;
    rig.StartPlaying(5, 10);
    rig.state.Score = score;
    // A start time of 0 stands for no game yet and must give an empty time text, however far the
    // clock has moved.
    rig.state.StartTime = started ? rig.clock.now : 0.0;
    rig.clock.AdvanceSeconds(elapsedSeconds);
    rig.host.interval = 640;
    rig.rules.UpdateStatus();

    // The level has to stay at 2 here, so an elapsed time that ends in a new five-minute mark
    // would break the expected log.
    QCOMPARE(LogOf(rig.log),
             (QStringList{"Interval 639", "LbScore " + scoreText, "LbTime " + timeText, "LbLevel 2", "LbSpeed 639"}));
}

// A step that does not land only moves the piece down and redraws; the interval and the labels
// wait for a landing, so no entries for them appear.
void GameControlTest::tickRunsOneDropStep()
{
    Rig rig;
    rig.StartPlaying(5, 10);
    rig.PlacePiece("0,0", 2, 2, 0);
    rig.rules.Tick();
    QCOMPARE(rig.state.PieceLayer, 1);
    QCOMPARE(LogOf(rig.log), QStringList{"RedrawPit"});
}

namespace {

enum class GamePhase { Idle, Playing, Paused, Over };

// The rules in the given phase of a game on a 5 x 5 board, 10 deep, at speed 1000.
void EnterPhase(Rig& rig, GamePhase phase)
{
    // The phases build on each other: Paused and Over both pass through a started game, and the
    // log is emptied at the end so that a test sees only its own calls.
    Create(rig);
    if (phase == GamePhase::Idle)
        return;
    rig.scripted.Queue({1, 1, 1});
    rig.rules.NewGame();
    if (phase == GamePhase::Paused)
        rig.rules.TogglePause();
    if (phase == GamePhase::Over)
        PlayToTheEnd(rig);
    rig.log.clear();
}

} // namespace

void GameControlTest::settingsAreChosenBetweenGamesOnly_data()
{
    // The phase travels as an int, which a test column can hold without registering the enum, and
    // is cast back in the test.
    QTest::addColumn<int>("phase");
    QTest::addColumn<QString>("setting");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("taken");
    const std::pair<const char*, GamePhase> phases[] = {
        {"before the first game", GamePhase::Idle},
        {"during a game", GamePhase::Playing},
        {"during a pause", GamePhase::Paused},
        {"after a game", GamePhase::Over},
    };
    for (const auto& [name, phase] : phases) {
        // A paused game is still running, so it refuses a new setting just as one being played
        // does.
        const bool between = phase == GamePhase::Idle || phase == GamePhase::Over;
        // The values 9, 16 and 800 differ from the 5, 10 and 1000 that EnterPhase() leaves, so a
        // setting that was taken always shows.
        QTest::addRow("board size %s", name) << int(phase) << "FieldCount" << 9 << between;
        QTest::addRow("depth %s", name) << int(phase) << "Deep" << 16 << between;
        QTest::addRow("speed %s", name) << int(phase) << "Speed" << 800 << between;
    }
}

void GameControlTest::settingsAreChosenBetweenGamesOnly()
{
    QFETCH(int, phase);
    QFETCH(QString, setting);
    QFETCH(int, value);
    QFETCH(bool, taken);
    Rig rig;
    EnterPhase(rig, GamePhase(phase));
    const GameState before = rig.state;

    bool answer = false;
    // Points at the field the setting belongs to, so that the checks below serve all three
    // settings.
    int32_t GameState::*field = nullptr;
    if (setting == QLatin1String("FieldCount")) {
        answer = rig.rules.ChooseFieldCount(value);
        field = &GameState::FieldCount;
    } else if (setting == QLatin1String("Deep")) {
        answer = rig.rules.ChooseDeep(value);
        field = &GameState::Deep;
    } else {
        answer = rig.rules.ChooseSpeed(value);
        field = &GameState::Speed;
    }

    QCOMPARE(answer, taken);
    QCOMPARE(rig.state.*field, taken ? value : before.*field);
    // Nothing else changes: the pit and the last piece stay, and the window is not called.
    GameState rest = rig.state;
    // With the chosen field put back, whatever still differs from the copy is a change the call
    // should not have made.
    rest.*field = before.*field;
    QVERIFY(rest.Pit == before.Pit);
    QVERIFY(rest.PieceOverlay == before.PieceOverlay);
    QCOMPARE(rest.FieldCount, before.FieldCount);
    QCOMPARE(rest.Deep, before.Deep);
    QCOMPARE(rest.Speed, before.Speed);
    QCOMPARE(rest.Running, before.Running);
    QVERIFY(rig.log.empty());
}

// StopGame() also enables the menu, as stopGameOnlyStops() shows; Abandon() only turns the timer
// off and ends the game, leaving the score as it was.
void GameControlTest::abandonStopsWithoutAnEntry()
{
    Rig rig;
    EnterPhase(rig, GamePhase::Playing);
    const int32_t score = rig.state.Score;
    rig.rules.Abandon();
    QVERIFY(!rig.state.Running);
    QVERIFY(!rig.host.timerOn);
    QCOMPARE(rig.state.Score, score);
    // The window is going: no high-score entry, and the menus are left as they are.
    QCOMPARE(LogOf(rig.log), QStringList{"Timer off"});
    // A tick still queued finds no game.
    rig.rules.Tick();
    // The log is unchanged after the tick: with Running false it neither moves a piece nor
    // redraws.
    QCOMPARE(LogOf(rig.log), QStringList{"Timer off"});
}

// No application object or event loop is needed, because the clock and the timer are fakes and the
// tests call Tick() themselves.
QTEST_APPLESS_MAIN(GameControlTest)
#include "tst_gamecontrol.moc"
