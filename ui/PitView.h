#pragma once

#include "FramePace.h"

#include <QMetaObject>
#include <QTimer>

#include <cstdint>
#include <memory>

class QWidget;

namespace zanto {

class PaintBox;
class PitRenderer;
struct GameState;

// The pit on the screen: the renderer, and the paint box its frames go to at the display's
// pace. Every redraw builds its frame, so each step of a fall is drawn; the changes go to the
// screen at most once per refresh of the window's screen, and the last as soon as the handler
// that made it is done (see FramePace). A frame nobody would see (the window minimised or
// covered) is not built; the paint box asks for it when it is seen again.
class PitView final {
public:
    // The window tells whether the pit is seen and at which pixel density; the play area's
    // size is the pit's.
    PitView(QWidget& window, QWidget& playArea, PaintBox& box);
    ~PitView();
    PitView(const PitView&) = delete;
    PitView& operator=(const PitView&) = delete;

    // The pictures are made for the game's state, and released before the state goes.
    void Create(GameState& state);
    void Release();

    // The rules' redraw: built and shown when seen, else marked for the next paint.
    void Redraw();
    // The platform asks for the picture, so it is seen, whatever the window's state says.
    void Paint();
    // The play area's size changed: the board is laid out anew.
    void Resize();
    // The window moved to a screen of another pixel density.
    void FollowScreen();

    const PitRenderer* Renderer() const { return renderer_.get(); }

private:
    class Frames;
    bool Seen() const;
    // A redraw has handed over its frame: its change goes now, or waits for the flush timer.
    void Paced();
    void FlushWaiting();
    int64_t RefreshPeriod() const;

    QWidget& window_;
    QWidget& playArea_;
    PaintBox& box_;
    std::unique_ptr<Frames> frames_;
    std::unique_ptr<PitRenderer> renderer_;
    FramePace pace_;
    QTimer flushTimer_;
    int64_t redrawBegan_ = 0;
    bool quitting_ = false;
    bool traceFirstFrame_ = false;
    QMetaObject::Connection quitWatch_;
    QMetaObject::Connection frameWatch_;
};

} // namespace zanto
