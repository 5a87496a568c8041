#include "AppIcon.h"

#include <QTest>
#include <QXmlStreamReader>

class AppIconTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void scalableIconIsTheLargeDrawing()
    {
        QXmlStreamReader svg(zanto::AppIconSvg());
        int rects = 0;
        int lines = 0;
        int red = 0;
        QString viewBox;
        while (!svg.atEnd()) {
            if (svg.readNext() != QXmlStreamReader::StartElement)
                continue;
            const auto name = svg.name();
            if (name == QLatin1String("svg"))
                viewBox = svg.attributes().value(QLatin1String("viewBox")).toString();
            rects += name == QLatin1String("rect") ? 1 : 0;
            lines += name == QLatin1String("line") ? 1 : 0;
            red += svg.attributes().value(QLatin1String("fill")) == QLatin1String("#ff0000") ? 1 : 0;
        }
        QVERIFY2(!svg.hasError(), qPrintable(svg.errorString()));
        QCOMPARE(viewBox, QStringLiteral("0 0 32 32"));
        QCOMPARE(rects, 3 + 9); // three wall rings, the 3 x 3 floor
        QCOMPARE(lines, 4);     // the pit's corners
        QCOMPARE(red, 2);       // the two settled cubes
    }

    void everyThemeSizeIsPaintedAtThatSize_data()
    {
        QTest::addColumn<int>("size");
        for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
            QTest::addRow("%d", size) << size;
    }

    void everyThemeSizeIsPaintedAtThatSize()
    {
        QFETCH(int, size);
        const QImage icon = zanto::PaintAppIcon(size);
        QCOMPARE(icon.size(), QSize(size, size));
        // The floor's middle row holds the red cubes at every size.
        const QColor centreRight = icon.pixelColor(size * 21 / 32, size / 2);
        QVERIFY2(centreRight.red() > 200 && centreRight.green() < 60,
                 qPrintable(centreRight.name()));
        // Opaque from edge to edge: the rim is drawn, not left transparent.
        QCOMPARE(icon.pixelColor(0, size / 2).alpha(), 255);
    }
};

QTEST_MAIN(AppIconTest)
#include "tst_app_icon.moc"
