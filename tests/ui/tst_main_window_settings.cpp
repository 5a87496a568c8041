/*
 * Starts the real main window on a settings file written for the case and compares the game state,
 * menu ticks, geometry or rewritten file with what is expected. The data functions feed rows to
 * the test of the same name, and every row gets a window of its own through Start. A case that
 * needs a file must write it before Start, because the values are taken over as the window starts.
 * The later tests go the other way: they change settings or play a game, then close or destroy the
 * window and read the file's lines back.
 */
#include "MainWindowTestBase.h"

using namespace zanto::test;

// The window and its settings file: what a start takes from it, the menus that set it, and what a close writes.
class MainWindowSettingsTest : public MainWindowTestBase {
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls init and cleanup around every data row, not just around every test function, so
    // no row inherits the window of the row before.
    void init() { SetUpWindowTest(); }
    void cleanup() { TearDown(); }

    // The rows cover a missing file, values between the menu items, hexadecimal input, values out
    // of range and text that is no number.
    void startupTakesTheSettingsWithDefaultsAndBounds_data()
    {
        QTest::addColumn<QStringList>("file");
        QTest::addColumn<int>("fieldCount");
        QTest::addColumn<int>("deep");
        QTest::addColumn<int>("speed");
        QTest::addColumn<QStringList>("ticked");
        QTest::newRow("no file") << QStringList{} << 5 << 10 << 1000
                                 << QStringList{"N5x51", "N101", "mittel1"};
        // Deep=2 is raised to 3, while 7 and 1200 are within bounds and stay. No menu has an item
        // for any of the three, so nothing is ticked.
        QTest::newRow("values no item offers")
            << QStringList{"FieldCount=7", "Deep=2", "Speed=1200"} << 7 << 3 << 1200 << QStringList{};
        // A leading $ marks a hexadecimal number: $B is 11, the value behind N13x131.
        QTest::newRow("hex and the largest items")
            << QStringList{"FieldCount=$B", "Deep=20", "Speed=800"} << 11 << 20 << 800
            << QStringList{"N13x131", "N201", "schnell1"};
        // FieldCount is cut from 40 to 19 and Deep from 99 to 20. There is an item for 20 but none
        // for 19, so the first menu stays without a tick.
        QTest::newRow("beyond what the pit holds")
            << QStringList{"FieldCount=40", "Deep=99", "Speed=1600"} << 19 << 20 << 1600
            << QStringList{"N201", "langsam1"};
        // Text that does not parse as a whole gives the default, not its leading digits: " 12x"
        // ends as 10, not 12.
        QTest::newRow("malformed") << QStringList{"FieldCount=abc", "Deep= 12x", "Speed="} << 5 << 10 << 1000
                                   << QStringList{"N5x51", "N101", "mittel1"};
    }

    void startupTakesTheSettingsWithDefaultsAndBounds()
    {
        QFETCH(QStringList, file);
        QFETCH(int, fieldCount);
        QFETCH(int, deep);
        QFETCH(int, speed);
        QFETCH(QStringList, ticked);
        if (!file.isEmpty())
            WriteIni(file);
        TForm2& form = Start();
        const GameState& s = Access::State(form);
        QCOMPARE(s.FieldCount, fieldCount);
        QCOMPARE(s.Deep, deep);
        QCOMPARE(s.Speed, speed);
        QCOMPARE(s.EyeDistance, 5);
        QCOMPARE(Access::NewRank(form), -1);
        QVERIFY(!s.Running);

        // Names are gathered menu by menu in this fixed order, so the expected lists in the rows
        // must name the board item first, then the depth, then the speed.
        QStringList ticks;
        for (const char* menu : {"Felder1", "Tiefe1", "Geschwindigkeit1"})
            for (QAction* item : Get<QMenu>(menu)->actions())
                if (item->isChecked())
                    ticks << item->objectName();
        QCOMPARE(ticks, ticked);

        // The start-up status, never the labels' design captions.
        QCOMPARE(Get<QLabel>("LbScore")->text(), QStringLiteral("0"));
        QCOMPARE(Get<QLabel>("LbTime")->text(), QString());
        // The label reads 999 in every row, although Speed runs from 800 to 1600: before a game it
        // does not follow the setting.
        QCOMPARE(Get<QLabel>("LbSpeed")->text(), QStringLiteral("999"));
        QVERIFY(!ListShown());
        QVERIFY(Get<QMenu>("Einstellungen1")->menuAction()->isEnabled());
    }

