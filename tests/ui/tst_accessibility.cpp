#include "AccessibleFace.h"
#include "DrawGrid.h"
#include "MainWindowFixture.h"
#include "NamePromptDialog.h"
#include "ScoreGridCells.h"
#include "ScriptedPrompt.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QToolButton>

#include <utility>

using zanto::DrawGrid;
using zanto::TForm2;
using zanto::test::Accessible;
using zanto::test::Access;

// What a screen reader gets from the window, asked through Qt's accessibility layer.
class AccessibilityTest : public QObject, private zanto::test::MainWindowFixture<zanto::test::ScriptedPrompt> {
    Q_OBJECT

private Q_SLOTS:
    // As the platform does when a screen reader listens; without one the pit tells nothing.
    void initTestCase() { QAccessible::setActive(true); }
    void init() { SetUp(); }
    void cleanup() { TearDown(); }

    // "name" is the exact accessible name and the start of the tooltip; "key" is the keyboard key
    // that the tooltip must mention somewhere.
    void everySpeedButtonHasAGermanNameAndTooltip_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("key");
        QTest::newRow("left") << "SpeedButton3" << "Nach links" << "Pfeil links";
        QTest::newRow("up") << "SpeedButton2" << "Nach oben" << "Pfeil hoch";
        QTest::newRow("right") << "SpeedButton1" << "Nach rechts" << "Pfeil rechts";
        QTest::newRow("down") << "SpeedButton4" << "Nach unten" << "Pfeil runter";
        QTest::newRow("clockwise") << "SpeedButton5" << "Im Uhrzeigersinn drehen" << "Bild ab";
        QTest::newRow("counterclockwise") << "SpeedButton7" << "Gegen den Uhrzeigersinn drehen" << "Bild auf";
        QTest::newRow("drop") << "SpeedButton6" << "Fallen lassen" << "Eingabetaste";
    }

    void everySpeedButtonHasAGermanNameAndTooltip()
    {
        QFETCH(QString, button);
        QFETCH(QString, name);
        QFETCH(QString, key);
        Start();
        // The temporary from toLatin1() lives until the end of the statement, so its constData()
        // is valid during the call but must not be stored.
        auto* widget = Get<QToolButton>(button.toLatin1().constData());
        QAccessibleInterface* face = Accessible(widget);
        QCOMPARE(face->role(), QAccessible::Button);
        QCOMPARE(face->text(QAccessible::Name), name);
        QVERIFY(face->actionInterface() != nullptr);
        // The press action is what lets assistive software trigger the button without a mouse.
        QVERIFY(face->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
        const QString tip = widget->toolTip();
        QVERIFY2(tip.startsWith(name) && tip.contains(key), qPrintable(tip));
    }

    void pitAndListAreNamed_data()
    {
        QTest::addColumn<QString>("component");
        QTest::addColumn<QString>("name");
        QTest::newRow("pit") << "PaintBox1" << "Grube";
        QTest::newRow("list") << "ScoreGrid" << "Liste der Besten";
    }

    void pitAndListAreNamed()
    {
        QFETCH(QString, component);
        QFETCH(QString, name);
        Start();
        QWidget* widget = Get(component.toLatin1().constData());
        // The pit's name goes on with what lies in it.
        QVERIFY(Accessible(widget)->text(QAccessible::Name).startsWith(name));
        QVERIFY(widget->toolTip().startsWith(name));
    }

    void listExposesItsRowsAndCells()
    {
        WriteIni({QStringLiteral("slScore1=1234"), QStringLiteral("slName1=Jörg"), QStringLiteral("slTime1=0:05:07"),
                  QStringLiteral("slLevel1=3"), QStringLiteral("slScore2=99"), QStringLiteral("slName2=Anna"),
                  QStringLiteral("slScore4=7"), QStringLiteral("slTime4=0:00:40")});
        TForm2& form = Start();
        form.Punkteliste1Click(nullptr);
        auto* grid = Get<DrawGrid>("ScoreGrid");
        QAccessibleInterface* face = Accessible(grid);
        QCOMPARE(face->role(), QAccessible::Table);
        QAccessibleTableInterface* table = face->tableInterface();
        QVERIFY(table != nullptr);
        QCOMPARE(table->rowCount(), 20);
        QCOMPARE(table->columnCount(), 5);
        // The level column shows "L" and is read as "Level"; the corner above the ranks is
        // empty and read as "Platz".
        const QStringList headers{QStringLiteral("Platz"), QStringLiteral("Punkte"), QStringLiteral("Name"),
                                  QStringLiteral("Zeit"), QStringLiteral("Level")};
        for (int col = 0; col < 5; ++col) {
            QCOMPARE(table->columnDescription(col), headers[col]);
            QCOMPARE(table->cellAt(0, col)->tableCellInterface()->columnHeaderCells().value(0)->text(QAccessible::Name),
                     headers[col]);
        }
        QCOMPARE(zanto::ScoreGridCell(Access::SettingsList(form), -1, 4, 0).Text, QStringLiteral("L"));
        QCOMPARE(zanto::ScoreGridCell(Access::SettingsList(form), -1, 0, 0).Text, QString());
        QCOMPARE(table->rowDescription(0), QStringLiteral("1"));
        QCOMPARE(table->rowDescription(19), QStringLiteral("20"));

        const QStringList first{QStringLiteral("1"), QStringLiteral("1234"), QStringLiteral("Jörg"),
                                QStringLiteral("0:05:07"), QStringLiteral("3")};
        for (int col = 0; col < 5; ++col)
            QCOMPARE(table->cellAt(0, col)->text(QAccessible::Name), first[col]);
        QCOMPARE(table->cellAt(1, 2)->text(QAccessible::Name), QStringLiteral("Anna"));
        QCOMPARE(table->cellAt(2, 2)->text(QAccessible::Name), QString());
        // An entry without a name (a confirmed empty field) is said to have none, not skipped.
        QCOMPARE(table->cellAt(3, 2)->text(QAccessible::Name), QStringLiteral("ohne Namen"));
        QVERIFY(table->cellAt(20, 0) == nullptr);

        // A cell knows its place, its headers and where it is on the screen.
        QAccessibleInterface* name = table->cellAt(0, 2);
        QCOMPARE(name->role(), QAccessible::Cell);
        QCOMPARE(table->cellAt(0, 0)->role(), QAccessible::RowHeader);
        QAccessibleTableCellInterface* cell = name->tableCellInterface();
        QVERIFY(cell != nullptr);
        QCOMPARE(cell->rowIndex(), 0);
        QCOMPARE(cell->columnIndex(), 2);
        QCOMPARE(cell->columnHeaderCells().value(0)->text(QAccessible::Name), QStringLiteral("Name"));
        QCOMPARE(cell->columnHeaderCells().value(0)->role(), QAccessible::ColumnHeader);
        QCOMPARE(cell->rowHeaderCells().value(0)->text(QAccessible::Name), QStringLiteral("1"));
        QCOMPARE(name->parent(), face);
        const QRect onScreen(grid->viewport()->mapToGlobal(grid->CellRect(2, 1).topLeft()), grid->CellRect(2, 1).size());
        QCOMPARE(name->rect(), onScreen);
        QCOMPARE(face->childAt(onScreen.center().x(), onScreen.center().y()), name);

        // Children run row by row over every cell, headers first, and find their way back.
        QCOMPARE(face->childCount(), 21 * 5);
        QCOMPARE(face->child(2)->text(QAccessible::Name), QStringLiteral("Name"));
        QCOMPARE(face->child(1 * 5 + 2), name);
        for (int index : {0, 4, 5, 57, 104})
            QCOMPARE(face->indexOfChild(face->child(index)), index);

        // The grid has the focus once shown; its current cell is the focused child.
        QVERIFY(grid->hasFocus());
        QAccessibleInterface* current = face->focusChild();
        QVERIFY(current != nullptr);
        QVERIFY(current->state().focused);
        QCOMPARE(current->tableCellInterface()->rowIndex(), grid->Row() - 1);
        QCOMPARE(current->tableCellInterface()->columnIndex(), grid->Col());

        // The texts are read when asked, as the cells are painted: clearing shows at once.
        Get<QPushButton>("Button1")->click();
        QCOMPARE(table->cellAt(0, 2)->text(QAccessible::Name), QString());
        QCOMPARE(table->cellAt(0, 0)->text(QAccessible::Name), QStringLiteral("1"));
    }

    // Moving along any row, the rank cell included, says the row's rank: Qt's bridge asks the
    // cell in column 0 of a row for the row's header.
    void everyCellOfARowIsHeadedByItsRank()
    {
        TForm2& form = Start();
        form.Punkteliste1Click(nullptr);
        QAccessibleTableInterface* table = Accessible(Get("ScoreGrid"))->tableInterface();
        // All 100 cells are checked, column 0 included, where the cell has to name itself as its
        // header.
        for (int row = 0; row < 20; ++row) {
            for (int col = 0; col < 5; ++col) {
                const QList<QAccessibleInterface*> headers = table->cellAt(row, col)->tableCellInterface()->rowHeaderCells();
                QCOMPARE(headers.size(), 1);
                // Compared by address: the header must be the rank cell itself, not another
                // interface with the same text.
                QCOMPARE(headers[0], table->cellAt(row, 0));
                QCOMPARE(headers[0]->text(QAccessible::Name), QString::number(row + 1));
            }
        }
    }

    // Left from the first scrolled column enters the rank column, the row's header, which is
    // then the table's focused cell as any other current cell is; the keys walk every column
    // there and back, and Left stops at the rank. (The grid tells a listening reader the
    // focused cell at each move; with no reader here, e2e_screen_reader hears it told.)
    void everyColumnOfTheListIsReachedWithTheKeys()
    {
        WriteIni({QStringLiteral("slScore1=1234"), QStringLiteral("slName1=Jörg"), QStringLiteral("slScore2=99"),
                  QStringLiteral("slName2=Anna")});
        TForm2& form = Start();
        form.Punkteliste1Click(nullptr);
        auto* grid = Get<DrawGrid>("ScoreGrid");
        QVERIFY(grid->hasFocus());
        QCOMPARE(QPoint(grid->Col(), grid->Row()), QPoint(1, 1));
        QAccessibleInterface* face = Accessible(grid);
        const auto press = [](Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); };
        const auto current = [face] {
            QAccessibleInterface* cell = face->focusChild();
            return cell != nullptr ? QPoint(cell->tableCellInterface()->columnIndex(),
                                            cell->tableCellInterface()->rowIndex() + DrawGrid::FixedRows)
                                   : QPoint(-1, -1);
        };

        press(Qt::Key_Left);
        QCOMPARE(QPoint(grid->Col(), grid->Row()), QPoint(0, 1));
        QAccessibleInterface* rank = face->focusChild();
        QVERIFY(rank != nullptr);
        QCOMPARE(rank, face->tableInterface()->cellAt(0, 0));
        QCOMPARE(rank->role(), QAccessible::RowHeader);
        QCOMPARE(rank->text(QAccessible::Name), QStringLiteral("1"));
        QVERIFY(rank->state().focused);
        QVERIFY(rank->state().selected);
        QVERIFY(rank->state().focusable);
        QCOMPARE(face->tableInterface()->selectedCells(), QList<QAccessibleInterface*>{rank});
        // The column headers above stay headers only.
        QVERIFY(!face->tableInterface()->cellAt(-1, 0));
        QVERIFY(!face->child(0)->state().focusable);

        QList<QPoint> walked;
        for (Qt::Key key : {Qt::Key_Left, Qt::Key_Down, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right,
                            Qt::Key_Right, Qt::Key_Left, Qt::Key_Left, Qt::Key_Left, Qt::Key_Left, Qt::Key_Left}) {
            press(key);
            QCOMPARE(current(), QPoint(grid->Col(), grid->Row()));
            walked.append(current());
        }
        // Left stops at the rank, Right at the level.
        QCOMPARE(walked, (QList<QPoint>{{0, 1}, {0, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 2}, {4, 2}, {3, 2}, {2, 2}, {1, 2},
                                        {0, 2}, {0, 2}}));
        QCOMPARE(face->focusChild()->role(), QAccessible::RowHeader);
        QCOMPARE(face->focusChild()->text(QAccessible::Name), QStringLiteral("2"));
        QVERIFY(face->focusChild()->state().focused);
        // The row's other cells are headed by it as before.
        QCOMPARE(face->tableInterface()->cellAt(1, 2)->tableCellInterface()->rowHeaderCells().value(0),
                 face->focusChild());
    }

    // The focus frame is drawn on the rank cell, as on any other cell, once Left has made it
    // current; nothing else in the picture changes, and Right gives back the picture before.
    void theRankCellShowsTheFocusFrameOnceCurrent()
    {
        WriteIni({QStringLiteral("slScore1=1234"), QStringLiteral("slName1=Jörg")});
        TForm2& form = Start();
        form.Punkteliste1Click(nullptr);
        auto* grid = Get<DrawGrid>("ScoreGrid");
        QVERIFY(grid->hasFocus());
        // Qt's styles draw focus frames once the keys have moved the focus, as Tab does.
        form.setAttribute(Qt::WA_KeyboardFocusChange);
        const auto shot = [grid] { return grid->viewport()->grab().toImage(); };
        const auto press = [](Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); };
        const QImage before = shot();

        press(Qt::Key_Left);
        const QImage atRank = shot();
        const QRect rank = grid->CellRect(0, 1);
        const QRect points = grid->CellRect(1, 1);
        QCOMPARE(atRank.size(), before.size());
        bool rankChanged = false;
        bool pointsChanged = false;
        for (int y = 0; y < before.height(); ++y) {
            for (int x = 0; x < before.width(); ++x) {
                if (atRank.pixel(x, y) == before.pixel(x, y))
                    continue;
                rankChanged = rankChanged || rank.contains(x, y);
                pointsChanged = pointsChanged || points.contains(x, y);
                QVERIFY2(rank.contains(x, y) || points.contains(x, y),
                         qPrintable(QStringLiteral("changed at %1, %2").arg(x).arg(y)));
            }
        }
        QVERIFY(rankChanged);
        QVERIFY(pointsChanged);
        press(Qt::Key_Right);
        QCOMPARE(shot(), before);
    }

    // Orca speaks a menu item's name and, from its key binding, only a field Qt leaves empty:
    // the name itself carries the shortcut, as the menu shows it. The shortcut still acts and
    // the mnemonic is the same.
    void menuItemsNameTheirShortcuts_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QKeySequence>("shortcut");
        QTest::addColumn<QKeySequence>("mnemonic");
        QTest::newRow("new game") << "NeuesSpiel1" << "Neues Spiel\tF2" << QKeySequence(Qt::Key_F2)
                                  << QKeySequence(Qt::ALT | Qt::Key_N);
        QTest::newRow("pause") << "Pause1" << "Pause\tF3" << QKeySequence(Qt::Key_F3) << QKeySequence(Qt::ALT | Qt::Key_P);
        QTest::newRow("quit") << "Beenden1"
                              << QStringLiteral("Beenden\t")
                                     + QKeySequence(Qt::CTRL | Qt::Key_Q).toString(QKeySequence::NativeText)
                              << QKeySequence(Qt::CTRL | Qt::Key_Q) << QKeySequence(Qt::ALT | Qt::Key_B);
        QTest::newRow("the list, without a shortcut") << "Punkteliste1" << "Liste der Besten" << QKeySequence()
                                                      << QKeySequence(Qt::ALT | Qt::Key_L);
    }

    void menuItemsNameTheirShortcuts()
    {
        QFETCH(QString, item);
        QFETCH(QString, name);
        QFETCH(QKeySequence, shortcut);
        QFETCH(QKeySequence, mnemonic);
        Start();
        auto* action = form_->findChild<QAction*>(item);
        QVERIFY(action != nullptr);
        QAccessibleInterface* menu = Accessible(Get<QMenu>("Spiel1"));
        QAccessibleInterface* face = nullptr;
        for (int i = 0; i < menu->childCount(); ++i)
            if (menu->child(i)->object() == action)
                face = menu->child(i);
        QVERIFY(face != nullptr);
        QCOMPARE(face->text(QAccessible::Name), name);
        QCOMPARE(action->shortcut(), shortcut);
        QCOMPARE(QKeySequence::mnemonic(action->text()), mnemonic);
    }

    // Every item of every menu that has a shortcut names it, as the menu shows it.
    void everyShortcutOfTheMenusIsInItsName()
    {
        Start();
        QStringList withShortcut;
        for (QMenu* menu : form_->findChildren<QMenu*>()) {
            QAccessibleInterface* face = Accessible(menu);
            for (int i = 0; i < face->childCount(); ++i) {
                const auto* action = qobject_cast<const QAction*>(face->child(i)->object());
                if (action == nullptr || action->shortcut().isEmpty())
                    continue;
                withShortcut << action->objectName();
                const QString key = action->shortcut().toString(QKeySequence::NativeText);
                QVERIFY2(face->child(i)->text(QAccessible::Name).endsWith(u'\t' + key), qPrintable(action->objectName()));
            }
        }
        withShortcut.sort();
        QCOMPARE(withShortcut, QStringList({"Beenden1", "NeuesSpiel1", "Pause1"}));
    }

    // Shown, the menus are the very pictures they were with the plain names, which leave the
    // shortcut to the menu.
    void theMenusLookAsWithThePlainNames()
    {
        Start();
        const auto shot = [](QMenu* menu) {
            menu->popup(QPoint(300, 200));
            [&] { QVERIFY(QTest::qWaitForWindowExposed(menu)); }();
            const QImage picture = menu->grab().toImage();
            menu->hide();
            return picture;
        };
        QStringList compared;
        for (QMenu* menu : form_->findChildren<QMenu*>()) {
            const QImage now = shot(menu);
            QList<std::pair<QAction*, QString>> named;
            for (QAction* action : menu->actions()) {
                if (action->text().contains(u'\t')) {
                    named.append({action, action->text()});
                    action->setText(action->text().section(u'\t', 0, 0));
                }
            }
            const QImage plain = shot(menu);
            for (const auto& [action, text] : named)
                action->setText(text);
            QVERIFY(!now.isNull());
            QCOMPARE(now, plain);
            for (const auto& [action, text] : named)
                compared << action->objectName();
        }
        compared.sort();
        QCOMPARE(compared, QStringList({"Beenden1", "NeuesSpiel1", "Pause1"}));
    }

    void namePromptIsNamedForWhatItAsks()
    {
        // The dialog is built on its own, without starting the form, and is never shown.
        zanto::NamePromptDialog prompt;
        QAccessibleInterface* face = Accessible(&prompt);
        QCOMPARE(face->role(), QAccessible::Dialog);
        QCOMPARE(face->text(QAccessible::Name), QStringLiteral("Name eingeben"));
        QCOMPARE(prompt.windowTitle(), QStringLiteral(" ")); // the title bar stays empty
    }

    // The prompt's input line is tied to its "Name" the way Qt ties a label to its buddy.
    void promptInputIsLabelledByItsCaption()
    {
        zanto::NamePromptDialog prompt;
        const auto qtsOwn = Accessible(prompt.Edit())->relations(QAccessible::Label);
        QCOMPARE(qtsOwn.size(), 1);
        QCOMPARE(qtsOwn[0].first->text(QAccessible::Name), QStringLiteral("Name"));
    }

    void valuesAreTiedToTheirCaptions_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("score") << "Label1" << "LbScore" << "Punkte";
        QTest::newRow("time") << "Label2" << "LbTime" << "Zeit";
        QTest::newRow("level") << "Label3" << "LbLevel" << "Level";
    }

    // Read as one item, "Punkte 12", in the control panel: Orca's flat review reads names
    // only, and Orca speaks a value's caption with it as well, so neither the caption nor a
    // relation to it is left to be read a second time.
    void valuesAreTiedToTheirCaptions()
    {
        QFETCH(QString, caption);
        QFETCH(QString, value);
        QFETCH(QString, text);
        TForm2& form = Start();
        form.NeuesSpiel1Click(nullptr);
        form.SpeedButton6Click(nullptr); // a landing writes the time
        auto* captionLabel = Get<QLabel>(caption.toLatin1().constData());
        auto* valueLabel = Get<QLabel>(value.toLatin1().constData());
        QVERIFY(!valueLabel->text().isEmpty());
        QAccessibleInterface* valueFace = Accessible(valueLabel);
        QCOMPARE(valueFace->text(QAccessible::Name), text + QLatin1Char(' ') + valueLabel->text());
        QCOMPARE(valueFace->role(), QAccessible::StaticText);
        QVERIFY(!valueFace->state().invisible);
        QVERIFY(valueFace->relations().isEmpty());
        // The item lies over both, so that the mouse finds it on the caption too.
        for (const QLabel* label : {captionLabel, valueLabel})
            QVERIFY(valueFace->rect().contains(QRect(label->mapToGlobal(QPoint(0, 0)), label->size())));

        // The value is a part of the control panel itself; the caption is nobody's part.
        QAccessibleInterface* panel = Accessible(Get("Panel1"));
        QCOMPARE(valueFace->parent(), panel);
        QCOMPARE(panel->child(panel->indexOfChild(valueFace)), valueFace);
        QAccessibleInterface* captionFace = Accessible(captionLabel);
        QVERIFY(captionFace->state().invisible);
        QVERIFY(captionFace->relations().isEmpty());
        for (int i = 0; i < panel->childCount(); ++i)
            QVERIFY(panel->child(i) != captionFace);
    }

    // Qt shows a plain panel as a nameless frame; every panel in the tree is a named group,
    // and the frames around a caption and its value are not in it.
    void panelsAreNamedGroups()
    {
        TForm2& form = Start();
        form.Punkteliste1Click(nullptr); // the list's panels as well
        QSet<QObject*> inTree;
        QList<QAccessibleInterface*> open{Accessible(&form)};
        while (!open.isEmpty()) {
            QAccessibleInterface* face = open.takeLast();
            // No frame anywhere in the tree, the role Qt gives a plain panel.
            QVERIFY2(face->role() != QAccessible::Border, qPrintable(face->text(QAccessible::Name)));
            inTree.insert(face->object());
            if (face->role() == QAccessible::Table)
                continue; // cells only
            for (int i = 0; i < face->childCount(); ++i)
                open.append(face->child(i));
        }
        QStringList groups;
        for (QFrame* frame : form.findChildren<QFrame*>()) {
            if (frame->metaObject() != &QFrame::staticMetaObject)
                continue; // labels, the grid: frames of their own kinds
            if (!inTree.contains(frame)) {
                QVERIFY2(Accessible(frame)->state().invisible, qPrintable(frame->objectName()));
                continue;
            }
            groups.append(frame->objectName());
            QAccessibleInterface* face = Accessible(frame);
            QVERIFY2(face->role() == QAccessible::Grouping, qPrintable(frame->objectName()));
            QVERIFY2(!face->text(QAccessible::Name).isEmpty(), qPrintable(frame->objectName()));
        }
        groups.sort();
        QCOMPARE(groups, QStringList({"Panel1", "Panel2", "Panel3", "Panel5", "Panel6", "ScorePanel"}));
    }

    void nothingOutOfViewIsRead_data()
    {
        QTest::addColumn<int>("side");
        QTest::addColumn<QSize>("client");
        QTest::addColumn<QStringList>("read");        // values read with their captions
        QTest::addColumn<QStringList>("captionOnly"); // values cut off, read as the caption alone
        QTest::addColumn<QStringList>("unread");      // values that hold a text and are not read
        const QStringList all{"LbScore", "LbTime", "LbLevel"};
        QTest::newRow("left, design size") << 3 << QSize(540, 440) << all << QStringList{} << QStringList{"LbSpeed"};
        QTest::newRow("top, design size") << 1 << QSize(540, 440) << all << QStringList{} << QStringList{"LbSpeed"};
        QTest::newRow("right, design size") << 4 << QSize(540, 440) << all << QStringList{} << QStringList{"LbSpeed"};
        // 5 x 99 pixels of groups do not fit: the level group goes first, then the time's.
        QTest::newRow("left, low window") << 3 << QSize(540, 345) << QStringList{"LbScore", "LbTime"} << QStringList{}
                                          << QStringList{"LbSpeed", "LbLevel"};
        QTest::newRow("left, the time cut through") << 3 << QSize(540, 325) << QStringList{"LbScore"}
                                                    << QStringList{"LbTime"} << QStringList{"LbSpeed", "LbLevel"};
        QTest::newRow("bottom, narrow window") << 2 << QSize(290, 440) << QStringList{"LbScore"} << QStringList{}
                                               << QStringList{"LbSpeed", "LbTime", "LbLevel"};
    }

    void nothingOutOfViewIsRead()
    {
        QFETCH(int, side);
        QFETCH(QSize, client);
        QFETCH(QStringList, read);
        QFETCH(QStringList, captionOnly);
        QFETCH(QStringList, unread);
        WriteIni({QStringLiteral("P1Align=%1").arg(side)});
        TForm2& form = Start();
        form.NeuesSpiel1Click(nullptr);
        form.SpeedButton6Click(nullptr);
        form.resize(form.size() + client - Get("ClientArea")->size());
        QTRY_COMPARE(Get("ClientArea")->size(), client);

        const QMap<QString, QString> captions{{"LbScore", "Punkte"}, {"LbTime", "Zeit"}, {"LbLevel", "Level"}};
        auto text = [&](const QString& name) { return Get<QLabel>(name.toLatin1().constData())->text(); };
        for (const QString& name : read + captionOnly) {
            QAccessibleInterface* face = Accessible(Get(name.toLatin1().constData()));
            QVERIFY2(!face->state().invisible, qPrintable(name));
            QVERIFY(!text(name).isEmpty());
            const QString expected = read.contains(name) ? captions[name] + QLatin1Char(' ') + text(name) : captions[name];
            QCOMPARE(face->text(QAccessible::Name), expected);
        }
        for (const QString& name : unread) {
            QAccessibleInterface* face = Accessible(Get(name.toLatin1().constData()));
            QVERIFY2(face->state().invisible, qPrintable(name));
            QVERIFY2(face->text(QAccessible::Name).isEmpty(), qPrintable(name));
            QVERIFY(!text(name).isEmpty());
        }
        // Whatever is read lies wholly inside the panels that hold it, on the screen.
        const QWidget* area = Get("ClientArea");
        for (QLabel* label : Get("Panel1")->findChildren<QLabel*>()) {
            QAccessibleInterface* face = Accessible(label);
            if (face->text(QAccessible::Name).isEmpty())
                continue;
            for (const QWidget* holder = label->parentWidget(); holder != area; holder = holder->parentWidget())
                QVERIFY2(QRect(holder->mapToGlobal(QPoint(0, 0)), holder->size()).contains(face->rect()),
                         qPrintable(label->objectName() + QStringLiteral(" in ") + holder->objectName()));
        }
    }
};

QTEST_MAIN(AccessibilityTest)
#include "tst_accessibility.moc"
