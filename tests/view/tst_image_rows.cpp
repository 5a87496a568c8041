#include "ImageRows.h"

#include <QBackingStore>
#include <QImage>
#include <QPainter>
#include <QPicture>
#include <QTest>
#include <QWidget>

#include <optional>

using namespace zanto;

namespace {

constexpr QRgb Background = 0xff123456; // no colour of the game
constexpr QRgb Written = 0xffabcdef;

QImage Blank(QImage::Format format = QImage::Format_RGB32)
{
    QImage image(12, 5, format);
    image.fill(Background);
    return image;
}

// Paints a red square through Qt, writes a row of its own into the pixels behind the painter
// where there are any, and records what painted the box shows.
class Box : public QWidget {
public:
    Box()
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        resize(40, 30);
    }

    bool found = false;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::red);
        const std::optional<ImageRows> rows = ImageRows::Behind(painter);
        found = rows.has_value();
        if (rows)
            rows->Fill(3, 0, rows->Width(), Written);
    }
};

} // namespace

class ImageRowsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fillSetsItsColumnsCutToTheRow_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<int>("from"); // the columns expected written, from .. to - 1
        QTest::addColumn<int>("to");
        QTest::newRow("inside") << 3 << 7 << 3 << 7;
        QTest::newRow("one column") << 5 << 6 << 5 << 6;
        QTest::newRow("beyond the left edge") << -4 << 2 << 0 << 2;
        QTest::newRow("beyond the right edge") << 9 << 30 << 9 << 12;
        QTest::newRow("beyond both") << -1 << 13 << 0 << 12;
        QTest::newRow("empty") << 6 << 6 << 0 << 0;
        QTest::newRow("backwards") << 8 << 4 << 0 << 0;
        QTest::newRow("left of the row") << -9 << -2 << 0 << 0;
        QTest::newRow("right of the row") << 12 << 20 << 0 << 0;
    }

    // Only the columns asked for, of that row alone.
    void fillSetsItsColumnsCutToTheRow()
    {
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(int, from);
        QFETCH(int, to);
        QImage image = Blank();
        ImageRows(image).Fill(2, first, last, Written);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb expected = y == 2 && x >= from && x < to ? Written : Background;
                QVERIFY2(image.pixel(x, y) == expected, qPrintable(QStringLiteral("pixel %1, %2").arg(x).arg(y)));
            }
    }

    // The rows of an image are its own: a copy that shared its pixels keeps the old ones.
    void rowsOfAnImageDetachItFromItsCopies()
    {
        QImage image = Blank();
        const QImage copy = image;
        const ImageRows rows(image);
        QCOMPARE(rows.Width(), 12);
        QCOMPARE(rows.Height(), 5);
        rows.Fill(4, 0, 12, Written);
        QCOMPARE(image.pixel(7, 4), Written);
        QCOMPARE(copy.pixel(7, 4), Background);
        QCOMPARE(static_cast<const void*>(rows.Row(1)), static_cast<const void*>(image.constScanLine(1)));
    }

    void behindAPainterOnAnImage_data()
    {
        QTest::addColumn<QImage::Format>("format");
        QTest::addColumn<bool>("found");
        QTest::newRow("RGB32") << QImage::Format_RGB32 << true;
        QTest::newRow("ARGB32") << QImage::Format_ARGB32 << true;
        QTest::newRow("ARGB32, premultiplied") << QImage::Format_ARGB32_Premultiplied << true;
        QTest::newRow("RGB16, other pixels") << QImage::Format_RGB16 << false;
        QTest::newRow("RGB888, other pixels") << QImage::Format_RGB888 << false;
    }

    // What is written between two of Qt's calls lies among Qt's pixels, in the painter's own
    // image, not in a copy of it.
    void behindAPainterOnAnImage()
    {
        QFETCH(QImage::Format, format);
        QFETCH(bool, found);
        QImage image = Blank(format);
        const QImage copy = image; // the painter detaches the image from it
        QPainter painter(&image);
        painter.fillRect(0, 0, 12, 2, Qt::red);
        const std::optional<ImageRows> rows = ImageRows::Behind(painter);
        QCOMPARE(rows.has_value(), found);
        if (!found)
            return;
        rows->Fill(2, 1, 11, Written);
        painter.fillRect(0, 3, 12, 2, Qt::blue);
        painter.end();
        QCOMPARE(image.pixel(5, 1), qRgb(255, 0, 0));
        QCOMPARE(image.pixel(0, 2), Background);
        QCOMPARE(image.pixel(1, 2), Written);
        QCOMPARE(image.pixel(10, 2), Written);
        QCOMPARE(image.pixel(11, 2), Background);
        QCOMPARE(image.pixel(5, 4), qRgb(0, 0, 255));
        QCOMPARE(copy.pixel(5, 2), Background);
    }

    void noneBehindAPainterOnAPicture()
    {
        QPicture picture;
        QPainter painter(&picture);
        QVERIFY(!ImageRows::Behind(painter).has_value());
    }

    // A widget's painter paints on the window's backing store, and so do the rows behind it.
    void behindAWidgetsPainterIsTheBackingStore()
    {
        Box box;
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        box.repaint();
        QVERIFY(box.found);
        QPaintDevice* device = box.backingStore()->paintDevice();
        QCOMPARE(device->devType(), int(QInternal::Image));
        const QImage shown = static_cast<QImage*>(device)->convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shown.pixel(20, 3), Written);
        QCOMPARE(shown.pixel(20, 10), qRgb(255, 0, 0));
    }
};

QTEST_MAIN(ImageRowsTest)
#include "tst_image_rows.moc"