    void controlPanelKeepsItsThicknessAndThePlayAreaTakesTheRest_data()
    {
        QTest::addColumn<QSize>("client");
        QTest::newRow("design size") << QSize(540, 440);
        QTest::newRow("low") << QSize(400, 250);
        QTest::newRow("wide") << QSize(900, 600);
    }

    void controlPanelKeepsItsThicknessAndThePlayAreaTakesTheRest()
    {
        QFETCH(QSize, client);
        TForm2& form = Start();
        QWidget* area = Get<QWidget>("ClientArea");
        // The form is taller than its client area by whatever lies outside it, so that difference
        // is added to make the area itself reach the wanted size. The layout may follow only after
        // some events, hence the waiting compare below.
        form.resize(client.width(), client.height() + (form.height() - area->height()));
        QTRY_COMPARE(area->size(), client);

        QWidget* panel1 = Get<QWidget>("Panel1");
        QWidget* panel2 = Get<QWidget>("Panel2");
        QCOMPARE(panel1->geometry(), QRect(0, 0, 97, client.height()));
        QCOMPARE(panel2->geometry(), QRect(97, 0, client.width() - 97, client.height()));
        // Stacked from the top: move, turn and drop, points, time, level; 99 pixels each,
        // and what the panel cannot hold is cut off.
        int top = 1;
        // The tops are 1, 100, 199, 298 and 397, so the last group would end at 496. At a client
        // height of 440 it is cut, at 600 all five fit.
        for (const char* group : {"Panel3", "Panel5", "Panel4", "Panel8", "Panel7"}) {
            QCOMPARE(Get<QWidget>(group)->geometry(), QRect(1, top, 95, 99));
            top += 99;
        }
        // The board square follows the play area.
        const zanto::BoardLayout layout = zanto::ComputeBoardLayout(panel2->width(), panel2->height(), 5);
        QCOMPARE(Access::State(form).CellSize, layout.CellSize);
        QCOMPARE(Access::State(form).BoardRect, layout.BoardRect);
        QVERIFY(Get<QWidget>("LbSpeed")->geometry().top() >= Get<QWidget>("Panel4")->height());
    }

