#include "ReaderParts.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace zanto {

namespace {

// Holder keeps Qt's role; a see-through frame gives its parts to its holder; a left-out
// caption is read with its value only.
enum class ReaderKind { Holder, Group, Text, SeeThrough, LeftOut };

// What the calls above asked for, kept on the widget itself, so that it goes with it.
class ReaderMark final : public QObject {
    Q_OBJECT

public:
    ReaderMark(QWidget* widget, ReaderKind kind)
        : QObject(widget)
        , Kind(kind)
    {
        setObjectName(QStringLiteral("zanto_reader_mark"));
    }

    static ReaderMark* Of(const QObject* object)
    {
        return object->findChild<ReaderMark*>(QStringLiteral("zanto_reader_mark"), Qt::FindDirectChildrenOnly);
    }

    ReaderKind Kind;
    QPointer<QLabel> Caption; // read before this value
};

bool Is(const QWidget* widget, ReaderKind kind)
{
    const ReaderMark* mark = widget != nullptr ? ReaderMark::Of(widget) : nullptr;
    return mark != nullptr && mark->Kind == kind;
}

// The part of the widget's rectangle that its parents leave in view, in its own pixels.
QRect PartInView(const QWidget& widget)
{
    QRect inView = widget.rect();
    QPoint offset;
    for (const QWidget* w = &widget; !w->isWindow() && w->parentWidget() != nullptr; w = w->parentWidget()) {
        offset += w->pos();
        inView &= w->parentWidget()->rect().translated(-offset);
    }
    return inView;
}

bool WhollyInView(const QWidget& widget)
{
    const QRect inView = PartInView(widget);
    return !inView.isEmpty() && inView == widget.rect();
}

QAccessible::Role RoleOf(const QWidget& widget, ReaderKind kind)
{
    switch (kind) {
    case ReaderKind::Group:
    case ReaderKind::SeeThrough:
        return QAccessible::Grouping;
    case ReaderKind::Text:
    case ReaderKind::LeftOut:
        return QAccessible::StaticText;
    case ReaderKind::Holder:
        break;
    }
    return widget.isWindow() ? QAccessible::Window : QAccessible::Client;
}

class ReaderWidget final : public QAccessibleWidget {
public:
    ReaderWidget(QWidget* widget, const ReaderMark& mark)
        : QAccessibleWidget(widget, RoleOf(*widget, mark.Kind))
        , mark_(&mark)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (!InView())
            return {};
        if (t != QAccessible::Name || !IsLabel())
            return QAccessibleWidget::text(t);
        QStringList read;
        for (const QLabel* label : LabelsRead())
            read.append(label->accessibleName().isEmpty() ? label->text() : label->accessibleName());
        return read.join(QLatin1Char(' '));
    }

    // A value read with its caption lies over both, so that the mouse finds it on either.
    QRect rect() const override
    {
        QRect over;
        if (IsLabel())
            for (const QLabel* label : LabelsRead())
                over |= QRect(label->mapToGlobal(QPoint(0, 0)), label->size());
        return over.isEmpty() ? QAccessibleWidget::rect() : over;
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        // Qt counts a widget focused while its focus proxy is: the window and the pit both.
        s.focused = s.focused && QApplication::focusWidget() == widget();
        if (!InView() || Kind() == ReaderKind::SeeThrough || Kind() == ReaderKind::LeftOut) {
            s.invisible = true;
            s.offscreen = true;
        }
        return s;
    }

    // A part of a see-through frame belongs to the frame's holder.
    QAccessibleInterface* parent() const override
    {
        QWidget* holder = widget()->isWindow() ? nullptr : widget()->parentWidget();
        while (holder != nullptr && Is(holder, ReaderKind::SeeThrough))
            holder = holder->parentWidget();
        return holder != nullptr ? QAccessible::queryAccessibleInterface(holder) : QAccessibleWidget::parent();
    }

    int childCount() const override { return static_cast<int>(Parts().size()); }

