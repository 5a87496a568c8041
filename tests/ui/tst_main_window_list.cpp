#include "MainWindowTestBase.h"

using namespace zanto::test;

// The list of the best: where it opens, how it shows the ranks and what it paints of stored texts.
class MainWindowListTest : public MainWindowTestBase {
    Q_OBJECT

private Q_SLOTS:
    void init() { SetUpWindowTest(); }
    void cleanup() { TearDown(); }

    // The list opens with the new entry's row in view, scrolled to it when it lies below the
    // rows shown; the game's keys in between never move the grid.
    void theListOpensAtTheNewEntry_data()
    {
        QTest::addColumn<int>("higherRanks");
        QTest::newRow("entry at the top") << 0;
        QTest::newRow("entry below the rows shown") << 18;
    }

    void theListOpensAtTheNewEntry()
    {
        QFETCH(int, higherRanks);
        QStringList lines;
        for (int rank = 1; rank <= higherRanks; ++rank)
            lines << QStringLiteral("slScore%1=100000").arg(rank) << QStringLiteral("slName%1=Vorne").arg(rank);
        WriteIni(lines);
        TForm2& form = Start();
        auto* grid = Get<zanto::DrawGrid>("ScoreGrid");

        // A first game leaves the list open with the grid holding the keys.
        PlayToGameOver();
        QVERIFY(ListShown());
        QVERIFY(grid->hasFocus());
        const int row = grid->Row();
        const int topRow = grid->TopRow();

        // The next game: arrows and Page keys steer the piece, and the grid is not moved.
        Key(Qt::Key_F2);
        for (int i = 0; i < 3; ++i)
            for (int key : {Qt::Key_PageDown, Qt::Key_Down, Qt::Key_Down, Qt::Key_Right, Qt::Key_PageDown})
                Key(key);
        QCOMPARE(grid->Row(), row);
        QCOMPARE(grid->TopRow(), topRow);
        PlayToGameOver(false);
        // Either game may have scored more: the second entry is at one of the two ranks.
        const int rank = Access::NewRank(form);
        QVERIFY(rank == higherRanks + 1 || rank == higherRanks + 2);
        QVERIFY(ListShown());

        const int rowsShown = grid->verticalScrollBar()->pageStep();
        if (higherRanks > 0)
            QVERIFY2(rank > rowsShown, "the window shows the new row unscrolled; nothing to test");
        const QRect cell = grid->CellRect(0, rank);
        QVERIFY(!cell.isEmpty());
        QVERIFY(grid->viewport()->rect().contains(cell));
        // At the top unless the row lies below what the first rows show.
        QCOMPARE(grid->TopRow(), rank <= rowsShown ? 1 : rank + 1 - rowsShown);
    }

    void theListShowsRanksTheNewRowInRedAndClears()
    {
        WriteIni({"slScore1=5000", "slName1=Anna", "slTime1=00:01:00", "slLevel1=3", "Remark without equals"});
        TForm2& form = Start();
        prompt_.Answer(QStringLiteral("Bert"));
        PlayToGameOver(); // a few points: rank 2 under Anna
        QCOMPARE(Access::NewRank(form), 2);
        QCOMPARE(prompt_.Prefills(), QStringList{QString()});

        const zanto::Settings& list = Access::SettingsList(form);
        QCOMPARE(zanto::ScoreGridCell(list, 2, 0, 5).Text, QStringLiteral("5"));
        QCOMPARE(zanto::ScoreGridCell(list, 2, 2, 1).Text, QStringLiteral("Anna"));
        QCOMPARE(zanto::ScoreGridCell(list, 2, 2, 2).Text, QStringLiteral("Bert"));
        QCOMPARE(zanto::ScoreGridCell(list, 2, 2, 0).Text, QStringLiteral("Name"));
        QCOMPARE(zanto::ScoreGridCell(list, 2, 0, 0).Text, QString());

        // Painted: the whole row 2 in red, rank number included, row 1 in black.
        auto* grid = Get<zanto::DrawGrid>("ScoreGrid");
        QVERIFY(ListShown());
        auto redIn = [&](QRect cell) {
            const QImage shot = grid->viewport()->grab().toImage();
            for (int y = cell.top(); y <= cell.bottom(); ++y)
                for (int x = cell.left(); x <= cell.right(); ++x) {
                    const QColor c = shot.pixelColor(x, y);
                    if (c.red() > 180 && c.green() < 80 && c.blue() < 80)
                        return true;
                }
            return false;
        };
        QVERIFY(redIn(grid->CellRect(0, 2)));
        QVERIFY(redIn(grid->CellRect(2, 2)));
        QVERIFY(!redIn(grid->CellRect(0, 1)));
        QVERIFY(!redIn(grid->CellRect(2, 1)));

        QTest::mouseClick(Get<QPushButton>("Button1"), Qt::LeftButton);
        QCOMPARE(Access::NewRank(form), -1);
        for (const QString& line : list.Lines())
            QVERIFY2(!line.startsWith(QLatin1String("sl")), qPrintable(line));
        QVERIFY(list.Lines().contains(QStringLiteral("Remark without equals")));
        QCOMPARE(zanto::ScoreGridCell(list, -1, 0, 2).Text, QStringLiteral("2"));
        QCOMPARE(zanto::ScoreGridCell(list, -1, 1, 2).Text, QString());
        QVERIFY(!redIn(grid->CellRect(0, 2)));
    }

