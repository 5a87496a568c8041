#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QWidget>

#include <memory>

namespace zanto {

class DirectFlush;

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
    ~PaintBox() override;

    // Takes the picture and puts its changed part (in the picture's own pixels) on the screen
    // before returning: TakeFrame and Flush.
    void ShowFrame(const QImage& frame, QPoint topLeft, const QRegion& changed);
    // Takes the picture; its changed part waits, with those of the pictures before it, for
    // the next Flush or paint. During a paint request it only takes the picture. The picture
    // is not copied: the caller keeps it alive and unchanged until it hands over the next
    // one, or until it says ForgetFrame.
    void TakeFrame(const QImage& frame, QPoint topLeft, const QRegion& changed);
    // Puts every part that waits on the screen before returning, in one paint.
    void Flush();
    // Puts every part that waits on the screen with the window's next paint, which Qt makes
    // once the handler is done, together with whatever else of the window changed.
    void Post();
    bool Waiting() const { return !waiting_.isEmpty(); }
    // The caller's pixels are about to change or go: a flush asks for the picture again.
    void ForgetFrame() { frameKept_ = false; }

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
    bool PutDirectly(const QRegion& area);

    QImage frame_; // a view of the caller's pixels, not a copy
    QPoint topLeft_;
    QRegion waiting_; // in the box's coordinates
    bool painting_ = false;
    bool frameKept_ = false;  // frame_ still shows the caller's pixels as they are
    bool frameFresh_ = false; // the paint under way may take frame_ without asking again
    bool posted_ = false;     // the next paint may take frame_ while it is kept
    std::unique_ptr<DirectFlush> direct_; // on X11: changes go to the screen without a paint
};

} // namespace zanto
