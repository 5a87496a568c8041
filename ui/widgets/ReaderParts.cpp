#include "ReaderParts.h"

#include <QAccessibleWidget>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QString>

#include <stdexcept>

namespace zanto {

namespace {

enum class ReaderKind { Group, Text };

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

    const ReaderKind Kind;
    QPointer<QLabel> LabelFor;   // the value this caption names
    QPointer<QLabel> LabelledBy; // the caption that names this value
};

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

class ReaderWidget final : public QAccessibleWidget {
public:
    ReaderWidget(QWidget* widget, const ReaderMark& mark)
        : QAccessibleWidget(widget, mark.Kind == ReaderKind::Group ? QAccessible::Grouping : QAccessible::StaticText)
        , mark_(&mark)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (!InView())
            return {};
        if (t == QAccessible::Name && mark_ && mark_->Kind == ReaderKind::Text) {
            const auto* label = static_cast<const QLabel*>(widget());
            return label->accessibleName().isEmpty() ? label->text() : label->accessibleName();
        }
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        if (!InView()) {
            s.invisible = true;
            s.offscreen = true;
        }
        return s;
    }

    // Described from the other side, as Qt does for a label's buddy: the caption is the
    // value's Label, the value is Labelled by the caption.
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(QAccessible::Relation match) const override
    {
        auto found = QAccessibleWidget::relations(match);
        if (!mark_)
            return found;
        auto add = [&](QLabel* other, QAccessible::RelationFlag relation) {
            if (other == nullptr || !match.testFlag(relation))
                return;
            if (QAccessibleInterface* face = QAccessible::queryAccessibleInterface(other))
                found.append({face, relation});
        };
        add(mark_->LabelledBy, QAccessible::Label);
        add(mark_->LabelFor, QAccessible::Labelled);
        return found;
    }

private:
    bool InView() const
    {
        const QRect inView = PartInView(*widget());
        if (mark_ && mark_->Kind == ReaderKind::Text)
            return !inView.isEmpty() && inView == widget()->rect();
        return !inView.isEmpty();
    }

    QPointer<const ReaderMark> mark_;
};

QAccessibleInterface* ReaderFactory(const QString&, QObject* object)
{
    if (object == nullptr || !object->isWidgetType())
        return nullptr;
    const ReaderMark* mark = ReaderMark::Of(object);
    return mark != nullptr ? new ReaderWidget(static_cast<QWidget*>(object), *mark) : nullptr;
}

ReaderMark* Mark(QWidget* widget, ReaderKind kind)
{
    if (widget == nullptr)
        throw std::invalid_argument("screen reader parts: no widget");
    static const bool installed = [] {
        QAccessible::installFactory(&ReaderFactory);
        return true;
    }();
    Q_UNUSED(installed);
    ReaderMark* mark = ReaderMark::Of(widget);
    if (mark == nullptr)
        mark = new ReaderMark(widget, kind);
    // Qt may have made the widget's interface already: a label makes one as soon as its text
    // is set while a screen reader listens. Dropped from Qt's cache, it is made anew, as ours.
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(widget);
        made != nullptr && dynamic_cast<ReaderWidget*>(made) == nullptr)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    return mark;
}

} // namespace

void ExposeAsGroup(QFrame* panel, const QString& name)
{
    Mark(panel, ReaderKind::Group);
    panel->setAccessibleName(name);
}

void ExposeAsText(QLabel* label)
{
    Mark(label, ReaderKind::Text);
}

void ExposeAsCaption(QLabel* caption, QLabel* value)
{
    Mark(caption, ReaderKind::Text)->LabelFor = value;
    Mark(value, ReaderKind::Text)->LabelledBy = caption;
}

} // namespace zanto

#include "ReaderParts.moc"
