/*
 * Makes short texts on the pit widget audible to a screen reader by giving the pit two accessible
 * children and moving the reported focus between them. ServePitAccessible records the widget, and
 * Qt then obtains the pit's interface through PitFactory when it is first asked for. TellOnPit
 * switches to the other child and announces it, while RefreshOnPit rewrites the current child
 * silently. Qt caches an object's interface, so ServePitAccessible must run before anything
 * queries the pit, or both functions find a foreign interface and do nothing. Separately, a
 * watcher on the pit's siblings reports when one covers or uncovers it.
 */
#include "PitAccessible.h"

#include <QAccessibleWidget>
#include <QEvent>
#include <QPointer>

#include <array>

namespace zanto {

namespace {

// Becomes null by itself when the widget is destroyed, so the factory never works from a dangling
// pointer.
QPointer<QWidget> servedPit;

// A shown widget stacked above the pit holds all of it: the list, while it is open.
bool Covered(const QWidget& pit)
{
    const QWidget* holder = pit.parentWidget();
    if (holder == nullptr)
        return false;
    const QObjectList& siblings = holder->children();
    // Qt keeps child widgets in stacking order, bottom first, so only those after the pit can lie
    // over it: with the pit at index 0, the search starts at 1.
    for (qsizetype i = siblings.indexOf(const_cast<QWidget*>(&pit)) + 1; i < siblings.size(); ++i) {
        const auto* other = qobject_cast<const QWidget*>(siblings.at(i));
        // Both rectangles are in the shared parent's coordinates. An overlap that leaves even one
        // row of the pit free does not count.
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
        // Only siblings that exist now get the filter, so they must be created before the pit is
        // served.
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
        // Several moves or resizes while the pit stays covered send no further events; only a
        // change of state does.
        if (covered == covered_)
            return;
        covered_ = covered;
        QAccessibleEvent event(&pit_, covered ? QAccessible::ObjectHide : QAccessible::ObjectShow);
        QAccessible::updateAccessibility(&event);
    }

    QWidget& pit_;
    bool covered_;
};

// One told text inside the pit; it lies where the pit lies, and no role name is read.
class PitNewsItem final : public QAccessibleInterface {
public:
    PitNewsItem(QAccessibleInterface& pit, QWidget& widget) : pit_(pit), widget_(&widget) {}

    bool isValid() const override { return !widget_.isNull(); }
    // With no QObject behind it, an item can be reached only through its registered id.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return pit_.window(); }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return &pit_; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override { return t == QAccessible::Name ? text_ : QString(); }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override { return pit_.rect(); }
    QAccessible::Role role() const override { return QAccessible::Client; }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.focusable = true;
        // Needs the widget's real focus too, so neither item claims it while the keyboard is
        // elsewhere.
        state.focused = current_ && widget_ && widget_->hasFocus();
        // Out of sight with the pit.
        const QAccessible::State pit = widget_ ? pit_.state() : QAccessible::State();
        state.invisible = !widget_ || pit.invisible;
        state.offscreen = pit.offscreen;
        return state;
    }

    QString text_;
    bool current_ = false;

private:
    QAccessibleInterface& pit_;
    QPointer<QWidget> widget_;
};

class PitInterface final : public QAccessibleWidget {
public:
    explicit PitInterface(QWidget* pit) : QAccessibleWidget(pit, QAccessible::Client)
    {
        // Registering hands the item to Qt's accessibility cache, which is why ids are kept here
        // and not pointers.
        for (auto& item : items_)
            item = QAccessible::uniqueId(new PitNewsItem(*this, *pit));
    }

    ~PitInterface() override
    {
        // The items refer back to this interface, so they must go with it.
        for (const auto id : items_)
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return static_cast<int>(items_.size()); }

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

    // The item that holds the focus, with its text changed in place: nothing is told.
    int Refresh(const QString& text)
    {
        Item(current_).text_ = text;
        return current_;
    }

    // The item that now holds the text; the other one gives up the focus.
    int Tell(const QString& text)
    {
        // Alternates 1, 0, 1, so each telling names a different child and counts as a focus move
        // even when the text repeats.
        current_ = 1 - current_;
        for (int index = 0; index < childCount(); ++index)
            Item(index).current_ = index == current_;
        Item(current_).text_ = text;
        return current_;
    }

private:
    PitNewsItem& Item(int index) const { return *static_cast<PitNewsItem*>(child(index)); }

    std::array<QAccessible::Id, 2> items_{};
    int current_ = 1;
};

QAccessibleInterface* PitFactory(const QString&, QObject* object)
{
    // The null test matters: once the pit is gone, a null object would equal the empty pointer.
    if (object == nullptr || object != servedPit.data())
        return nullptr;
    return new PitInterface(servedPit.data());
}

} // namespace

void ServePitAccessible(QWidget& pit)
{
    static const bool installed = [] {
        QAccessible::installFactory(PitFactory);
        return true;
    }();
    (void)installed;
    // Must precede the assignment below; serving the same pit again then adds no second watcher.
    if (servedPit != &pit)
        new CoverWatch(pit);
    servedPit = &pit;
}

void TellOnPit(QWidget& pit, const QString& text)
{
    if (text.isEmpty())
        return;
    auto* iface = dynamic_cast<PitInterface*>(QAccessible::queryAccessibleInterface(&pit));
    if (iface == nullptr)
        return;
    // Stored even without focus, so the latest text is there when the pit gains it.
    const int index = iface->Tell(text);
    if (!pit.hasFocus())
        return;
    QAccessibleEvent event(&pit, QAccessible::Focus);
    event.setChild(index);
    QAccessible::updateAccessibility(&event);
}

void RefreshOnPit(QWidget& pit, const QString& text)
{
    auto* iface = dynamic_cast<PitInterface*>(QAccessible::queryAccessibleInterface(&pit));
    if (iface != nullptr)
        iface->Refresh(text);
}

} // namespace zanto
