/*
 * Turns a mouse press on the control panel into a drag and the drop into a docking request.
 * PanelDragSource filters presses on the watched widgets and runs its starter; PanelDropTarget
 * filters the drag events of one widget, puts them to its two handlers and, built from a
 * DockRequest, docks through DockOnDrop. The two halves share only kPanelMimeType, which is how
 * the target recognises the drag.
 */
#include "PanelDrag.h"

#include "ControlPanel.h"

#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QWidget>

#include <stdexcept>
#include <utility>

namespace zanto {

void StartPanelDrag(QWidget* source)
{
    // Qt deletes the drag itself once it is over; its parent only covers an early exit.
    auto* drag = new QDrag(source);
    auto* data = new QMimeData;
    // The format's presence is the whole message: the target asks hasFormat and reads no bytes.
    data->setData(QString::fromLatin1(kPanelMimeType), QByteArray());
    drag->setMimeData(data);
    drag->exec(Qt::MoveAction);
}

// start_ is never empty after this, so eventFilter calls it unchecked.
PanelDragSource::PanelDragSource(QObject* parent, DragStarter start)
    : QObject(parent), start_(start ? std::move(start) : DragStarter(StartPanelDrag))
{
}

void PanelDragSource::Watch(QWidget* surface)
{
    if (surface == nullptr)
        throw std::invalid_argument("PanelDragSource::Watch: no surface");
    // Qt keeps a filter object once per watched object, so watching a surface twice still starts
    // one drag per press.
    surface->installEventFilter(this);
}

bool PanelDragSource::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::MouseButtonPress)
        return QObject::eventFilter(watched, event);
    auto* surface = qobject_cast<QWidget*>(watched);
    const auto* press = static_cast<const QMouseEvent*>(event);
    if (surface == nullptr || press->button() != Qt::LeftButton)
        return false;
    // A label takes no press, so Qt hands it on to the group under it; the place tells that it
    // was meant for the label.
    if (surface->childAt(press->position().toPoint()) != nullptr)
        return false;
    event->accept();
    start_(surface);
    return true;
}

PanelDropTarget::PanelDropTarget(QWidget* target, DragOverHandler over, DragDropHandler drop)
    : QObject(target), target_(target), over_(std::move(over)), drop_(std::move(drop))
{
    // Checked before the target is touched; the filter can then call both handlers without testing
    // them.
    if (target_ == nullptr || !over_ || !drop_)
        throw std::invalid_argument("PanelDropTarget: no target or no handlers");
    target_->setAcceptDrops(true);
    target_->installEventFilter(this);
}

PanelDropTarget::PanelDropTarget(QWidget* target, DockRequest dock)
    : PanelDropTarget(
          target, [](QObject*, QPoint) { return true; },
          [target, dock = std::move(dock)](QObject*, QPoint at) {
              if (dock)
                  DockOnDrop(*target, at, dock);
          })
{
}

void DockOnDrop(const QWidget& target, QPoint at, const PanelDropTarget::DockRequest& dock)
{
    // On a 300 x 300 target, (150, 20) gives 1 and docks at the top; (150, 150) gives 0 and dock
    // is not called.
    const int32_t side = DropSide(at.x(), at.y(), target.width(), target.height());
    if (side != 0)
        dock(side);
}

bool PanelDropTarget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != target_)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both cases.
        auto* over = static_cast<QDragMoveEvent*>(event);
        if (!over->mimeData()->hasFormat(QString::fromLatin1(kPanelMimeType)))
            return false;
        if (over_(over->source(), over->position().toPoint()))
            over->acceptProposedAction();
        else
            over->ignore();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (!drop->mimeData()->hasFormat(QString::fromLatin1(kPanelMimeType)))
            return false;
        // Accepted whatever the handler then does, so a drop that docks nothing is still consumed
        // here.
        drop->acceptProposedAction();
        drop_(drop->source(), drop->position().toPoint());
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}

} // namespace zanto
