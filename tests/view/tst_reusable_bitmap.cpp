#include "PitFixture.h"
#include "ReusableBitmap.h"

#include <QImage>
#include <QTest>

using namespace zanto;
using zanto::test::PitFixture;

namespace {

// Hands the frame on the way the paint box does: a view of the pixels, no copy.
class ViewingTarget : public FrameTarget {
public:
    void ShowFrame(const QImage& frame, QPoint, const QRegion&) override { bits = frame.constBits(); }

    const uchar* bits = nullptr;
};

} // namespace

class ReusableBitmapTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void smallerAndSlightlyLargerSizesKeepTheStorage_data();
    void smallerAndSlightlyLargerSizesKeepTheStorage();
    void anImageHandedOutKeepsItsPixels();
    void aResizedPitReusesItsPictures();
};

void ReusableBitmapTest::smallerAndSlightlyLargerSizesKeepTheStorage_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<bool>("kept");
    QTest::newRow("smaller") << 300 << 250 << 1.0 << true;
    QTest::newRow("a few pixels larger") << 300 << 310 << 1.0 << true;
    QTest::newRow("far larger") << 300 << 400 << 1.0 << false;
    QTest::newRow("smaller at ratio 1.5") << 300 << 299 << 1.5 << true;
    QTest::newRow("to nothing") << 300 << 0 << 2.0 << false;
}

void ReusableBitmapTest::smallerAndSlightlyLargerSizesKeepTheStorage()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(qreal, ratio);
    QFETCH(bool, kept);
    ReusableBitmap bitmap;
    bitmap.Reshape(from, ratio);
    bitmap.Image().fill(Qt::red);
    const uchar* before = bitmap.Image().constBits();
    bitmap.Reshape(to, ratio);
    const QImage& image = bitmap.Image();
    QCOMPARE(image.width(), qRound(to * ratio));
    QCOMPARE(image.height(), qRound(to * ratio));
    QCOMPARE(image.devicePixelRatio(), to == 0 ? 1.0 : ratio);
    QCOMPARE(image.isNull(), to == 0);
    QCOMPARE(image.constBits() == before, kept);
    // Written in place, without a copy.
    if (!image.isNull()) {
        bitmap.Image().fill(Qt::blue);
        QCOMPARE(bitmap.Image().constBits(), image.constBits());
    }
}

// A copy of the image taken before a new size still shows its own pixels, also once the
// bitmap is written at the new size and after the bitmap is gone.
void ReusableBitmapTest::anImageHandedOutKeepsItsPixels()
{
    QImage kept;
    {
        ReusableBitmap bitmap;
        bitmap.Reshape(100, 1.0);
        bitmap.Image().fill(Qt::red);
        kept = bitmap.Image();
        bitmap.Reshape(90, 1.0);
        bitmap.Image().fill(Qt::blue);
        QVERIFY(bitmap.Image().constBits() != kept.constBits());
    }
    QCOMPARE(kept.size(), QSize(100, 100));
    QCOMPARE(kept.pixel(0, 0), qRgb(255, 0, 0));
    QCOMPARE(kept.pixel(99, 99), qRgb(255, 0, 0));
}

// A window's edge dragged a pixel at a time: the frame handed to the screen stays in one
// place, and every frame is the plain one.
void ReusableBitmapTest::aResizedPitReusesItsPictures()
{
    GameState state;
    state.FieldCount = 11;
    state.Deep = 20;
    state.EyeDistance = 5;
    state.Pit[20][3][4] = 1;
    state.Pit[0][5][5] = 1;
    ViewingTarget target;
    PitRenderer renderer(state, target);
    renderer.Panel2Resize(500, 500);
    renderer.RedrawPit();
    const uchar* first = target.bits;
    for (int32_t side = 499; side > 480; --side) {
        renderer.Panel2Resize(side, side);
        renderer.RedrawPit();
        QCOMPARE(target.bits, first);
        QVERIFY(renderer.FrameBitmap() == renderer.PlainFrame());
    }
}

QTEST_APPLESS_MAIN(ReusableBitmapTest)
#include "tst_reusable_bitmap.moc"