    // However long a stored text, a cell paints only what it can show, and the picture is the
    // one the whole text gives: drawn here both ways, the whole text as the grid always drew
    // it and the part it draws now.
    void longStoredTextsPaintAsBefore_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("alignment");
        QTest::addColumn<int>("width");
        const QString mixed = QStringLiteral("Jörg iiii WWWW ,.;' ßÄ€ ");
        QTest::newRow("name of 255 letters") << QString(255, u'W') << int(zanto::CellAlignment::Left) << 300;
        QTest::newRow("narrow letters, left") << QString(2000, u'i') << int(zanto::CellAlignment::Left) << 300;
        QTest::newRow("mixed, left") << mixed.repeated(400) << int(zanto::CellAlignment::Left) << 300;
        // Right-aligned, a text as long as the cell may take it is drawn whole, so a score,
        // a time or a level the game wrote paints as it always did.
        QTest::newRow("longest drawn whole, right") << QString(106, u'1') << int(zanto::CellAlignment::Right) << 90;
        QTest::newRow("mixed, right") << mixed.left(20) << int(zanto::CellAlignment::Right) << 90;
        QTest::newRow("short, left") << QStringLiteral("Anna") << int(zanto::CellAlignment::Left) << 300;
    }

    void longStoredTextsPaintAsBefore()
    {
        QFETCH(QString, text);
        QFETCH(int, alignment);
        QFETCH(int, width);
        Start();
        const QFont font = Get<zanto::DrawGrid>("ScoreGrid")->font();
        const auto align = static_cast<zanto::CellAlignment>(alignment);
        const QRect cell(10, 0, width, 24);
        auto paint = [&](const QString& drawn) {
            QImage image(width + 20, 24, QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter canvas(&image);
            canvas.setFont(font);
            const QFontMetrics metrics(font);
            const int x = zanto::CellTextX(cell.left(), cell.width(), metrics.horizontalAdvance(drawn), align);
            canvas.setClipRect(cell);
            canvas.setPen(Qt::black);
            canvas.setBackgroundMode(Qt::OpaqueMode);
            canvas.setBackground(Qt::white);
            canvas.drawText(QPoint(x, cell.top() + 2 + metrics.ascent()), drawn);
            return image;
        };
        const QString part = zanto::CellVisibleText(text, width, align);
        QVERIFY(part.size() <= width + 16);
        QCOMPARE(paint(part), paint(text));
    }

    // A name of ten megabytes in the file: the list still paints, from a bounded part of it.
    void hugeStoredNamePaintsAPartOnly()
    {
        const QString huge(10 * 1024 * 1024, u'x');
        QCOMPARE(zanto::CellVisibleText(huge, 200, zanto::CellAlignment::Left), QString(216, u'x'));
        const QString tail = QStringLiteral("Ende");
        QCOMPARE(zanto::CellVisibleText(huge + tail, 200, zanto::CellAlignment::Right),
                 QString(212, u'x') + tail);
        WriteIni({"slScore1=10", QStringLiteral("slName1=") + huge.left(300)});
        TForm2& form = Start();
        form.Punkteliste1Click(nullptr);
        auto* grid = Get<zanto::DrawGrid>("ScoreGrid");
        const QImage cut = grid->viewport()->grab().toImage();
        Access::SettingsList(form).WriteString(QStringLiteral("slName1"), huge);
        QCOMPARE(grid->viewport()->grab().toImage(), cut);
    }
};

QTEST_MAIN(MainWindowListTest)
#include "tst_main_window_list.moc"
