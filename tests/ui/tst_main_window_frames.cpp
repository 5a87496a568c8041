#include "MainWindowTestBase.h"

using namespace zanto::test;

// The pit's pictures on the screen: at once, only the changed part, none while minimised.
class MainWindowFramesTest : public MainWindowTestBase {
    Q_OBJECT

private Q_SLOTS:
    void init() { SetUpWindowTest(); }
    void cleanup() { TearDown(); }

    void everyFrameIsOnTheScreenAtOnce()
    {
        TForm2& form = Start();
        auto* box = Get<zanto::PaintBox>("PaintBox1");
        QImage frame(10, 10, QImage::Format_RGB32);
        frame.fill(QColor(255, 0, 255));
        box->ShowFrame(frame, QPoint(5, 7), frame.rect());
        // No event is processed in between: the screen already shows it.
        const QPoint at = box->mapTo(&form, QPoint(5, 7));
        const QImage screen = form.screen()->grabWindow(form.winId(), at.x(), at.y(), 10, 10).toImage();
        QCOMPARE(screen.pixelColor(0, 0), QColor(255, 0, 255));
        QCOMPARE(screen.pixelColor(9, 9), QColor(255, 0, 255));
    }

    // Every step of a hard drop is drawn, but the screen gets a picture at most once per
    // refresh, and the last one when the drop is done.
    void aHardDropGoesToTheScreenAtTheDisplaysPaceAndEndsOnItsLastFrame()
    {
        TForm2& form = Start();
        auto* box = Get<zanto::PaintBox>("PaintBox1");
        const qreal rate = form.screen()->refreshRate();
        const qint64 refresh = static_cast<qint64>(1e9 / (rate >= 1 ? rate : 60.0));
        QCoreApplication::processEvents(); // the paints of the window's start are not the game's
        QList<qint64> paints;
        QElapsedTimer clock;
        clock.start();
        connect(box, &zanto::PaintBox::FramePainted, box, [&] { paints.append(clock.nsecsElapsed()); });
        Key(Qt::Key_F2);
        QTRY_VERIFY(!paints.isEmpty() && !box->Waiting());
        const qsizetype newGame = paints.size();
        const int built = Access::Renderer(form)->FramesBuilt();
        Key(Qt::Key_Return);
        QVERIFY(Access::Renderer(form)->FramesBuilt() - built > Access::State(form).Deep); // each step drawn
        QTRY_VERIFY(paints.size() > newGame && !box->Waiting());
        for (qsizetype i = 1; i < paints.size(); ++i)
            QVERIFY2(paints[i] - paints[i - 1] >= refresh,
                     qPrintable(QStringLiteral("paint %1 came %2 ns after the one before")
                                    .arg(i).arg(paints[i] - paints[i - 1])));
        const GameState& s = Access::State(form);
        const QPoint at = box->mapTo(&form, QPoint(s.BoardRect.Left, s.BoardRect.Top));
        const QImage screen = form.screen()->grabWindow(form.winId(), at.x(), at.y(), s.BoardSize, s.BoardSize).toImage();
        QCOMPARE(screen.convertToFormat(QImage::Format_RGB32),
                 Access::Renderer(form)->FrameBitmap().convertToFormat(QImage::Format_RGB32));
        QCOMPARE(Access::Renderer(form)->FrameBitmap(), Access::Renderer(form)->PlainFrame());
    }

    void aMoveRepaintsOnlyItsRectangle()
    {
        // On a board of 11 even the largest piece moved by a cell is a small part of the square.
        WriteIni({"FieldCount=11"});
        TForm2& form = Start();
        auto* box = Get<zanto::PaintBox>("PaintBox1");
        Key(Qt::Key_F2);
        Key(Qt::Key_F3); // paused: no tick comes in between
        const int wholeFrames = Access::Renderer(form)->WholeFrames();
        QSignalSpy painted(box, &zanto::PaintBox::FramePainted);
        Key(Qt::Key_Left);
        QTRY_VERIFY(!box->Waiting()); // it goes to the screen once the key's handler is done
        QCOMPARE(painted.count(), 1);
        const QRect area = painted.front().front().toRect();
        const GameState& s = Access::State(form);
        const QRect square(s.BoardRect.Left, s.BoardRect.Top, s.BoardSize, s.BoardSize);
        QVERIFY(square.contains(area));
        QVERIFY2(area.width() * area.height() * 4 < s.BoardSize * s.BoardSize,
                 qPrintable(QStringLiteral("%1 x %2").arg(area.width()).arg(area.height())));
        QCOMPARE(Access::Renderer(form)->WholeFrames(), wholeFrames);
        QCOMPARE(Access::Renderer(form)->FrameBitmap(), Access::Renderer(form)->PlainFrame());
    }

    void aMinimisedWindowBuildsNoFrameAndShowsTheRightOneAgain()
    {
        TForm2& form = Start();
        auto* box = Get<zanto::PaintBox>("PaintBox1");
        Key(Qt::Key_F2);
        form.showMinimized();
        QTRY_VERIFY(form.isMinimized());
        const int built = Access::Renderer(form)->FramesBuilt();
        const int32_t layer = Access::State(form).PieceLayer;
        for (int i = 0; i < 3; ++i)
            form.Timer1Timer(Access::Timer1(form));
        QCOMPARE(Access::State(form).PieceLayer, layer + 3); // ticks that come all the same
        QCOMPARE(Access::Renderer(form)->FramesBuilt(), built);

        QSignalSpy painted(box, &zanto::PaintBox::FramePainted);
        form.showNormal();
        QTRY_VERIFY(!painted.isEmpty());
        QVERIFY(Access::Renderer(form)->FramesBuilt() > built);
        QCOMPARE(Access::Renderer(form)->FrameBitmap(), Access::Renderer(form)->PlainFrame());
        // And it is what the screen shows.
        const GameState& s = Access::State(form);
        const QPoint at = box->mapTo(&form, QPoint(s.BoardRect.Left, s.BoardRect.Top));
        const QImage screen = form.grab(QRect(at, QSize(s.BoardSize, s.BoardSize))).toImage();
        QCOMPARE(screen.convertToFormat(QImage::Format_RGB32),
                 Access::Renderer(form)->FrameBitmap().convertToFormat(QImage::Format_RGB32));
    }
};

QTEST_MAIN(MainWindowFramesTest)
#include "tst_main_window_frames.moc"
