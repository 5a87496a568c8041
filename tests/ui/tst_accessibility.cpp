#include "DrawGrid.h"
#include "MainWindowFixture.h"

#include <QAccessible>
#include <QPushButton>
#include <QToolButton>

using zanto::DrawGrid;
using zanto::TForm2;

namespace {

class NoPrompt final : public zanto::NamePrompt {
public:
    QString AskName(const QString& prefilled) override { return prefilled; }
};

QAccessibleInterface* Accessible(QObject* object)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(object);
    if (face == nullptr)
        qFatal("no accessible interface");
    return face;
}

} // namespace

// What a screen reader gets from the window, asked through Qt's accessibility layer.
class AccessibilityTest : public QObject, private zanto::test::MainWindowFixture<NoPrompt> {
    Q_OBJECT

private Q_SLOTS:
    void init() { SetUp(); }
    void cleanup() { TearDown(); }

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
        auto* widget = Get<QToolButton>(button.toLatin1().constData());
        QAccessibleInterface* face = Accessible(widget);
        QCOMPARE(face->role(), QAccessible::Button);
        QCOMPARE(face->text(QAccessible::Name), name);
        QVERIFY(face->actionInterface() != nullptr);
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
        QCOMPARE(Accessible(widget)->text(QAccessible::Name), name);
        QVERIFY(widget->toolTip().startsWith(name));
    }

    void listExposesItsRowsAndCells()
    {
        WriteIni({QStringLiteral("slScore1=1234"), QStringLiteral("slName1=Jörg"), QStringLiteral("slTime1=0:05:07"),
                  QStringLiteral("slLevel1=3"), QStringLiteral("slScore2=99"), QStringLiteral("slName2=Anna")});
        TForm2& form = Start();
        form.Punkteliste1Click(nullptr);
        auto* grid = Get<DrawGrid>("ScoreGrid");
        QAccessibleInterface* face = Accessible(grid);
        QCOMPARE(face->role(), QAccessible::Table);
        QAccessibleTableInterface* table = face->tableInterface();
        QVERIFY(table != nullptr);
        QCOMPARE(table->rowCount(), 20);
        QCOMPARE(table->columnCount(), 5);
        const QStringList headers{QStringLiteral("Platz"), QStringLiteral("Punkte"), QStringLiteral("Name"),
                                  QStringLiteral("Zeit"), QStringLiteral("L")};
        for (int col = 0; col < 5; ++col)
            QCOMPARE(table->columnDescription(col), headers[col]);
        QCOMPARE(table->rowDescription(0), QStringLiteral("1"));
        QCOMPARE(table->rowDescription(19), QStringLiteral("20"));

        const QStringList first{QStringLiteral("1"), QStringLiteral("1234"), QStringLiteral("Jörg"),
                                QStringLiteral("0:05:07"), QStringLiteral("3")};
        for (int col = 0; col < 5; ++col)
            QCOMPARE(table->cellAt(0, col)->text(QAccessible::Name), first[col]);
        QCOMPARE(table->cellAt(1, 2)->text(QAccessible::Name), QStringLiteral("Anna"));
        QCOMPARE(table->cellAt(2, 2)->text(QAccessible::Name), QString());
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
};

QTEST_MAIN(AccessibilityTest)
#include "tst_accessibility.moc"
