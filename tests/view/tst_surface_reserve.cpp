/*
 * Tests the room kept for a window's pixels, first as plain arithmetic and then on a live window.
 * The table gives RoomFor a present segment and a needed size, and states the reserve to ask for
 * and the segment that results. The last test attaches a SurfaceReserve to a widget and checks
 * that the backing store still follows the widget's size.
 */
#include "SurfaceReserve.h"

#include <QBackingStore>
#include <QTest>
#include <QWidget>

#include <optional>

using namespace zanto;

using Pixels = std::optional<qint64>;
// An empty value means no segment yet in the first column and no reserve to make in the third.
Q_DECLARE_METATYPE(Pixels)

class SurfaceReserveTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aSegmentIsMadeWithRoomWhereQtWouldMakeAFreshOne_data();
    void aSegmentIsMadeWithRoomWhereQtWouldMakeAFreshOne();
    void theStoreEndsAtTheWindowsSize();
};

void SurfaceReserveTest::aSegmentIsMadeWithRoomWhereQtWouldMakeAFreshOne_data()
{
    QTest::addColumn<Pixels>("segment");
    QTest::addColumn<qint64>("needed");
    QTest::addColumn<Pixels>("reserve");
    QTest::addColumn<qint64>("after");
    QTest::newRow("the first size seen") << Pixels() << qint64{1000} << Pixels(1500) << qint64{1500};
    QTest::newRow("a little larger, within the room") << Pixels(1500) << qint64{1200} << Pixels() << qint64{1500};
    QTest::newRow("exactly the room") << Pixels(1500) << qint64{1500} << Pixels() << qint64{1500};
    // Half as much again is expected, rounded down: 1501 * 3 / 2 gives 2251.
    QTest::newRow("beyond the room") << Pixels(1500) << qint64{1501} << Pixels(2251) << qint64{2251};
    QTest::newRow("smaller, more than half") << Pixels(1500) << qint64{751} << Pixels() << qint64{1500};
    // Qt would let the segment go; a reserve of more than half of it would keep it instead.
    QTest::newRow("half the segment") << Pixels(1500) << qint64{750} << Pixels() << qint64{750};
    // Half as much again would be 1050, above half of the present 1500, so the reserve is expected
    // to stop at 750.
    QTest::newRow("a little under half") << Pixels(1500) << qint64{700} << Pixels(750) << qint64{750};
    QTest::newRow("far smaller") << Pixels(10000) << qint64{1000} << Pixels(1500) << qint64{1500};
    QTest::newRow("no window") << Pixels(1500) << qint64{0} << Pixels() << qint64{0};
}

void SurfaceReserveTest::aSegmentIsMadeWithRoomWhereQtWouldMakeAFreshOne()
{
    QFETCH(Pixels, segment);
    QFETCH(qint64, needed);
    QFETCH(Pixels, reserve);
    QFETCH(qint64, after);
    const SurfaceRoom room = RoomFor(segment, needed);
    QCOMPARE(room.Reserve, reserve);
    QCOMPARE(room.Segment, after);
    // Qt keeps the segment made for the window's own size.
    if (needed > 0)
        QVERIFY(needed <= room.Segment && room.Segment / 2 < needed);
}

// The reserve comes before Qt's own resize, which puts the store at the window's size.
void SurfaceReserveTest::theStoreEndsAtTheWindowsSize()
{
    QWidget window;
    new SurfaceReserve(window);
    window.resize(200, 150);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The sizes grow, grow by one pixel each way, shrink to under half the area, then grow far
    // beyond it.
    for (const QSize size : {QSize(260, 190), QSize(261, 191), QSize(120, 100), QSize(400, 300)}) {
        window.resize(size);
        // The store follows the resize through the event loop, so the comparison is retried until
        // it holds or times out.
        QTRY_COMPARE(window.backingStore()->size(), size);
    }
}

// Widgets need a QApplication, which this macro creates.
QTEST_MAIN(SurfaceReserveTest)
#include "tst_surface_reserve.moc"
