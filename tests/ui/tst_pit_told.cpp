#include "MainWindowFixture.h"
#include "ScriptedPrompt.h"
#include "VirtualKeys.h"

#include <QAccessible>
#include <QRegularExpression>

#include <functional>

using zanto::TForm2;
using zanto::test::Access;

namespace {

// The pit's two items: which one holds the accessibility focus, and both texts.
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

} // namespace

// What the pit tells a screen reader goes into the item that does not hold the focus, which
// then takes it; what nobody is told, the piece sinking, changes the focused item's text in
// place, so that "where am I" reads the piece where it is. A hard drop tells its landing once.
class PitToldTest : public QObject, private zanto::test::MainWindowFixture<zanto::test::ScriptedPrompt> {
    Q_OBJECT

    Told After(const std::function<void()>& action)
    {
        action();
        QCoreApplication::processEvents(); // the news of one turn of the event loop go out together
        return ItemsOf(*Get("PaintBox1"));
    }

private Q_SLOTS:
    // As the platform does when a screen reader listens; without one the pit tells nothing.
    void initTestCase() { QAccessible::setActive(true); }
    void init() { SetUp(); }
    void cleanup() { TearDown(); }

    void newsMoveTheFocusAndSinkingChangesTheTextInPlace()
    {
        WriteIni({QStringLiteral("FieldCount=5"), QStringLiteral("Deep=10")});
        TForm2& form = Start();
        Get("PaintBox1")->setFocus();
        QTRY_VERIFY(Get("PaintBox1")->hasFocus());

        const Told started = After([&] { form.NeuesSpiel1Click(nullptr); });
        QVERIFY(started.Focused >= 0);
        QVERIFY2(started.Texts[started.Focused].startsWith(QStringLiteral("Neues Spiel, 5 mal 5 Felder, 11 Schichten. Klotz ")),
                 qPrintable(started.Texts.join(QLatin1Char('|'))));

        // One column over, to whichever side the piece has room on.
        uint16_t key = zanto::vk::Right;
        const zanto::CellLayer before = Access::State(form).PieceOverlay;
        const Told moved = After([&] {
            form.FormKeyDown(nullptr, key, {});
            key = zanto::vk::Left;
            if (Access::State(form).PieceOverlay == before)
                form.FormKeyDown(nullptr, key, {});
        });
        QVERIFY(Access::State(form).PieceOverlay != before);
        QCOMPARE(moved.Focused, 1 - started.Focused);
        QVERIFY2(moved.Texts[moved.Focused].startsWith(QStringLiteral("Klotz ")), qPrintable(moved.Texts.join('|')));
        QCOMPARE(moved.Texts[started.Focused], started.Texts[started.Focused]); // the old news stays as it was

        const Told sunk = After([&] { form.Timer1Timer(nullptr); });
        QCOMPARE(sunk.Focused, moved.Focused);
        QCOMPARE(LayerOf(sunk.Texts[sunk.Focused]).toInt(), LayerOf(moved.Texts[moved.Focused]).toInt() + 1);

        const Told paused = After([&] { form.Pause1Click(nullptr); });
        QCOMPARE(paused.Focused, 1 - sunk.Focused);
        QCOMPARE(paused.Texts[paused.Focused], QStringLiteral("Pause."));

        // A hard drop's steps tell nothing; its landing tells the layer it came to rest in.
        After([&] { form.Pause1Click(nullptr); });
        key = zanto::vk::Return;
        const Told landed = After([&] { form.FormKeyDown(nullptr, key, {}); });
        QVERIFY2(landed.Texts[landed.Focused].startsWith(QStringLiteral("Gelandet in Schicht 11. Klotz ")),
                 qPrintable(landed.Texts.join('|')));
        QVERIFY2(landed.Texts[landed.Focused].contains(QStringLiteral(", Schicht 1 von 11, ")),
                 qPrintable(landed.Texts.join('|')));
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
        QCOMPARE(unheard.Texts, QStringList({QString(), QString()}));
        QCOMPARE(Get("PaintBox1")->accessibleName(), QStringLiteral("Grube, leer")); // as the window came up

        const Told heard = After([] { QAccessible::setActive(true); });
        QVERIFY(heard.Focused >= 0);
        QVERIFY2(heard.Texts[heard.Focused].startsWith(QStringLiteral("Klotz ")), qPrintable(heard.Texts.join('|')));
        QVERIFY(Get("PaintBox1")->accessibleName().startsWith(QStringLiteral("Grube, ")));
        QVERIFY(!Get("PaintBox1")->accessibleDescription().isEmpty());
    }
};

QTEST_MAIN(PitToldTest)
#include "tst_pit_told.moc"