    QAccessibleInterface* child(int index) const override
    {
        const QList<QWidget*> parts = Parts();
        return index >= 0 && index < parts.size() ? QAccessible::queryAccessibleInterface(parts.at(index)) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        auto* part = child != nullptr ? qobject_cast<QWidget*>(child->object()) : nullptr;
        return part != nullptr ? static_cast<int>(Parts().indexOf(part)) : -1;
    }

    // Qt's own parts, those of see-through frames in place of the frames, left-out captions
    // dropped, in screen order.
    QList<QWidget*> Parts() const
    {
        QList<QWidget*> parts;
        for (int i = 0; i < QAccessibleWidget::childCount(); ++i) {
            QAccessibleInterface* face = QAccessibleWidget::child(i);
            auto* part = face != nullptr ? qobject_cast<QWidget*>(face->object()) : nullptr;
            if (part == nullptr || Is(part, ReaderKind::LeftOut))
                continue;
            if (auto* frame = Is(part, ReaderKind::SeeThrough) ? dynamic_cast<ReaderWidget*>(face) : nullptr)
                parts += frame->Parts();
            else
                parts.append(part);
        }
        const QWidget* self = widget();
        std::stable_sort(parts.begin(), parts.end(), [self](const QWidget* a, const QWidget* b) {
            const QPoint at = a->mapTo(self, QPoint(0, 0));
            const QPoint bt = b->mapTo(self, QPoint(0, 0));
            return std::pair(at.y(), at.x()) < std::pair(bt.y(), bt.x());
        });
        return parts;
    }

private:
    ReaderKind Kind() const { return mark_ ? mark_->Kind : ReaderKind::Holder; }
    bool IsLabel() const { return Kind() == ReaderKind::Text || Kind() == ReaderKind::LeftOut; }

    // The caption, if the label has one, and the label itself, each while wholly in view.
    QList<const QLabel*> LabelsRead() const
    {
        QList<const QLabel*> labels;
        if (const QLabel* caption = mark_ ? mark_->Caption.data() : nullptr; caption != nullptr && WhollyInView(*caption))
            labels.append(caption);
        if (WhollyInView(*widget()))
            labels.append(static_cast<const QLabel*>(widget()));
        return labels;
    }

    bool InView() const { return IsLabel() ? !LabelsRead().isEmpty() : !PartInView(*widget()).isEmpty(); }

    QPointer<const ReaderMark> mark_;
};

ReaderMark* Mark(QWidget* widget, ReaderKind kind)
{
    if (widget == nullptr)
        throw std::invalid_argument("screen reader parts: no widget");
    ReaderMark* mark = ReaderMark::Of(widget);
    if (mark == nullptr)
        mark = new ReaderMark(widget, kind);
    mark->Kind = kind;
    // Qt may have made the widget's interface already: a label makes one as soon as its text
    // is set while a screen reader listens. Dropped from Qt's cache, it is made anew, as ours
    // of this kind.
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(widget);
        made != nullptr && (dynamic_cast<ReaderWidget*>(made) == nullptr || made->role() != RoleOf(*widget, kind)))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    return mark;
}

} // namespace

QAccessibleInterface* ReaderPartsFactory(const QString&, QObject* object)
{
    if (object == nullptr || !object->isWidgetType())
        return nullptr;
    const ReaderMark* mark = ReaderMark::Of(object);
    return mark != nullptr ? new ReaderWidget(static_cast<QWidget*>(object), *mark) : nullptr;
}

void ReadInScreenOrder(QWidget* holder)
{
    Mark(holder, ReaderKind::Holder);
}

void ExposeAsGroup(QFrame* panel, const QString& name)
{
    Mark(panel, ReaderKind::Group);
    panel->setAccessibleName(name);
}

void ExposeAsText(QLabel* label)
{
    Mark(label, ReaderKind::Text);
}

void ExposeAsCaption(QFrame* frame, QLabel* caption, QLabel* value)
{
    if (caption == nullptr)
        throw std::invalid_argument("screen reader parts: no caption");
    Mark(frame, ReaderKind::SeeThrough);
    Mark(caption, ReaderKind::LeftOut);
    Mark(value, ReaderKind::Text)->Caption = caption;
}

} // namespace zanto

#include "ReaderParts.moc"
