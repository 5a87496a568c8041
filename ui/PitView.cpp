#include "PitView.h"

#include "PaintBox.h"
#include "PitRenderer.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QWidget>
#include <QWindow>

namespace zanto {

namespace {

// What bench/startup.sh and the Wayland test wait for: "zanto.startup: first frame" on
// standard error once the pit has been painted, with QT_LOGGING_RULES=zanto.startup.debug=true.
const QLoggingCategory& StartupLog()
{
    static const QLoggingCategory category("zanto.startup", QtInfoMsg);
    return category;
}

} // namespace

// The renderer's frames go to the paint box that shows them, without a stop on the way.
class PitView::Frames final : public FrameTarget {
public:
    explicit Frames(PaintBox& box) : box_(box) {}
    void ShowFrame(const QImage& frame, QPoint topLeft, QRect changed) override { box_.ShowFrame(frame, topLeft, changed); }

private:
    PaintBox& box_;
};

PitView::PitView(QWidget& window, QWidget& playArea, PaintBox& box)
    : window_(window), playArea_(playArea), box_(box), traceFirstFrame_(StartupLog().isDebugEnabled())
{
    quitWatch_ = QObject::connect(qApp, &QCoreApplication::aboutToQuit, &box_, [this] { quitting_ = true; });
    frameWatch_ = QObject::connect(&box_, &PaintBox::FramePainted, &box_, [this] {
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
    frames_ = std::make_unique<Frames>(box_);
    renderer_ = std::make_unique<PitRenderer>(state, *frames_);
    renderer_->SetDevicePixelRatio(window_.devicePixelRatioF());
}

void PitView::Release()
{
    renderer_.reset();
    frames_.reset();
}

void PitView::Redraw()
{
    if (!renderer_)
        return;
    // Nobody would see the frame: it is built when the window is shown again.
    if (!Seen()) {
        renderer_->MarkFrameStale();
        box_.update();
        return;
    }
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
    renderer_->Panel2Resize(playArea_.width(), playArea_.height(), quitting);
}

// The pit picture is made at the screen's own pixel density.
void PitView::FollowScreen()
{
    if (!renderer_)
        return;
    renderer_->SetDevicePixelRatio(window_.devicePixelRatioF());
    Redraw();
}

bool PitView::Seen() const
{
    const QWindow* window = window_.windowHandle();
    return window_.isVisible() && !window_.isMinimized() && window != nullptr && window->isExposed();
}

} // namespace zanto
