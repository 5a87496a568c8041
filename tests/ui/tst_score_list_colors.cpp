#include "DrawGrid.h"
#include "MainWindowFixture.h"
#include "ScoreGridCells.h"
#include "ScriptedPrompt.h"

#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPalette>

#include <cstdlib>

using zanto::DrawGrid;
using zanto::TForm2;
using zanto::test::Access;

namespace {

// The cell as it was painted before colour schemes were considered: every text in its
// own colour.
void PaintAsBefore(const DrawGrid& grid, const zanto::Settings& settings, int32_t newRank, int col, int row,
                   QRect rect, QPainter* canvas)
{
    const zanto::ScoreCell content = zanto::ScoreGridCell(settings, newRank, col, row);
    if (content.Text.isEmpty())
        return;
    const bool fixed = col < DrawGrid::FixedCols || row < DrawGrid::FixedRows;
    canvas->setFont(grid.font());
    const QFontMetrics metrics(canvas->font());
    const int x = zanto::CellTextX(rect.left(), rect.width(), metrics.horizontalAdvance(content.Text), content.Alignment);
    canvas->setClipRect(rect);
    canvas->setPen(content.NewEntry ? QColor(255, 0, 0) : QColor(0, 0, 0));
    canvas->setBackgroundMode(Qt::OpaqueMode);
    canvas->setBackground(fixed ? grid.FixedColor() : grid.palette().color(QPalette::Base));
    canvas->drawText(QPoint(x, rect.top() + 2 + metrics.ascent()), content.Text);
}

int Distance(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

// The colour most pixels inside the cell have.
QRgb BackgroundOf(const QImage& image, QRect cell)
{
    const QRect inner = cell.adjusted(2, 2, -2, -2) & image.rect();
    QHash<QRgb, int> counts;
    for (int y = inner.top(); y <= inner.bottom(); ++y)
        for (int x = inner.left(); x <= inner.right(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb most = 0;
    int best = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > best) {
            best = it.value();
            most = it.key();
        }
    return most;
}

// The text's own colour in a painted cell: the pixel farthest from the cell's background,
// which a glyph's solid stroke covers fully. Inside the 2-pixel margin the text starts at,
// so that the focus frame of the current cell does not count.
QRgb InkOf(const QImage& image, QRect cell)
{
    const QRect inner = cell.adjusted(2, 2, -2, -2) & image.rect();
    const QRgb background = BackgroundOf(image, inner);
    QRgb ink = background;
    for (int y = inner.top(); y <= inner.bottom(); ++y)
        for (int x = inner.left(); x <= inner.right(); ++x)
            if (Distance(image.pixel(x, y), background) > Distance(ink, background))
                ink = image.pixel(x, y);
    return ink;
}

// Glyph strokes of one pixel never cover a pixel fully; close is good enough here, where the
// colours told apart are black, red and a light grey.
bool Near(QRgb ink, const QColor& expected)
{
    return Distance(ink, expected.rgb()) <= 24;
}

QByteArray Describe(QRgb ink, const QColor& expected)
{
    return (QColor(ink).name() + QStringLiteral(" instead of ") + expected.name()).toLatin1();
}

QPalette Scheme(QColor base, QColor text)
{
    QPalette palette;
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button})
        palette.setColor(role, base);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, text);
    return palette;
}

} // namespace

// The list in the colour schemes a desktop may have, read back from the painted cells.
class ScoreListColorsTest : public QObject, private zanto::test::MainWindowFixture<zanto::test::ScriptedPrompt> {
    Q_OBJECT

    static constexpr int NewRank = 2;

    // The list shown with three entries, the second one new.
    DrawGrid& ShowList(const QPalette* palette)
    {
        WriteIni({QStringLiteral("slScore1=1234"), QStringLiteral("slName1=Wilhelmine"),
                  QStringLiteral("slTime1=0:05:07"), QStringLiteral("slLevel1=3"), QStringLiteral("slScore2=99"),
                  QStringLiteral("slName2=Anna"), QStringLiteral("slTime2=0:01:00"), QStringLiteral("slLevel2=2"),
                  QStringLiteral("slScore3=7"), QStringLiteral("slName3=MMMM"), QStringLiteral("slLevel3=2")});
        TForm2& form = Start();
        if (palette != nullptr)
            form.setPalette(*palette);
        Access::SetNewRank(form, NewRank);
        form.resize(800, 700); // every column whole in view
        form.Punkteliste1Click(nullptr);
        return *Get<DrawGrid>("ScoreGrid");
    }

