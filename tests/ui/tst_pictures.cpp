#include "AppIcon.h"
#include "SpeedButtonPictures.h"

#include <QImage>
#include <QTest>

namespace {

bool IsRed(QColor c)
{
    return c.alpha() > 200 && c.red() > 200 && c.green() < 60 && c.blue() < 60;
}

bool IsBlue(QColor c)
{
    return c.alpha() > 200 && c.blue() > 200 && c.red() < 60 && c.green() < 60;
}

// Where in the picture most of its colour lies, in 16ths.
QPointF CentreOf(const QImage& image, bool (*color)(QColor))
{
    qreal sx = 0, sy = 0;
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (color(image.pixelColor(x, y))) {
                sx += x;
                sy += y;
                ++n;
            }
    return n == 0 ? QPointF(-1, -1) : QPointF(sx / n, sy / n);
}

} // namespace

class PicturesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theIconIsDrawnAtEverySize_data()
    {
        QTest::addColumn<int>("size");
        for (int size : {16, 24, 32, 48, 64, 128, 256})
            QTest::newRow(qPrintable(QString::number(size))) << size;
    }

    void theIconIsDrawnAtEverySize()
    {
        QFETCH(int, size);
        const QImage icon = zanto::PaintAppIcon(size);
        QCOMPARE(icon.size(), QSize(size, size));
        auto at = [&](qreal ux, qreal uy) { return icon.pixelColor(int(ux * size / 32), int(uy * size / 32)); };
        // Two red floor cells in the middle row, right of the centre; white around them.
        QVERIFY(IsRed(at(16, 16)));
        QVERIFY(IsRed(at(21, 16)));
        QVERIFY(!IsRed(at(11, 16)));
        const QColor floor = at(11, 11);
        QVERIFY(floor.red() > 200 && floor.green() > 200 && floor.blue() > 200);
        // Grey walls, dark and light.
        const QColor wall = at(5, 16);
        QVERIFY(wall.red() == wall.green() && wall.green() == wall.blue());
        QVERIFY(wall.red() > 60 && wall.red() < 230);
    }

    void buttonPicturesPointTheWayOfTheirCommand_data()
    {
        QTest::addColumn<int>("tag");
        QTest::addColumn<QPointF>("towards"); // where the arrow's colour leans from the centre
        QTest::newRow("left") << 1 << QPointF(-1, 0);
        QTest::newRow("up") << 2 << QPointF(0, -1);
        QTest::newRow("right") << 3 << QPointF(1, 0);
        QTest::newRow("down") << 4 << QPointF(0, 1);
    }

    void buttonPicturesPointTheWayOfTheirCommand()
    {
        QFETCH(int, tag);
        QFETCH(QPointF, towards);
        const QImage picture = zanto::SpeedButtonPicture(tag).toImage();
        QCOMPARE(picture.size(), QSize(16, 16));
        QCOMPARE(picture.pixelColor(0, 0).alpha(), 0);
        // The head is wider than the shaft, so the colour's centre lies towards the tip.
        const QPointF lean = CentreOf(picture, IsRed) - QPointF(7.5, 7.5);
        QVERIFY2(lean.x() * towards.x() + lean.y() * towards.y() > 0.15,
                 qPrintable(QStringLiteral("%1 %2").arg(lean.x()).arg(lean.y())));
    }

    void theTurningRingsAreMirrorsInTheirColors()
    {
        const QImage red = zanto::SpeedButtonPicture(5).toImage();
        const QImage blue = zanto::SpeedButtonPicture(6).toImage();
        QVERIFY(CentreOf(red, IsRed).x() >= 0);
        QCOMPARE(CentreOf(red, IsBlue), QPointF(-1, -1));
        QVERIFY(CentreOf(blue, IsBlue).x() >= 0);
        // Mirrored left to right: the colour's centre moves to the other side, not up or down.
        const QPointF r = CentreOf(red, IsRed);
        const QPointF b = CentreOf(blue, IsBlue);
        QVERIFY(qAbs(r.x() - (15 - b.x())) < 0.3);
        QVERIFY(qAbs(r.y() - b.y()) < 0.3);
        // The head sits at the lower-left end of the red ring, the lower-right of the blue one.
        QVERIFY(r.x() < 7.5);
        QVERIFY(b.x() > 7.5);
        // Open at the bottom: below the centre, between the ends, the ring leaves a gap.
        QVERIFY(!IsRed(red.pixelColor(8, 12)));
        QVERIFY(IsRed(red.pixelColor(8, 2)) || IsRed(red.pixelColor(7, 2)) || IsRed(red.pixelColor(8, 3)));
    }

    void picturesArePaintedForTheScreensRatio()
    {
        const QImage one = zanto::SpeedButtonPicture(3).toImage();
        const QImage two = zanto::SpeedButtonPicture(3, 2.0).toImage();
        QCOMPARE(two.size(), QSize(32, 32));
        QCOMPARE(two.devicePixelRatio(), 2.0);
        // The same drawing at twice the pixels: its red lies where it did, in logical units.
        const QPointF a = CentreOf(one, IsRed);
        const QPointF b = CentreOf(two, IsRed);
        QVERIFY(qAbs(b.x() - (2 * a.x() + 0.5)) < 0.6);
        QVERIFY(qAbs(b.y() - (2 * a.y() + 0.5)) < 0.6);
        // The button's icon hands a ratio-2 screen the picture painted for it, not one scaled up.
        const QImage fromIcon = zanto::SpeedButtonIcon(3).pixmap(QSize(16, 16), 2.0).toImage();
        QCOMPARE(fromIcon.size(), QSize(32, 32));
        QCOMPARE(fromIcon.convertToFormat(two.format()), two);
    }

    void theDropPictureIsARedTickAndOtherTagsHaveNone()
    {
        const QImage tick = zanto::SpeedButtonPicture(0).toImage();
        QVERIFY(CentreOf(tick, IsRed).x() >= 0);
        const QImage none = zanto::SpeedButtonPicture(9).toImage();
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                QCOMPARE(none.pixelColor(x, y).alpha(), 0);
    }
};

QTEST_MAIN(PicturesTest)
#include "tst_pictures.moc"
