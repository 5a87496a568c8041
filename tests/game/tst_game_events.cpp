#include "CallLogText.h"
#include "GameFakes.h"

#include <QtTest>

using namespace zanto;
using namespace zanto::test;

// What the rules tell whoever follows the game, as it happens and in the order it happens,
// on a 5 x 5 board with 11 layers.
class GameEventsTest : public QObject {
    Q_OBJECT

    static QStringList Told(const FakeEvents& events) { return LogOf(events.told); }

private Q_SLOTS:
    // A hard drop sinks layer by layer, then lands; a filled layer tells its points (the
    // floor's count twice), and the end follows the landing in the top layer.
    void landingsTellTheirLayerAndPoints_data()
    {
        QTest::addColumn<int>("layer");
        QTest::addColumn<QString>("below"); // settled cells: layer, then the cells
        QTest::addColumn<QStringList>("told");
        QTest::newRow("to the floor") << 7 << "" << QStringList{"Sank", "Sank", "Sank", "Landed 10 2 0"};
        QTest::newRow("filling the floor") << 10 << "10 all but 0,0 1,0" << QStringList{"Landed 10 2 50"};
        QTest::newRow("filling a layer above it") << 6 << "7 all but 0,0 1,0|8 0,0" << QStringList{"Sank", "Landed 7 2 25"};
        QTest::newRow("resting in the top layer") << 0 << "1 0,0" << QStringList{"Landed 0 2 0", "Ended 2"};
    }

    void landingsTellTheirLayerAndPoints()
    {
        QFETCH(int, layer);
        QFETCH(QString, below);
        QFETCH(QStringList, told);
        Rig rig;
        FakeEvents events;
        rig.rules.SetEvents(&events);
        rig.StartPlaying(5, 10);
        rig.PlacePiece("0,0 1,0", 0, 0, layer);
        for (const QString& settled : below.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
            const int at = settled.section(QLatin1Char(' '), 0, 0).toInt();
            const QString cells = settled.section(QLatin1Char(' '), 1);
            if (cells.startsWith(QStringLiteral("all but")))
                FillLayerExcept(rig.state, at, cells.mid(7).toStdString());
            else
                for (const auto& [x, y] : ParseCells(cells.toStdString()))
                    rig.state.Pit[at][x][y] = 1;
        }
        rig.scripted.Queue({1, 1, 1});
        rig.rules.HardDrop();
        QCOMPARE(Told(events), told);
    }

    // A new game, moves (one the wall stops too), a pause and its end, and a level that rises
    // at a landing in a fifth minute of the hour, after the landing.
    void theGameAroundTheLandings()
    {
        Rig rig;
        FakeEvents events;
        rig.rules.SetEvents(&events);
        rig.state.FieldCount = 5;
        rig.state.Deep = 10;
        rig.clock.Set(10, 4, 30);
        rig.scripted.Queue({1, 1, 1});
        rig.rules.NewGame();
        rig.rules.PieceCommand(PieceCode::Left);
        rig.rules.PieceCommand(PieceCode::Left);
        rig.rules.PieceCommand(PieceCode::Left); // against the wall: told all the same
        rig.rules.PieceCommand(PieceCode::TurnClockwise);
        rig.rules.TogglePause();
        rig.rules.TogglePause();
        rig.PlacePiece("0,0", 0, 0, 10);
        rig.clock.Set(10, 5, 10);
        rig.scripted.Queue({1, 1, 1});
        rig.rules.DropStep();
        QCOMPARE(Told(events), (QStringList{"Started", "Moved", "Moved", "Moved", "Moved", "Paused", "Resumed",
                                            "Landed 10 1 0", "Level 3"}));
        // Nothing is told between games, nor without a listener.
        rig.rules.Abandon();
        rig.rules.PieceCommand(PieceCode::Left);
        rig.rules.SetEvents(nullptr);
        rig.scripted.Queue({1, 1, 1});
        rig.rules.NewGame();
        QCOMPARE(events.told.size(), size_t{9});
    }
};

QTEST_GUILESS_MAIN(GameEventsTest)
#include "tst_game_events.moc"
