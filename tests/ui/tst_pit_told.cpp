#include "MainWindowFixture.h"
#include "ScriptedPrompt.h"
#include "PitTexts.h"
#include "VirtualKeys.h"

#include <QAccessible>
#include <QRegularExpression>

#include <functional>

using zanto::TForm2;
using zanto::test::Access;

namespace {

// The pit's items: which one holds the accessibility focus, and their texts.
struct Told {
    int Focused = -1;
    QStringList Texts;
};

Told ItemsOf(QWidget& pit)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&pit);
    Told told;
    if (face == nullptr)
        return told;
    for (int index = 0; index < face->childCount(); ++index) {
        QAccessibleInterface* item = face->child(index);
        told.Texts << item->text(QAccessible::Name);
        if (item->state().focused)
            told.Focused = index;
    }
    return told;
}

QString LayerOf(const QString& text)
{
    return QRegularExpression(QStringLiteral("Schicht (\\d+) von")).match(text).captured(1);
}

// Which item holds the focus, found without reading any text: a read is what tells the pit
// that the reader has its news.
// The item the next news goes to.
int Next(int item)
{
    return (item + 1) % 3;
}

int FocusedItem(QWidget& pit)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&pit);
    for (int index = 0; face != nullptr && index < face->childCount(); ++index)
        if (face->child(index)->state().focused)
            return index;
    return -1;
}

} // namespace

// What the pit tells a screen reader goes into the item that does not hold the focus, which
// then takes it, in the short form; once the reader has read it, the item reads where things
// stand, and what nobody is told, the piece sinking, changes that in place. News told before
// the reader has read the last ones go with them, so that none is lost.
class PitToldTest : public QObject, private zanto::test::MainWindowFixture<zanto::test::ScriptedPrompt> {
    Q_OBJECT

    Told After(const std::function<void()>& action)
    {
        action();
        QCoreApplication::processEvents(); // the news of one turn of the event loop go out together
        return ItemsOf(*Get("PaintBox1"));
    }

    // A key, and its news out, unread.
    void Press(TForm2& form, uint16_t key)
    {
        form.FormKeyDown(nullptr, key, {});
        QCoreApplication::processEvents();
    }

    // Moves the piece one cell to whichever side it has room on.
    void Move(TForm2& form)
    {
        const zanto::CellLayer before = Access::State(form).PieceOverlay;
        Press(form, zanto::vk::Right);
        if (Access::State(form).PieceOverlay == before)
            Press(form, zanto::vk::Left);
        QVERIFY(Access::State(form).PieceOverlay != before);
    }

    // The pit's own texts, worked out as the reader asks for them.
    QString PitText(QAccessible::Text text)
    {
        return QAccessible::queryAccessibleInterface(Get("PaintBox1"))->text(text);
    }

    TForm2& StartGame()
    {
        WriteIni({QStringLiteral("FieldCount=5"), QStringLiteral("Deep=10")});
        TForm2& form = Start();
        QAccessible::setActive(true); // the platform says so to a window that is up
        Get("PaintBox1")->setFocus();
        [&] { QTRY_VERIFY(Get("PaintBox1")->hasFocus()); }();
        return form;
    }

private Q_SLOTS:
    // As the platform does when a screen reader listens; without one the pit tells nothing.
    void initTestCase() { QAccessible::setActive(true); }
    void init() { SetUp(); }
    void cleanup() { TearDown(); }

    void newsAreShortAndWhereAmIReadsTheRest()
    {
        TForm2& form = StartGame();
        // A landing in a fifth minute of the hour raises the level.
        const QRegularExpression cells(QStringLiteral("^[A-E][1-5]( [A-E][1-5])* noch \\d+\\.( Level \\d\\.)?$"));

        const Told started = After([&] { form.NeuesSpiel1Click(nullptr); });
        Access::Timer1(form)->setInterval(1 << 30); // the test is the clock
        QVERIFY(started.Focused >= 0);
        const QString start = started.Texts[started.Focused];
        const QString prefix = QStringLiteral("Neues Spiel, 5 mal 5 Felder, 11 Schichten. ");
        QVERIFY2(start.startsWith(prefix) && cells.match(start.mid(prefix.size())).hasMatch(), qPrintable(start));

        // Soon after the new piece, which the key has cut short: told whole, and as new.
        QTest::qWait(350);
        const Told first = After([&] { Move(form); });
        QCOMPARE(first.Focused, Next(started.Focused));
        const QString whole = first.Texts[first.Focused];
        QVERIFY2(whole.startsWith(QStringLiteral("Neu ")) && cells.match(whole.mid(4)).hasMatch(), qPrintable(whole));
        QCOMPARE(first.Texts[started.Focused], start); // the old news stays as it was

        // The next move tells the first cell only.
        QTest::qWait(350);
        const Told second = After([&] { Move(form); });
        QCOMPARE(second.Focused, Next(first.Focused));
        QVERIFY2(QRegularExpression(QStringLiteral("^[A-E][1-5] noch 10\\.$")).match(second.Texts[second.Focused]).hasMatch(),
                 qPrintable(second.Texts[second.Focused]));

        // Once read, the item reads where things stand; sinking changes that in place.
        QTest::qWait(600);
        const Told where = After([] {});
        QCOMPARE(where.Focused, second.Focused);
        QVERIFY2(where.Texts[where.Focused].endsWith(QStringLiteral(", Schicht 1 von 11, fällt noch 10. Schicht 11: leer. Stapel 0 von 11.")),
                 qPrintable(where.Texts[where.Focused]));
        const Told sunk = After([&] { form.Timer1Timer(nullptr); });
        QCOMPARE(sunk.Focused, where.Focused);
        QCOMPARE(LayerOf(sunk.Texts[sunk.Focused]), QStringLiteral("2"));
        QVERIFY(sunk.Texts[sunk.Focused].contains(QStringLiteral("fällt noch 9.")));

        const Told paused = After([&] { form.Pause1Click(nullptr); });
        QCOMPARE(paused.Focused, Next(sunk.Focused));
        QCOMPARE(paused.Texts[paused.Focused], QStringLiteral("Pause."));

        // A hard drop's steps tell nothing; its landing tells the next piece, and the long
        // form of the landing stays in the pit's description.
        After([&] { form.Pause1Click(nullptr); });
        QTest::qWait(350);
        const Told landed = After([&] { Press(form, zanto::vk::Return); });
        const QString next = landed.Texts[landed.Focused];
        QVERIFY2(next.startsWith(QStringLiteral("Neu ")) && cells.match(next.mid(4)).hasMatch(), qPrintable(landed.Texts.join('|')));
        QVERIFY2(PitText(QAccessible::Description).startsWith(QStringLiteral("Gelandet in Schicht 11. Klotz ")),
                 qPrintable(PitText(QAccessible::Description)));
    }

