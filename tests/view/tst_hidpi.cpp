#include "PitFixture.h"

#include <QSet>
#include <QTest>

using namespace zanto;
using namespace zanto::test;

namespace {

// A position with cubes on several layers, against walls and in the middle, and a piece.
void Populate(PitFixture& pit)
{
    pit.Settle(0, 0, 10);
    pit.Settle(1, 0, 10);
    pit.Settle(2, 2, 9);
    pit.Settle(4, 4, 5);
    pit.Settle(4, 3, 5);
    pit.Settle(0, 4, 3);
    pit.state.PieceOverlay[1][1] = 1;
    pit.state.PieceOverlay[2][1] = 1;
    pit.state.PieceOverlay[2][2] = 1;
    pit.state.PieceLayer = 2;
}

QImage Render(qreal ratio)
{
    PitFixture pit(5, 10);
    pit.renderer.SetDevicePixelRatio(ratio);
    Populate(pit);
    pit.renderer.RedrawPit();
    return pit.target.frames.back();
}

// True when every pixel within reach of (x, y) has its colour: away from any edge, where a
// finer raster may rightly put a sloped boundary elsewhere.
bool Uniform(const QImage& image, int x, int y, int reach)
{
    for (int j = -reach; j <= reach; ++j)
        for (int i = -reach; i <= reach; ++i)
            if (image.pixel(x + i, y + j) != image.pixel(x, y))
                return false;
    return true;
}

} // namespace

class HiDpiTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void ratioTwoHasTwiceThePixelsAndTheSamePicture()
    {
        const QImage one = Render(1.0);
        const QImage two = Render(2.0);
        QCOMPARE(two.size(), one.size() * 2);
        QCOMPARE(two.devicePixelRatio(), 2.0);
        QCOMPARE(Colors(two), Colors(one));

        int compared = 0;
        for (int y = 2; y + 2 < one.height(); ++y)
            for (int x = 2; x + 2 < one.width(); ++x) {
                if (!Uniform(one, x, y, 2))
                    continue;
                ++compared;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx)
                        if (two.pixel(2 * x + dx, 2 * y + dy) != one.pixel(x, y))
                            QFAIL(qPrintable(QStringLiteral("logical pixel %1, %2 differs").arg(x).arg(y)));
            }
        // Most of the picture is away from edges; the comparison must not be vacuous.
        QVERIFY(compared > one.width() * one.height() / 2);
    }

    void outlinesKeepTheirLogicalWidth()
    {
        // The floor's grid lines are one logical pixel wide: two screen pixels at ratio 2, and
        // on the same logical pixel as at ratio 1.
        const QImage one = Render(1.0);
        const QImage two = Render(2.0);
        const int y = one.height() / 2;
        const QRgb black = qRgb(0, 0, 0);
        const auto verticalLine = [&](int x) {
            for (int j = -2; j <= 2; ++j)
                if (one.pixel(x, y + j) != black || one.pixel(x - 1, y + j) == black
                    || one.pixel(x + 1, y + j) == black)
                    return false;
            return true;
        };
        int lines = 0;
        for (int x = 1; x + 1 < one.width(); ++x) {
            if (!verticalLine(x))
                continue;
            ++lines;
            QCOMPARE(two.pixel(2 * x, 2 * y), black);
            QCOMPARE(two.pixel(2 * x + 1, 2 * y), black);
            QVERIFY(two.pixel(2 * x - 1, 2 * y) != black);
            QVERIFY(two.pixel(2 * x + 2, 2 * y) != black);
        }
        QVERIFY(lines >= 4); // the floor of a 5 x 5 board has six vertical lines
    }

    void aChangedRatioRebuildsBothCaches()
    {
        PitFixture pit(5, 10);
        pit.renderer.RedrawPit();
        pit.renderer.RedrawPit();
        QCOMPARE(pit.renderer.WallsRebuilds(), 1);
        pit.renderer.SetDevicePixelRatio(1.5);
        pit.renderer.RedrawPit();
        QCOMPARE(pit.renderer.WallsRebuilds(), 2);
        QCOMPARE(pit.renderer.StackRebuilds(), 2);
        const QImage& frame = pit.target.frames.back();
        QCOMPARE(frame.width(), qRound(pit.state.BoardSize * 1.5));
        QCOMPARE(frame.devicePixelRatio(), 1.5);
        // The same ratio again changes nothing.
        pit.renderer.SetDevicePixelRatio(1.5);
        pit.renderer.RedrawPit();
        QCOMPARE(pit.renderer.WallsRebuilds(), 2);
    }
};

QTEST_GUILESS_MAIN(HiDpiTest)
#include "tst_hidpi.moc"
