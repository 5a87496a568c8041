#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QWidget>

namespace zanto {

// What comes with a mouse press: every button down at that moment (the one just pressed
// included), the modifier keys and whether the press is the second one of a double click.
struct ShiftState {
    Qt::MouseButtons Buttons;
    Qt::KeyboardModifiers Modifiers;
    bool DoubleClick = false;
};

// A drawing surface that shows one picture at a place, and reports paint requests and mouse
// presses the way the game wants them. Qt reports the second press of a double click as a
// separate event and tells the button, not the state; both are folded into one press here.
class PaintBox final : public QWidget {
    Q_OBJECT

public:
    explicit PaintBox(QWidget* parent = nullptr);

    // Puts the changed part of the picture (in the picture's own pixels) on the screen
    // before returning, so a fall of several layers within one handler shows every layer.
    // During a paint request it only takes the picture. The picture is not copied: the
    // caller keeps it alive and unchanged until it hands over the next one.
    void ShowFrame(const QImage& frame, QPoint topLeft, QRect changed);

    const QImage& Frame() const { return frame_; }

Q_SIGNALS:
    // The platform wants the surface painted; a handler answers with ShowFrame.
    void Paint();
    void MouseDown(Qt::MouseButton button, zanto::ShiftState shift, int x, int y);
    // A paint has put the area (in the box's coordinates) of a picture on the screen.
    void FramePainted(QRect area);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void ReportPress(const QMouseEvent& event, bool doubleClick);

    QImage frame_; // a view of the caller's pixels, not a copy
    QPoint topLeft_;
    bool painting_ = false;
    bool frameFresh_ = false; // the picture was just handed over; the paint need not ask again
};

} // namespace zanto