    // A landing by the timer a few milliseconds after a move: a reader drops a focus event
    // that a newer one follows before it has looked, so the landing's item, a new one, says
    // the move's news too. Positions that follow each other so fast are not repeated.
    void aLandingBetweenTwoKeysIsTold()
    {
        TForm2& form = StartGame();
        After([&] { form.NeuesSpiel1Click(nullptr); });
        Access::Timer1(form)->setInterval(1 << 30); // the test is the clock
        while (zanto::FallDistance(Access::State(form)) > 0)
            form.Timer1Timer(nullptr);
        QTest::qWait(1600); // the new piece long heard
        const int before = After([] {}).Focused;

        Move(form);
        const int moved = FocusedItem(*Get("PaintBox1"));
        QCOMPARE(moved, Next(before));
        form.Timer1Timer(nullptr); // the landing, the reader still busy with the key
        QCoreApplication::processEvents();
        const Told both = ItemsOf(*Get("PaintBox1"));
        QCOMPARE(both.Focused, Next(moved)); // never back to the item the reader was on
        QVERIFY2(QRegularExpression(QStringLiteral("^[A-E][1-5] liegt auf\\. Neu [A-E][1-5]( [A-E][1-5])* noch \\d+\\.( Level \\d\\.)?$"))
                     .match(both.Texts[both.Focused]).hasMatch(),
                 qPrintable(both.Texts[both.Focused]));

        // A while later the next key tells the new piece whole, on the next item, alone.
        QTest::qWait(350);
        Move(form);
        const Told next = ItemsOf(*Get("PaintBox1"));
        QCOMPARE(next.Focused, Next(both.Focused));
        QVERIFY2(QRegularExpression(QStringLiteral("^Neu [A-E][1-5]( [A-E][1-5])* noch \\d+\\.$")).match(next.Texts[next.Focused]).hasMatch(),
                 qPrintable(next.Texts[next.Focused]));
        // And two moves in a row tell only where the piece is now.
        Move(form);
        QCoreApplication::processEvents();
        Move(form);
        const Told fast = ItemsOf(*Get("PaintBox1"));
        QVERIFY2(QRegularExpression(QStringLiteral("^[A-E][1-5] noch \\d+\\.$")).match(fast.Texts[fast.Focused]).hasMatch(),
                 qPrintable(fast.Texts[fast.Focused]));
    }

    // Without a screen reader the pit works nothing out; one that starts listening in the
    // middle of a game finds the pit's name and the piece as they are, with no news.
    void aReaderStartingLateFindsThePitAsItIs()
    {
        QAccessible::setActive(false);
        TForm2& form = Start();
        Get("PaintBox1")->setFocus();
        form.NeuesSpiel1Click(nullptr);
        uint16_t key = zanto::vk::Left;
        const Told unheard = After([&] { form.FormKeyDown(nullptr, key, {}); });
        QCOMPARE(unheard.Texts, QStringList({QString(), QString(), QString()}));
        QCOMPARE(PitText(QAccessible::Name), QStringLiteral("Grube, leer"));

        const Told heard = After([] { QAccessible::setActive(true); });
        QVERIFY(heard.Focused >= 0);
        QVERIFY2(QRegularExpression(QStringLiteral("^[A-E][1-5]( [A-E][1-5])* noch 10\\.$")).match(heard.Texts[heard.Focused]).hasMatch(),
                 qPrintable(heard.Texts.join('|')));
        QVERIFY(PitText(QAccessible::Description).contains(QStringLiteral(", Schicht 1 von 11, fällt noch 10.")));
    }
};

QTEST_MAIN(PitToldTest)
#include "tst_pit_told.moc"
