#include "PitView.h"

#include "PaintBox.h"
#include "PitRenderer.h"
#include "SurfaceReserve.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <chrono>

namespace zanto {

namespace {

// What bench/startup.sh and the Wayland test wait for: "zanto.startup: first frame" on
// standard error once the pit has been painted, with QT_LOGGING_RULES=zanto.startup.debug=true.
const QLoggingCategory& StartupLog()
{
    static const QLoggingCategory category("zanto.startup", QtInfoMsg);
    return category;
}

int64_t Now()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

// The renderer's frames go to the paint box, which shows them when the pace says.
class PitView::Frames final : public FrameTarget {
public:
    explicit Frames(PitView& view) : view_(view) {}
    void ShowFrame(const QImage& frame, QPoint topLeft, const QRegion& changed) override
    {
        view_.box_.TakeFrame(frame, topLeft, changed);
        if (view_.box_.Waiting())
            view_.Paced();
    }

private:
    PitView& view_;
};

PitView::PitView(QWidget& window, QWidget& playArea, PaintBox& box)
    : window_(window), playArea_(playArea), box_(box), traceFirstFrame_(StartupLog().isDebugEnabled())
{
    // A resize paints the whole window anew; its surface should not be made anew as well.
    new SurfaceReserve(window_);
    quitWatch_ = QObject::connect(qApp, &QCoreApplication::aboutToQuit, &box_, [this] { quitting_ = true; });
    flushTimer_.setSingleShot(true);
    flushTimer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&flushTimer_, &QTimer::timeout, &box_, [this] { FlushWaiting(); });
    frameWatch_ = QObject::connect(&box_, &PaintBox::FramePainted, &box_, [this] {
        // A paint, the pace's or the platform's, has put all that waited on the screen.
        if (!box_.Waiting())
            pace_.Shown(Now());
        if (!traceFirstFrame_)
            return;
        traceFirstFrame_ = false;
        qCDebug(StartupLog, "first frame");
    });
}

PitView::~PitView()
{
    QObject::disconnect(quitWatch_);
    QObject::disconnect(frameWatch_);
}

void PitView::Create(GameState& state)
{
    frames_ = std::make_unique<Frames>(*this);
    renderer_ = std::make_unique<PitRenderer>(state, *frames_);
    renderer_->SetDevicePixelRatio(window_.devicePixelRatioF());
}

void PitView::Release()
{
    box_.ForgetFrame();
    renderer_.reset();
    frames_.reset();
}

void PitView::Redraw()
{
    if (!renderer_)
        return;
    // Nobody would see the frame: it is built when the window is shown again.
    if (!Seen()) {
        box_.ForgetFrame();
        renderer_->MarkFrameStale();
        box_.update();
        return;
    }
    redrawBegan_ = Now();
    renderer_->RedrawPit();
}

void PitView::Paint()
{
    if (renderer_)
        renderer_->RedrawPit();
}

void PitView::Resize()
{
    if (!renderer_)
        return;
    const bool quitting = quitting_ || QCoreApplication::closingDown();
    box_.ForgetFrame();
    renderer_->Panel2Resize(playArea_.width(), playArea_.height(), quitting);
}

// The pit picture is made at the screen's own pixel density.
void PitView::FollowScreen()
{
    if (!renderer_)
        return;
    box_.ForgetFrame();
    renderer_->SetDevicePixelRatio(window_.devicePixelRatioF());
    Redraw();
}

void PitView::Paced()
{
    const int64_t now = Now();
    const int64_t period = RefreshPeriod();
    if (pace_.ShowNow(redrawBegan_, now, period))
        box_.Flush();
    else if (pace_.Delay(now, period) == 0)
        box_.Post(); // in the window's paint after the handler, with the labels that changed
    // The timer fires once the handler is done: it ends the burst, and shows what still waits
    // for a refresh to pass.
    if (!flushTimer_.isActive())
        flushTimer_.start(0);
}

void PitView::FlushWaiting()
{
    pace_.BurstEnded();
    if (!box_.Waiting())
        return;
    // Not sooner than a refresh after the last picture.
    const int64_t delay = pace_.Delay(Now(), RefreshPeriod());
    if (delay > 0) {
        flushTimer_.start(static_cast<int>((delay + 999'999) / 1'000'000));
        return;
    }
    box_.Flush();
}

// The screen's own refresh, 60 Hz where it does not tell.
int64_t PitView::RefreshPeriod() const
{
    const QScreen* screen = window_.screen();
    const qreal rate = screen != nullptr ? screen->refreshRate() : 0;
    return static_cast<int64_t>(1e9 / (rate >= 1 ? rate : 60.0));
}

bool PitView::Seen() const
{
    const QWindow* window = window_.windowHandle();
    return window_.isVisible() && !window_.isMinimized() && window != nullptr && window->isExposed();
}

} // namespace zanto
