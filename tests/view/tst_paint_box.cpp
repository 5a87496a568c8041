#include "PaintBox.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QBackingStore>
#include <QTest>
#include <QWindow>

using namespace zanto;

namespace {

// A frame at the window's pixel density with a different colour in every pixel, so that a
// copy one pixel off or scaled shows.
QImage Pattern(int pixels, qreal ratio)
{
    QImage frame(pixels, pixels, QImage::Format_RGB32);
    for (int y = 0; y < pixels; ++y)
        for (int x = 0; x < pixels; ++x)
            frame.setPixel(x, y, qRgb(x * 7 % 256, y * 5 % 256, (x + y) % 256));
    frame.setDevicePixelRatio(ratio);
    return frame;
}

// What the window's backing store holds, at screen pixels: what goes to the screen. The
// offscreen platform keeps it in one image between paints.
QImage Shown(QWidget& window)
{
    QPaintDevice* device = window.backingStore()->paintDevice();
    if (device->devType() != QInternal::Image)
        return {};
    return static_cast<QImage*>(device)->convertToFormat(QImage::Format_RGB32);
}

// The window painted through QPainter from scratch, as the box painted it before it copied.
QImage Painted(QWidget& window)
{
    return window.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Where two pictures differ: empty when they do not.
QString Difference(const QImage& shown, const QImage& painted)
{
    if (shown.size() != painted.size())
        return QStringLiteral("sizes %1 x %2 and %3 x %4")
            .arg(shown.width()).arg(shown.height()).arg(painted.width()).arg(painted.height());
    QRect where;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (shown.pixel(x, y) != painted.pixel(x, y))
                where |= QRect(x, y, 1, 1);
    if (where.isEmpty())
        return {};
    return QStringLiteral("differ in %1, %2 .. %3, %4, first %5 against %6")
        .arg(where.left()).arg(where.top()).arg(where.right()).arg(where.bottom())
        .arg(shown.pixel(where.topLeft()), 0, 16).arg(painted.pixel(where.topLeft()), 0, 16);
}

} // namespace

// Run once at each pixel ratio (QT_SCALE_FACTOR): the copies the box makes straight into the
// window's backing store must leave every pixel of the window as drawImage and the
// background fill leave it.
class PaintBoxTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void copiesShowWhatThePainterShows_data()
    {
        QTest::addColumn<QPoint>("boxAt");
        QTest::addColumn<QPoint>("frameAt");
        QTest::addColumn<QRegion>("changed");
        QTest::newRow("even places, whole frame") << QPoint(4, 6) << QPoint(10, 8) << QRegion(0, 0, 120, 120);
        QTest::newRow("odd places, whole frame") << QPoint(5, 7) << QPoint(3, 9) << QRegion(0, 0, 120, 120);
        QTest::newRow("odd places, a part") << QPoint(5, 7) << QPoint(3, 9) << QRegion(13, 27, 41, 9);
        // At 1.5 a frame at an odd logical place starts between two screen pixels.
        QTest::newRow("odd sum of places, whole frame") << QPoint(5, 7) << QPoint(4, 8) << QRegion(0, 0, 120, 120);
        QTest::newRow("odd sum of places, a part") << QPoint(6, 8) << QPoint(3, 3) << QRegion(13, 27, 41, 9);
        QTest::newRow("a part at the frame's edge") << QPoint(1, 2) << QPoint(7, 0) << QRegion(100, 90, 20, 30);
        // The bands of an outline that moved: every one reaches the screen.
        QTest::newRow("parts apart") << QPoint(5, 7) << QPoint(3, 9)
                                     << QRegion(13, 27, 41, 9) + QRegion(70, 11, 9, 60) + QRegion(2, 100, 117, 3);
    }

    void copiesShowWhatThePainterShows()
    {
        QFETCH(QPoint, boxAt);
        QFETCH(QPoint, frameAt);
        QFETCH(QRegion, changed);
        QWidget window;
        window.resize(160, 150);
        PaintBox box(&window);
        box.setGeometry(QRect(boxAt, QSize(140, 130)));
        const qreal ratio = window.devicePixelRatioF();
        const QImage first = Pattern(qRound(120 * ratio), ratio);
        QImage second = first.copy();
        second.fill(Qt::darkCyan);
        int paints = 0;
        connect(&box, &PaintBox::Paint, &box, [&] {
            ++paints;
            box.ShowFrame(first, frameAt, QRect());
        });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(paints > 0);
        QCOMPARE(Difference(Shown(window), Painted(window)), QString());

        // The changed parts go to the screen at once; the rest keeps the first frame.
        QRegion parts;
        for (const QRect& logical : changed)
            parts += QRect(logical.topLeft() * ratio, logical.size() * ratio) & second.rect();
        QImage mixed = first.copy();
        mixed.setDevicePixelRatio(1); // the parts are in screen pixels
        {
            QPainter painter(&mixed);
            for (const QRect& part : parts)
                painter.drawImage(part.topLeft(), second, part);
        }
        mixed.setDevicePixelRatio(ratio);
        box.ShowFrame(mixed, frameAt, parts);
        const QImage shown = Shown(window);
        disconnect(&box, &PaintBox::Paint, nullptr, nullptr);
        connect(&box, &PaintBox::Paint, &box, [&] { box.ShowFrame(mixed, frameAt, QRect()); });
        QCOMPARE(Difference(shown, Painted(window)), QString());
    }
};

QTEST_MAIN(PaintBoxTest)
#include "tst_paint_box.moc"
