#include "PitInterface.h"

#include "PitAnnouncer.h"

#include <QAccessibleWidget>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>

#include <array>

namespace zanto {

namespace {

// A shown widget stacked above the pit holds all of it: the list, while it is open.
bool Covered(const QWidget& pit)
{
    const QWidget* holder = pit.parentWidget();
    if (holder == nullptr)
        return false;
    const QObjectList& siblings = holder->children();
    for (qsizetype i = siblings.indexOf(const_cast<QWidget*>(&pit)) + 1; i < siblings.size(); ++i) {
        const auto* other = qobject_cast<const QWidget*>(siblings.at(i));
        if (other != nullptr && !other->isWindow() && other->isVisible() && other->geometry().contains(pit.geometry()))
            return true;
    }
    return false;
}

// Qt tells a screen reader when the pit itself shows or hides, not when something covers it:
// the pit's siblings are watched for that.
class CoverWatch final : public QObject {
public:
    explicit CoverWatch(QWidget& pit)
        : QObject(&pit)
        , pit_(pit)
        , covered_(Covered(pit))
    {
        if (QWidget* holder = pit.parentWidget())
            for (QObject* sibling : holder->children())
                if (sibling != &pit && sibling->isWidgetType())
                    sibling->installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::Show || type == QEvent::Hide || type == QEvent::Move || type == QEvent::Resize)
            Recheck();
        return false;
    }

private:
    void Recheck()
    {
        const bool covered = Covered(pit_);
        if (covered == covered_)
            return;
        covered_ = covered;
        QAccessibleEvent event(&pit_, covered ? QAccessible::ObjectHide : QAccessible::ObjectShow);
        QAccessible::updateAccessibility(&event);
    }

    QWidget& pit_;
    bool covered_;
};

// How long a read news still reads as the news: the reader asks for the name more than once
// while it speaks one change. After that the item reads where things stand, for "where am I".
constexpr qint64 NewsReadMs = 500;
// News told this shortly before the next go with it: the reader drops a focus event that a
// newer one follows before it has looked (Orca 43: "Skipping object event due to more recent
// event of the same type in a different object"), so a landing by the timer a few
// milliseconds after a key would take the key's news with it.
constexpr qint64 CarriedNewsMs = 300;

// One told text inside the pit; it lies where the pit lies, and no role name is read.
class PitNewsItem final : public QAccessibleInterface {
public:
    PitNewsItem(QAccessibleInterface& pit, QWidget& widget) : pit_(pit), widget_(&widget) {}

    bool isValid() const override { return !widget_.isNull(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return pit_.window(); }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return &pit_; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override { return pit_.rect(); }
    QAccessible::Role role() const override { return QAccessible::Client; }

    // The reader asking for the name is what tells that the news reached it.
    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name)
            return QString();
        if (awaited_) {
            awaited_ = false;
            read_.start();
        }
        return read_.isValid() && read_.elapsed() >= NewsReadMs ? where_ : news_;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.focusable = true;
        state.focused = current_ && widget_ && widget_->hasFocus();
        // Out of sight with the pit.
        const QAccessible::State pit = widget_ ? pit_.state() : QAccessible::State();
        state.invisible = !widget_ || pit.invisible;
        state.offscreen = pit.offscreen;
        return state;
    }

    // Told, after what is carried over, with the focus moving onto it when `awaited`.
    void Tell(const QString& carried, const QString& news, bool positionOnly, const QString& where, bool awaited)
    {
        own_ = news;
        positionOnly_ = positionOnly;
        news_ = carried.isEmpty() ? news : carried + QLatin1Char(' ') + news;
        where_ = where;
        awaited_ = awaited;
        told_.start();
        read_.invalidate();
    }

    // Its own news where the next news comes so soon that the reader may drop this one; a
    // position that a new position follows is not worth repeating.
    QString CarriedInto(bool positionOnly) const
    {
        if (!told_.isValid() || told_.elapsed() >= CarriedNewsMs || (positionOnly_ && positionOnly))
            return QString();
        return own_;
    }