    static QImage Picture(DrawGrid& grid) { return grid.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); }

private Q_SLOTS:
    void init() { SetUp(); }
    void cleanup() { TearDown(); }

    void listIsUnchangedOnTheDefaultPalette()
    {
        DrawGrid& grid = ShowList(nullptr);
        const QImage now = Picture(grid);

        TForm2& form = *form_;
        QVERIFY(QObject::disconnect(&grid, &DrawGrid::DrawCell, &form, nullptr));
        connect(&grid, &DrawGrid::DrawCell, this, [&](int col, int row, QRect rect, QPainter* canvas) {
            PaintAsBefore(grid, Access::SettingsList(form), Access::NewRank(form), col, row, rect, canvas);
        });
        const QImage before = Picture(grid);
        QVERIFY(!before.isNull());
        QCOMPARE(now.size(), before.size());
        QVERIFY(now == before);
        // The comparison saw texts, not two empty grids.
        const QRect name = grid.CellRect(2, 1);
        QCOMPARE(InkOf(now, name), qRgb(0, 0, 0));
    }

    void listIsReadableOnAnyPalette_data()
    {
        QTest::addColumn<QColor>("base");
        QTest::addColumn<QColor>("text");
        QTest::addColumn<QColor>("normalInk");
        // A dark scheme: black on #232629 cannot be read, the scheme's light text can.
        QTest::newRow("dark") << QColor(0x23, 0x26, 0x29) << QColor(0xef, 0xf0, 0xf1) << QColor(0xef, 0xf0, 0xf1);
        QTest::newRow("black") << QColor(0, 0, 0) << QColor(0xff, 0xff, 0xff) << QColor(0xff, 0xff, 0xff);
        // Light enough for black: the list's own colour stays, whatever the scheme's text.
        QTest::newRow("light grey") << QColor(0xb0, 0xb0, 0xb0) << QColor(0xff, 0xff, 0xff) << QColor(0, 0, 0);
        QTest::newRow("light") << QColor(0xff, 0xff, 0xff) << QColor(0x20, 0x20, 0x60) << QColor(0, 0, 0);
    }

    void listIsReadableOnAnyPalette()
    {
        QFETCH(QColor, base);
        QFETCH(QColor, text);
        QFETCH(QColor, normalInk);
        const QPalette palette = Scheme(base, text);
        DrawGrid& grid = ShowList(&palette);
        const QImage picture = Picture(grid);
        auto inkAt = [&](int col, int row) {
            return InkOf(picture, grid.CellRect(col, row));
        };
        // The normal cells: background from the scheme, text readable on it.
        for (int col = 1; col < 5; ++col) {
            QCOMPARE(QColor(BackgroundOf(picture, grid.CellRect(col, 1))), base);
            QVERIFY2(Near(inkAt(col, 1), normalInk), Describe(inkAt(col, 1), normalInk).constData());
        }
        QVERIFY2(Near(inkAt(2, 3), normalInk), Describe(inkAt(2, 3), normalInk).constData());
        // The fixed cells stay lime with black text; the new row stays red in every cell.
        for (int col = 1; col < 5; ++col) {
            QCOMPARE(QColor(BackgroundOf(picture, grid.CellRect(col, 0))), QColor(0, 255, 0));
            QVERIFY2(Near(inkAt(col, 0), QColor(0, 0, 0)), Describe(inkAt(col, 0), QColor(0, 0, 0)).constData());
        }
        QVERIFY2(Near(inkAt(0, 1), QColor(0, 0, 0)), Describe(inkAt(0, 1), QColor(0, 0, 0)).constData());
        for (int col = 0; col < 5; ++col)
            QVERIFY2(Near(inkAt(col, NewRank), QColor(255, 0, 0)), Describe(inkAt(col, NewRank), QColor(255, 0, 0)).constData());
        // To look at the list in each scheme: ZANTO_SAVE_LIST=/tmp/list- and the PNGs follow.
        if (qEnvironmentVariableIsSet("ZANTO_SAVE_LIST"))
            picture.save(qEnvironmentVariable("ZANTO_SAVE_LIST") + QLatin1String(QTest::currentDataTag()) + ".png");
    }
};

QTEST_MAIN(ScoreListColorsTest)
#include "tst_score_list_colors.moc"
