#include "AccessibleFace.h"
#include "DrawGrid.h"
#include "MainWindowFixture.h"
#include "ReaderParts.h"
#include "ScriptedPrompt.h"

#include <QAccessible>
#include <QFrame>
#include <QLabel>
#include <QMap>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QToolButton>

#include <utility>

using zanto::DrawGrid;
using zanto::TForm2;
using zanto::test::Accessible;

namespace {

// Every item below the face in the order a screen reader walks them, the face first; a
// table's cells are left out, as a reader asks the table for them.
QList<QAccessibleInterface*> Walk(QAccessibleInterface* face)
{
    QList<QAccessibleInterface*> items{face};
    if (face->role() == QAccessible::Table)
        return items;
    for (int i = 0; i < face->childCount(); ++i)
        if (QAccessibleInterface* child = face->child(i))
            items += Walk(child);
    return items;
}

bool Shown(const QAccessibleInterface* face)
{
    return !face->state().invisible && !face->state().offscreen;
}

// The names read of the shown items below the face, in reading order.
QStringList NamesRead(QAccessibleInterface* face)
{
    QStringList names;
    for (QAccessibleInterface* item : Walk(face))
        if (Shown(item) && !item->text(QAccessible::Name).isEmpty())
            names.append(item->text(QAccessible::Name));
    return names;
}

// Whether each name matches its pattern, in order; the mismatch is the message.
QString MismatchOf(const QStringList& names, const QStringList& patterns)
{
    const QString shown = QStringLiteral("read: ") + names.join(QStringLiteral(" | "));
    if (names.size() != patterns.size())
        return shown;
    for (qsizetype i = 0; i < names.size(); ++i)
        if (!QRegularExpression(QStringLiteral("^(") + patterns[i] + QStringLiteral(")$")).match(names[i]).hasMatch())
            return shown;
    return {};
}

const QStringList MenuBar{"3d-Zanto win", "Spiel", "Einstellungen"};
const QStringList ControlPanel{
    "Steuerung", "Bewegen", "Nach oben", "Nach links", "Nach rechts", "Nach unten", "Drehen und Fallen lassen",
    "Im Uhrzeigersinn drehen", "Gegen den Uhrzeigersinn drehen", "Fallen lassen", "Punkte \\d+",
    "Zeit( \\d\\d:\\d\\d:\\d\\d)?", "Level \\d+"};
const QStringList PlayArea{"Spielfläche", "Grube, .*"};

} // namespace

// The window's tree as a screen reader walks it: in screen order, each name read once, only
// what is in sight showing, one item focused.
class ReaderTreeTest : public QObject, private zanto::test::MainWindowFixture<zanto::test::ScriptedPrompt> {
    Q_OBJECT

    // A game with one landing: every value has a text.
    TForm2& StartPlayed(const QStringList& ini = {})
    {
        WriteIni(ini);
        TForm2& form = Start();
        form.NeuesSpiel1Click(nullptr);
        form.SpeedButton6Click(nullptr);
        return form;
    }

private Q_SLOTS:
    // As the platform does when a screen reader listens; without one the pit tells nothing.
    void initTestCase() { QAccessible::setActive(true); }
    void init() { SetUp(); }
    void cleanup() { TearDown(); }

    void readingOrderFollowsTheScreen_data()
    {
        QTest::addColumn<int>("side");
        QTest::addColumn<bool>("panelFirst"); // the panel lies above or left of the pit
        QTest::newRow("left") << 3 << true;
        QTest::newRow("top") << 1 << true;
        QTest::newRow("right") << 4 << false;
        QTest::newRow("bottom") << 2 << false;
    }

    // The menu bar, then the panel and the pit in the order they lie; in the panel its
    // buttons row by row, then the values with their captions, wherever the panel is docked.
    void readingOrderFollowsTheScreen()
    {
        QFETCH(int, side);
        QFETCH(bool, panelFirst);
        WriteIni({QStringLiteral("P1Align=%1").arg(side)});
        TForm2& form = Start();
        const QStringList expected = MenuBar + (panelFirst ? ControlPanel + PlayArea : PlayArea + ControlPanel);
        const QString mismatch = MismatchOf(NamesRead(Accessible(&form)), expected);
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    }

    // No name is read by two items, and in the control panel each caption by one alone: not
    // by its panel, itself and its value's relation to it.
    void eachNameIsReadOnce()
    {
        TForm2& form = StartPlayed();
        QMap<QString, int> counts;
        for (QAccessibleInterface* item : Walk(Accessible(&form)))
            if (Shown(item) && !item->text(QAccessible::Name).isEmpty())
                ++counts[item->text(QAccessible::Name)];
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            QVERIFY2(it.value() == 1, qPrintable(QStringLiteral("'%1' read by %2 items").arg(it.key()).arg(it.value())));

        QMap<QString, QStringList> readers; // a caption, and what reads it
        for (QAccessibleInterface* item : Walk(Accessible(Get("Panel1")))) {
            if (!Shown(item))
                continue;
            QStringList read{item->text(QAccessible::Name)};
            for (const auto& [label, relation] : item->relations(QAccessible::Label))
                read.append(label->text(QAccessible::Name));
            for (const QString& caption : {QStringLiteral("Punkte"), QStringLiteral("Zeit"), QStringLiteral("Level")})
                if (read.join(QLatin1Char(' ')).split(QLatin1Char(' ')).contains(caption))
                    readers[caption].append(read.join(QStringLiteral(" + ")));
        }
        QCOMPARE(readers.keys(), QStringList({"Level", "Punkte", "Zeit"}));
        for (auto it = readers.cbegin(); it != readers.cend(); ++it)
            QVERIFY2(it.value().size() == 1, qPrintable(it.key() + QStringLiteral(": ") + it.value().join(" | ")));
    }