    void Refresh(const QString& where) { where_ = where; }

    bool current_ = false;

private:
    QAccessibleInterface& pit_;
    QPointer<QWidget> widget_;
    QString own_;  // told here, without what was carried over
    bool positionOnly_ = false;
    QString news_;
    QString where_;
    mutable bool awaited_ = false;
    mutable QElapsedTimer read_;
    QElapsedTimer told_;
};

class PitInterface final : public QAccessibleWidget {
public:
    PitInterface(QWidget* pit, const PitAnnouncer& announcer) : QAccessibleWidget(pit, QAccessible::Client), announcer_(&announcer)
    {
        for (auto& item : items_)
            item = QAccessible::uniqueId(new PitNewsItem(*this, *pit));
    }

    ~PitInterface() override
    {
        for (const auto id : items_)
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return static_cast<int>(items_.size()); }

    // Worked out when asked, not pushed at every change: Qt would tell the reader of each.
    QString text(QAccessible::Text t) const override
    {
        if (announcer_ && t == QAccessible::Name)
            return announcer_->Name();
        if (announcer_ && t == QAccessible::Description)
            return announcer_->Description();
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        if (Covered(*widget()))
            s.offscreen = true;
        return s;
    }

    QAccessibleInterface* child(int index) const override
    {
        return index >= 0 && index < childCount() ? QAccessible::accessibleInterface(items_.at(static_cast<size_t>(index))) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* item) const override
    {
        for (int index = 0; index < childCount(); ++index)
            if (child(index) == item)
                return index;
        return -1;
    }

    // The item that holds the focus reads the new state; nothing is told.
    void Refresh(const QString& where) { Item(current_).Refresh(where); }

    // The item that now holds the news: the next one round, never the one the focus has just
    // left, which the reader may still take for where the focus is and so not read again.
    int Tell(const QString& news, bool positionOnly, const QString& where, bool awaited)
    {
        const QString carried = Item(current_).CarriedInto(positionOnly);
        current_ = (current_ + 1) % childCount();
        for (int index = 0; index < childCount(); ++index)
            Item(index).current_ = index == current_;
        Item(current_).Tell(carried, news, positionOnly, where, awaited);
        return current_;
    }

private:
    PitNewsItem& Item(int index) const { return *static_cast<PitNewsItem*>(child(index)); }

    QPointer<const PitAnnouncer> announcer_;
    // Three, so that news coming fast never go back to an item the reader has just been on.
    std::array<QAccessible::Id, 3> items_{};
    int current_ = 0;
};

} // namespace

QAccessibleInterface* PitAccessibleFactory(const QString&, QObject* object)
{
    if (object == nullptr || !object->isWidgetType())
        return nullptr;
    const auto* announcer = object->findChild<PitAnnouncer*>(QString(), Qt::FindDirectChildrenOnly);
    return announcer != nullptr ? new PitInterface(static_cast<QWidget*>(object), *announcer) : nullptr;
}

void WatchCover(QWidget& pit)
{
    new CoverWatch(pit);
    // A form Qt made before the announcer came is dropped from its cache: it is made anew, as ours.
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(&pit);
        made != nullptr && dynamic_cast<PitInterface*>(made) == nullptr)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

void TellOnPit(QWidget& pit, const QString& news, bool positionOnly, const QString& where)
{
    if (news.isEmpty())
        return;
    auto* iface = dynamic_cast<PitInterface*>(QAccessible::queryAccessibleInterface(&pit));
    if (iface == nullptr)
        return;
    const int index = iface->Tell(news, positionOnly, where, pit.hasFocus());
    if (!pit.hasFocus())
        return;
    QAccessibleEvent event(&pit, QAccessible::Focus);
    event.setChild(index);
    QAccessible::updateAccessibility(&event);
}

void RefreshOnPit(QWidget& pit, const QString& where)
{
    auto* iface = dynamic_cast<PitInterface*>(QAccessible::queryAccessibleInterface(&pit));
    if (iface != nullptr)
        iface->Refresh(where);
}

} // namespace zanto
