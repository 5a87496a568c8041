#include "MainWindowFixture.h"
#include "PaintBox.h"
#include "PitRenderer.h"
#include "ScriptedPrompt.h"

#include <QBackingStore>
#include <QCoreApplication>
#include <QImage>
#include <QTest>

#include <cmath>
#include <functional>

using namespace zanto;
using namespace zanto::test;

namespace {

// Where two pictures differ: empty when they do not.
QString Difference(const QImage& shown, const QImage& frame)
{
    if (shown.size() != frame.size())
        return QStringLiteral("sizes %1 x %2 and %3 x %4")
            .arg(shown.width()).arg(shown.height()).arg(frame.width()).arg(frame.height());
    QRect where;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (shown.pixel(x, y) != frame.pixel(x, y))
                where |= QRect(x, y, 1, 1);
    if (where.isEmpty())
        return {};
    return QStringLiteral("differ in %1, %2 .. %3, %4").arg(where.left()).arg(where.top()).arg(where.right()).arg(where.bottom());
}

} // namespace

// Run once at each pixel ratio (QT_SCALE_FACTOR): after every kind of action, once what it
// drew has gone to the screen at the display's pace, the window's backing store (what the
// screen shows) holds the renderer's last frame, pixel for pixel, and that frame is the one
// the plain painting gives.
class PitOnScreenTest : public QObject, private MainWindowFixture<ScriptedPrompt> {
    Q_OBJECT

    // The square as the screen has it, at screen pixels.
    QImage ShownSquare() const
    {
        const QImage& frame = Access::Renderer(*form_)->FrameBitmap();
        const GameState& s = Access::State(*form_);
        const auto* box = Get<PaintBox>("PaintBox1");
        const QPoint at = box->mapTo(form_.get(), QPoint(s.BoardRect.Left, s.BoardRect.Top));
        const qreal ratio = form_->devicePixelRatioF();
        // Qt's raster engine puts an image drawn at v on the screen pixel v rounded, halves up.
        const QPoint origin(static_cast<int>(std::floor(at.x() * ratio + 0.5)),
                            static_cast<int>(std::floor(at.y() * ratio + 0.5)));
        QPaintDevice* device = form_->backingStore()->paintDevice();
        if (device->devType() != QInternal::Image)
            return {};
        return static_cast<QImage*>(device)->copy(QRect(origin, frame.size())).convertToFormat(QImage::Format_RGB32);
    }

    QString ScreenAgainstFrame() const
    {
        const QImage frame = Access::Renderer(*form_)->FrameBitmap().convertToFormat(QImage::Format_RGB32);
        return Difference(ShownSquare(), frame);
    }

    void Key(int key) { QTest::keyClick(form_->windowHandle(), static_cast<Qt::Key>(key)); }

private Q_SLOTS:
    void init() { SetUp(); }
    void cleanup() { TearDown(); }

    void theScreenEndsOnTheFrameAfterEveryAction_data()
    {
        QTest::addColumn<std::function<void(PitOnScreenTest&)>>("action");
        QTest::addColumn<int>("board");
        using Action = std::function<void(PitOnScreenTest&)>;
        QTest::newRow("new game") << Action([](PitOnScreenTest& t) { t.Key(Qt::Key_F2); }) << 5;
        QTest::newRow("move") << Action([](PitOnScreenTest& t) { t.Key(Qt::Key_Left); }) << 5;
        QTest::newRow("moves in a row") << Action([](PitOnScreenTest& t) {
            t.Key(Qt::Key_Right);
            t.Key(Qt::Key_Down);
            t.Key(Qt::Key_Right);
        }) << 7;
        QTest::newRow("turn") << Action([](PitOnScreenTest& t) { t.Key(Qt::Key_PageDown); }) << 5;
        QTest::newRow("hard drop") << Action([](PitOnScreenTest& t) { t.Key(Qt::Key_Return); }) << 11;
        QTest::newRow("layer removal") << Action([](PitOnScreenTest& t) {
            // The bottom layer full but for the cells under the piece: its landing removes it.
            GameState& s = Access::State(*t.form_);
            for (int32_t x = 0; x < s.FieldCount; ++x)
                for (int32_t y = 0; y < s.FieldCount; ++y)
                    s.Pit[s.Deep][x][y] = s.PieceOverlay[x][y] == 0 ? 1 : 0;
            s.StackValid = false;
            t.Key(Qt::Key_Return);
            QVERIFY(s.Pit == PitGrid{}); // the layer went, and with it every cube
        }) << 11;
        QTest::newRow("drop after drop") << Action([](PitOnScreenTest& t) {
            t.Key(Qt::Key_Return);
            t.Key(Qt::Key_Return);
        }) << 11;
        QTest::newRow("resize") << Action([](PitOnScreenTest& t) {
            t.form_->resize(t.form_->size() + QSize(37, 23));
        }) << 11;
    }

    void theScreenEndsOnTheFrameAfterEveryAction()
    {
        QFETCH(std::function<void(PitOnScreenTest&)>, action);
        QFETCH(int, board);
        WriteIni({QStringLiteral("FieldCount=%1").arg(board), QStringLiteral("Deep=12")});
        Start();
        auto* box = Get<PaintBox>("PaintBox1");
        Key(Qt::Key_F2);
        Key(Qt::Key_F3); // paused: no tick comes in between
        QTRY_COMPARE(ScreenAgainstFrame(), QString());
        action(*this);
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY(!box->Waiting());
        QTRY_COMPARE(ScreenAgainstFrame(), QString());
        QCOMPARE(Access::Renderer(*form_)->FrameBitmap(), Access::Renderer(*form_)->PlainFrame());
    }
};

QTEST_MAIN(PitOnScreenTest)
#include "tst_pit_on_screen.moc"