    void rowsOutOfViewAreNotShowing_data()
    {
        QTest::addColumn<QSize>("client");
        QTest::addColumn<int>("scrolled"); // rows scrolled off the top; -1 as far as it goes
        QTest::newRow("design size, at the top") << QSize(540, 440) << 0;
        QTest::newRow("design size, at the end") << QSize(540, 440) << -1;
        QTest::newRow("low window, one row down") << QSize(540, 250) << 1;
        QTest::newRow("low window, at the end") << QSize(540, 250) << -1;
    }

    // A cell shows while the grid paints it: rows scrolled off the top and rows below the
    // last one in view are not seen.
    void rowsOutOfViewAreNotShowing()
    {
        QFETCH(QSize, client);
        QFETCH(int, scrolled);
        TForm2& form = Start();
        form.resize(form.size() + client - Get("ClientArea")->size());
        QTRY_COMPARE(Get("ClientArea")->size(), client);
        form.Punkteliste1Click(nullptr);
        auto* grid = Get<DrawGrid>("ScoreGrid");
        QScrollBar* rows = grid->verticalScrollBar();
        rows->setValue(scrolled < 0 ? rows->maximum() : scrolled);
        QSet<std::pair<int, int>> painted;
        connect(grid, &DrawGrid::DrawCell, this, [&](int col, int row) { painted.insert({col, row}); });
        grid->viewport()->repaint();
        QVERIFY(!painted.isEmpty());

        QAccessibleInterface* table = Accessible(grid);
        int unseen = 0;
        for (int row = 0; row < grid->RowCount(); ++row) {
            for (int col = 0; col < grid->ColCount(); ++col) {
                const bool seen = painted.contains({col, row});
                unseen += seen ? 0 : 1;
                QAccessibleInterface* cell = table->child(row * grid->ColCount() + col);
                QVERIFY2(Shown(cell) == seen, qPrintable(QStringLiteral("row %1, column %2").arg(row).arg(col)));
            }
        }
        QVERIFY(unseen > 0); // every case has rows out of view
    }

    // The list, open, lies over the whole pit: the pit and its items are not seen then.
    void coveredPitIsNotShowing()
    {
        TForm2& form = Start();
        QAccessibleInterface* pit = Accessible(Get("PaintBox1"));
        auto shownItems = [&] {
            QList<bool> shown{Shown(pit)};
            for (int i = 0; i < pit->childCount(); ++i)
                shown.append(Shown(pit->child(i)));
            return shown;
        };
        QCOMPARE(pit->childCount(), 3);
        QCOMPARE(shownItems(), QList<bool>({true, true, true, true}));
        form.Punkteliste1Click(nullptr);
        QVERIFY(Get("ScorePanel")->isVisible());
        QCOMPARE(shownItems(), QList<bool>({false, false, false, false}));
        Get("ScorePanel")->hide();
        QCOMPARE(shownItems(), QList<bool>({true, true, true, true}));
    }

    void groupOutOfViewIsNotRead_data()
    {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<bool>("read");
        QTest::newRow("inside") << QPoint(10, 10) << true;
        QTest::newRow("partly out") << QPoint(80, 10) << true;
        QTest::newRow("wholly out") << QPoint(120, 10) << false;
    }

    // A group is read while any part of it is in view of its holder.
    void groupOutOfViewIsNotRead()
    {
        QFETCH(QPoint, at);
        QFETCH(bool, read);
        QWidget holder;
        holder.resize(100, 100);
        auto* group = new QFrame(&holder);
        group->setGeometry(QRect(at, QSize(40, 40)));
        zanto::ExposeAsGroup(group, QStringLiteral("Gruppe"));
        holder.show();
        QAccessibleInterface* face = Accessible(group);
        QCOMPARE(face->state().invisible, !read);
        QCOMPARE(face->text(QAccessible::Name), read ? QStringLiteral("Gruppe") : QString());
    }

    // The pit holds the window's keys, and the window is not counted focused with it.
    void oneItemHasTheFocusAtStart()
    {
        TForm2& form = Start();
        QList<QObject*> focused;
        for (QAccessibleInterface* item : Walk(Accessible(&form)))
            if (item->state().focused)
                focused.append(item->object());
        QCOMPARE(focused, QList<QObject*>{Get("PaintBox1")});
    }
};

QTEST_MAIN(ReaderTreeTest)
#include "tst_reader_tree.moc"
