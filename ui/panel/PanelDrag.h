#pragma once

#include <QObject>
#include <QPoint>

#include <cstdint>
#include <functional>

class QWidget;

namespace zanto {

// The data type the control panel's drag carries; only the pit picture takes it.
inline constexpr char kPanelMimeType[] = "application/x-zanto3d-control-panel";

// The real drag of the control panel from source: a QDrag with kPanelMimeType, run to its end.
void StartPanelDrag(QWidget* source);

// Starts the control panel's drag from a left press on the surface of the panel or of one of its
// groups, at once and without waiting for the pointer to move. A press on a button or a label
// inside goes to that control and starts nothing.
class PanelDragSource final : public QObject {
public:
    using DragStarter = std::function<void(QWidget* source)>;

    // An empty starter means StartPanelDrag; tests pass one that records instead, since a real
    // drag runs its own event loop until the button is released.
    explicit PanelDragSource(QObject* parent = nullptr, DragStarter start = {});

    // Panel1 and each of its five groups.
    void Watch(QWidget* surface);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    DragStarter start_;
};

// Makes a widget (the pit picture) the drop target of the control panel's drag: every drag of
// the panel over it is accepted, and a drop docks the panel on the side whose band holds the drop
// point (DropSide); a drop in the middle ninth does nothing.
class PanelDropTarget final : public QObject {
public:
    // What the pit picture's handlers get: the drag's source (null when it comes from another
    // program) and the point in the target's pixels.
    using DragOverHandler = std::function<bool(QObject* source, QPoint at)>; // returns accept
    using DragDropHandler = std::function<void(QObject* source, QPoint at)>;
    using DockRequest = std::function<void(int32_t side)>;

    // Installs itself on target, which becomes its parent.
    PanelDropTarget(QWidget* target, DragOverHandler over, DragDropHandler drop);
    // The whole rule in one: accept every panel drag, dock on the side of the drop band.
    PanelDropTarget(QWidget* target, DockRequest dock);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* target_;
    DragOverHandler over_;
    DragDropHandler drop_;
};

// The docking of a drop at (in target's pixels): dock gets the side of the band that holds it
// (DropSide); a drop in the middle ninth docks nothing. The window's drop handler and the
// drop target's own rule both dock this way.
void DockOnDrop(const QWidget& target, QPoint at, const PanelDropTarget::DockRequest& dock);

} // namespace zanto