    void settingsItemsSetTheirValueAndTickOnlyThemselves_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("fieldCount");
        QTest::addColumn<int>("deep");
        QTest::addColumn<int>("speed");
        // Each row changes at most one of the defaults 5, 10 and 1000. The item name is no guide
        // to the value: N13x131 sets 11.
        const struct {
            const char* name;
            int f, d, s;
        } rows[] = {{"N3x31", 3, 10, 1000},  {"N5x51", 5, 10, 1000},   {"N9x91", 9, 10, 1000},
                    {"N13x131", 11, 10, 1000}, {"N81", 5, 8, 1000},      {"N101", 5, 10, 1000},
                    {"N121", 5, 12, 1000},   {"N141", 5, 14, 1000},    {"N161", 5, 16, 1000},
                    {"N201", 5, 20, 1000},   {"langsam1", 5, 10, 1600}, {"mittel1", 5, 10, 1000},
                    {"schnell1", 5, 10, 800}};
        for (const auto& row : rows)
            QTest::newRow(row.name) << QString::fromLatin1(row.name) << row.f << row.d << row.s;
    }

    void settingsItemsSetTheirValueAndTickOnlyThemselves()
    {
        QFETCH(QString, item);
        QFETCH(int, fieldCount);
        QFETCH(int, deep);
        QFETCH(int, speed);
        TForm2& form = Start();
        // Starting the window may already have built the walls, so only a rise above this count
        // tells what the item did.
        const int wallsBefore = Access::Renderer(form)->WallsRebuilds();
        auto* action = form.findChild<QAction*>(item);
        QVERIFY(action != nullptr);
        action->trigger();
        QCOMPARE(Access::State(form).FieldCount, fieldCount);
        QCOMPARE(Access::State(form).Deep, deep);
        QCOMPARE(Access::State(form).Speed, speed);
        // mittel1 sets the default 1000 and cannot be told by its value, hence the check by name.
        // N5x51 and N101 also pick what is already set, yet they must rebuild the walls.
        const bool speedItem = speed != 1000 || item == QLatin1String("mittel1");
        // A board or depth item lays the pit out again and repaints it at once.
        QCOMPARE(Access::Renderer(form)->WallsRebuilds() > wallsBefore, !speedItem);
        for (const char* menu : {"Felder1", "Tiefe1", "Geschwindigkeit1"})
            for (QAction* each : Get<QMenu>(menu)->actions()) {
                const int value = each->property("tag").toInt();
                // An item's tag holds the value it stands for, so the one to be ticked is found by
                // comparing the tag with the value expected for its own menu.
                const bool expected = value == (QLatin1String(menu) == QLatin1String("Felder1") ? fieldCount
                                                : QLatin1String(menu) == QLatin1String("Tiefe1") ? deep
                                                                                                  : speed);
                QCOMPARE(each->isChecked(), expected);
                // No empty box beside the others: only the ticked item can hold a tick.
                QCOMPARE(each->isCheckable(), expected);
            }
        // Choosing the same item again leaves the ticks as they are.
        action->trigger();
        // Qt flips a checkable action on each trigger unless an exclusive group prevents it, so a
        // second choice would lose the tick if nothing put it back.
        QVERIFY(action->isChecked());
    }

    // Two copies of the game on one file, each with an entry, closed one after the other:
    // the second close keeps the first one's entry, and both are ranked.
    void twoCopiesClosedOneAfterTheOtherKeepBothEntries()
    {
        // Anna's 900000 is out of reach of these short games, so each copy ranks its own entry
        // second.
        WriteIni({"slScore1=900000", "slName1=Anna", "Deep=12"});
        TForm2& first = Start();
        ScriptedPrompt secondPrompt{QStringLiteral("Zweite")};
        // Both copies must be started before either closes, so that neither has the other's entry
        // in its list while playing.
        auto second = std::make_unique<TForm2>(ini_);
        Access::SetNamePrompt(*second, &secondPrompt);
        second->show();

        prompt_.Answer(QStringLiteral("Erste"));
        PlayToGameOver();
        QCOMPARE(Access::NewRank(first), 2);
        second->NeuesSpiel1Click(nullptr);
        // PlayToGameOver plays the window of the fixture, so the second one is driven directly.
        // The limit of 200 keeps a game that does not end from hanging the test.
        for (int i = 0; i < 200 && Access::State(*second).Running; ++i)
            second->SpeedButton6Click(nullptr);
        QCOMPARE(Access::NewRank(*second), 2);
        second->findChild<QAction*>(QStringLiteral("N9x91"))->trigger(); // a setting of its own

        first.close();
        second->close();
        const QStringList lines = IniLines();
        QVERIFY2(lines.contains(QStringLiteral("slName1=Anna")), qPrintable(lines.join(u'|')));
        // Which game scored more is not fixed, so either order of ranks 2 and 3 is accepted.
        QVERIFY2(lines.contains(QStringLiteral("slName2=Erste")) || lines.contains(QStringLiteral("slName3=Erste")),
                 qPrintable(lines.join(u'|')));
        QVERIFY2(lines.contains(QStringLiteral("slName2=Zweite")) || lines.contains(QStringLiteral("slName3=Zweite")),
                 qPrintable(lines.join(u'|')));
        // FieldCount comes from the copy closed last, and Deep, which neither copy changed, keeps
        // the value from the file.
        QVERIFY(lines.contains(QStringLiteral("FieldCount=9")));
        QVERIFY(lines.contains(QStringLiteral("Deep=12")));
    }

    void settingsAreWrittenOnceWhenTheWindowCloses()
    {
        WriteIni({"Remark", "Deep=12"});
        TForm2& form = Start();
        form.findChild<QAction*>(QStringLiteral("N9x91"))->trigger();
        form.NeuesSpiel1Click(nullptr); // a running game is given up without an entry
        form.showMinimized();
        QTest::qWait(20);
        // Neither choosing an item, starting a game nor minimising may touch the file.
        QCOMPARE(IniLines(), (QStringList{"Remark", "Deep=12"}));

        // Closing it while minimised: "&Beenden" is the same close.
        form.findChild<QAction*>(QStringLiteral("Beenden1"))->trigger();
        QVERIFY(form.isHidden());
        // Lines already there keep their place, even one without an equals sign, and missing keys
        // are appended after them.
        QCOMPARE(IniLines(), (QStringList{"Remark", "Deep=12", "P1Align=3", "FieldCount=9", "Speed=1000"}));
        QVERIFY(prompt_.Prefills().isEmpty());

        // With the file gone, a second write would show as a new file.
        QVERIFY(QFile::remove(ini_));
        form_.reset(); // destroying the closed window does not write again
        QVERIFY(!QFile::exists(ini_));
    }

    void destroyingAShownWindowWritesTheSettings()
    {
        TForm2& form = Start();
        Q_UNUSED(form);
        // The window is destroyed without a close before it, and the settings must still reach the
        // file. As there was none, all four keys appear with their defaults.
        form_.reset();
        QCOMPARE(IniLines(), (QStringList{"P1Align=3", "FieldCount=5", "Deep=10", "Speed=1000"}));
    }
};

QTEST_MAIN(MainWindowSettingsTest)
#include "tst_main_window_settings.moc"
