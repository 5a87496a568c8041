/*
 * Checks UnionOf against a region that QRegion builds itself from the same list of rectangles. The
 * data function supplies the lists, first small shapes picked by hand and then random sets, and
 * the test function runs once for each row. Both results must be equal as regions and hold the
 * same number of rectangles. Listed turns a region into text, so that a failing row shows both
 * results.
 */
#include "RectUnion.h"

#include <QRandomGenerator>
#include <QTest>

#include <vector>

using namespace zanto;

// The test table stores its cells by meta-type, so addColumn and QFETCH need this vector type
// declared.
Q_DECLARE_METATYPE(std::vector<QRect>)

namespace {

// What the renderer took before: the rectangles added to a QRegion one by one.
QRegion AddedOneByOne(const std::vector<QRect>& rects)
{
    QRegion region;
    for (const QRect& rect : rects)
        region += rect;
    return region;
}

QString Listed(const QRegion& region)
{
    QStringList parts;
    for (const QRect& rect : region)
        parts << QStringLiteral("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
    return parts.join(QStringLiteral("; "));
}

} // namespace

// The union is QRegion's own, rectangle for rectangle, so the screen is told the same parts.
class RectUnionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sameAsQRegion_data()
    {
        QTest::addColumn<std::vector<QRect>>("rects");
        QTest::newRow("none") << std::vector<QRect>{};
        // A rectangle of width 0 and a null one cover no pixel, so the expected region is empty
        // although the list is not.
        QTest::newRow("empty ones only") << std::vector<QRect>{QRect(3, 3, 0, 5), QRect()};
        QTest::newRow("one") << std::vector<QRect>{QRect(2, 3, 4, 5)};
        QTest::newRow("the same twice") << std::vector<QRect>{QRect(2, 3, 4, 5), QRect(2, 3, 4, 5)};
        QTest::newRow("side by side") << std::vector<QRect>{QRect(0, 0, 4, 4), QRect(4, 0, 4, 4)};
        QTest::newRow("one on the other") << std::vector<QRect>{QRect(0, 0, 4, 4), QRect(0, 4, 4, 4)};
        QTest::newRow("apart") << std::vector<QRect>{QRect(0, 0, 2, 2), QRect(5, 5, 2, 2)};
        // The strips overlap in the corners and leave a hole of 6 x 6 pixels, from 2 to 7 each
        // way.
        QTest::newRow("a frame") << std::vector<QRect>{QRect(0, 0, 10, 2), QRect(0, 8, 10, 2), QRect(0, 0, 2, 10),
                                                      QRect(8, 0, 2, 10)};
        QTest::newRow("inside another") << std::vector<QRect>{QRect(2, 2, 3, 3), QRect(0, 0, 10, 10)};
        QTest::newRow("a cross") << std::vector<QRect>{QRect(4, 0, 2, 10), QRect(0, 4, 10, 2)};
        // Each square shares a single pixel with the next: (2,2), then (4,4).
        QTest::newRow("steps") << std::vector<QRect>{QRect(0, 0, 3, 3), QRect(2, 2, 3, 3), QRect(4, 4, 3, 3)};
        QTest::newRow("negative") << std::vector<QRect>{QRect(-5, -5, 3, 7), QRect(-4, -1, 6, 2)};
        // Many boxes at random, as a piece's outline gives them, at several densities.
        QRandomGenerator random(20270104);
        // Counts run from 1 to 40 and start again at set 40, while reach cycles through 20 to 80.
        // The upper bound of bounded is exclusive, so sides are 1 to 14 and no random rectangle is
        // empty.
        for (int set = 0; set < 60; ++set) {
            std::vector<QRect> rects;
            const int count = 1 + set % 40;
            const int reach = 20 + 10 * (set % 7);
            for (int i = 0; i < count; ++i)
                rects.emplace_back(random.bounded(reach), random.bounded(reach), random.bounded(1, 15),
                                   random.bounded(1, 15));
            QTest::addRow("random %d", set) << rects;
        }
    }

    void sameAsQRegion()
    {
        QFETCH(std::vector<QRect>, rects);
        const QRegion expected = AddedOneByOne(rects);
        const QRegion got = UnionOf(rects);
        QVERIFY2(got == expected, qPrintable(Listed(got) + QStringLiteral("\nnot\n") + Listed(expected)));
        QCOMPARE(got.rectCount(), expected.rectCount());
    }
};

// QRect and QRegion work without an application object, so none is created.
QTEST_APPLESS_MAIN(RectUnionTest)
#include "tst_rect_union.moc"
