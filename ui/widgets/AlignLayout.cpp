/*
 * Docks child widgets against the parent's edges by cutting strips off one shrinking rectangle.
 * Items enter through addItem, which takes ownership and watches the widget's show and hide
 * events; SetAlign, setGeometry and those events end in Relayout, which asks InPlaceOrder for the
 * children of each side and places them. No thickness or position is stored: both are read from
 * the widgets' current geometry, so the result of one pass is the input of the next.
 */
#include "AlignLayout.h"

#include <QEvent>
#include <QWidget>

#include <algorithm>
#include <array>
#include <stdexcept>

namespace zanto {

// Erasing an entry deletes its item unless takeAt has released it first. SetAlign finds entries by
// widget, so an item without a widget keeps None.
struct AlignLayout::Entry {
    std::unique_ptr<QLayoutItem> item;
    Align align = Align::None;
};

namespace {

bool IsSide(Align align)
{
    return align == Align::Top || align == Align::Bottom || align == Align::Left || align == Align::Right;
}

bool IsHorizontalSide(Align align) { return align == Align::Top || align == Align::Bottom; }

// Only a child hidden on purpose gives up its place; one that is merely not shown yet (because
// its parent is not) keeps it, so a layout made before the window appears is already right.
bool TakesPart(const QWidget* widget)
{
    return !widget->isWindow()
           && !(widget->isHidden() && widget->testAttribute(Qt::WA_WState_ExplicitShowHide));
}

// Whether a lies nearer to the edge of side than b.
bool NearerTheEdge(const QWidget* a, const QWidget* b, Align side)
{
    const QRect ra = a->geometry();
    const QRect rb = b->geometry();
    // Top and left compare the near edge, bottom and right the far one: at the bottom, a child at
    // y 70 with height 30 ends at 100 and beats one at y 75 with height 20. The comparisons are
    // strict, so of two children at the same place neither is nearer.
    switch (side) {
    case Align::Top:
        return ra.y() < rb.y();
    case Align::Bottom:
        return ra.y() + ra.height() > rb.y() + rb.height();
    case Align::Left:
        return ra.x() < rb.x();
    case Align::Right:
        return ra.x() + ra.width() > rb.x() + rb.width();
    case Align::None:
    case Align::Client:
        break;
    }
    return false;
}

} // namespace

AlignLayout::AlignLayout(QWidget* parent) : QLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
    setSpacing(0);
}

AlignLayout::~AlignLayout() = default;

void AlignLayout::AddWidget(QWidget* widget, Align side)
{
    // QLayout::addWidget comes back through addItem, so the entry exists by the time SetAlign
    // looks for it.
    addWidget(widget);
    if (side != Align::None)
        SetAlign(widget, side);
}

void AlignLayout::SetAlign(QWidget* widget, Align side)
{
    const int index = IndexOf(widget);
    if (index < 0)
        throw std::invalid_argument("AlignLayout::SetAlign: the widget is not in this layout");
    Entry& entry = *entries_[static_cast<std::size_t>(index)];
    const Align old = entry.align;
    entry.align = side;
    // A panel 200 wide and 30 high going from top to left becomes 30 by 200. This has to come
    // before Relayout, which reads the thickness from the widget. Moves to or from None or Client
    // swap nothing.
    if (IsSide(old) && IsSide(side) && IsHorizontalSide(old) != IsHorizontalSide(side))
        widget->resize(widget->height(), widget->width());
    Relayout(widget);
}

Align AlignLayout::AlignOf(const QWidget* widget) const
{
    const int index = IndexOf(widget);
    return index < 0 ? Align::None : entries_[static_cast<std::size_t>(index)]->align;
}

void AlignLayout::addItem(QLayoutItem* item)
{
    if (item == nullptr)
        return;
    auto entry = std::make_unique<Entry>();
    entry->item.reset(item);
    if (QWidget* widget = item->widget())
        widget->installEventFilter(this);
    entries_.push_back(std::move(entry));
    invalidate();
}

int AlignLayout::count() const { return static_cast<int>(entries_.size()); }

QLayoutItem* AlignLayout::itemAt(int index) const
{
    // Qt walks the items until it gets none, so an index past the end is part of the contract.
    if (index < 0 || index >= count())
        return nullptr;
    return entries_[static_cast<std::size_t>(index)]->item.get();
}

QLayoutItem* AlignLayout::takeAt(int index)
{
    if (index < 0 || index >= count())
        return nullptr;
    const auto at = entries_.begin() + index;
    // Released before the erase, which would otherwise delete the item; the caller owns it from
    // here on.
    QLayoutItem* item = (*at)->item.release();
    entries_.erase(at);
    if (QWidget* widget = item->widget())
        widget->removeEventFilter(this);
    invalidate();
    return item;
}

QSize AlignLayout::sizeHint() const
{
    // What the aligned children need at their present thickness, the client's hint inside.
    int across = 0; // widths of the left and right children
    int along = 0;  // heights of the top and bottom children
    QSize client(0, 0);
    QSize loose(0, 0);
    for (const auto& entry : entries_) {
        const QWidget* widget = entry->item->widget();
        if (widget == nullptr || !TakesPart(widget))
            continue;
        switch (entry->align) {
        case Align::Top:
        case Align::Bottom:
            along += widget->height();
            break;
        case Align::Left:
        case Align::Right:
            across += widget->width();
            break;
        case Align::Client:
            client = client.expandedTo(widget->sizeHint());
            break;
        case Align::None:
            loose = loose.expandedTo(QSize(widget->x() + widget->width(), widget->y() + widget->height()));
            break;
        }
    }
    const QMargins margins = contentsMargins();
    // A top child 30 high, a left child 50 wide and a client hint of 200 by 100 give 250 by 130.
    // An unaligned child raises the result only where it reaches further than that.
    const QSize aligned(across + client.width(), along + client.height());
    return aligned.expandedTo(loose)
           + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize AlignLayout::minimumSize() const { return {0, 0}; }

void AlignLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    Relayout(nullptr);
}

bool AlignLayout::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent) {
        const auto* widget = qobject_cast<const QWidget*>(watched);
        if (widget != nullptr && AlignOf(widget) != Align::None)
            Relayout(nullptr);
    }
    return QLayout::eventFilter(watched, event);
}

int AlignLayout::IndexOf(const QWidget* widget) const
{
    // Items without a widget report null, so a null argument would match one of them.
    if (widget == nullptr)
        return -1;
    const auto found = std::find_if(entries_.begin(), entries_.end(),
                                    [widget](const auto& entry) { return entry->item->widget() == widget; });
    return found == entries_.end() ? -1 : static_cast<int>(found - entries_.begin());
}

std::vector<QWidget*> AlignLayout::InPlaceOrder(Align side, const QWidget* justAligned) const
{
    std::vector<QWidget*> order;
    for (const auto& entry : entries_) {
        QWidget* widget = entry->item->widget();
        // With justAligned null, an item without a widget passes the first comparison; its align
        // is None, which Relayout never requests, so TakesPart does not get a null pointer.
        if (widget == justAligned && entry->align == side && TakesPart(widget))
            order.push_back(widget);
    }
    for (const auto& entry : entries_) {
        QWidget* widget = entry->item->widget();
        if (widget == nullptr || widget == justAligned || entry->align != side || !TakesPart(widget))
            continue;
        // Behind everything it is not nearer the edge than; so it stays behind the child just
        // aligned unless it lies strictly nearer the edge.
        const auto before = std::find_if(order.begin(), order.end(),
                                         [&](const QWidget* other) { return NearerTheEdge(widget, other, side); });
        // With the child just aligned at y 10 and others at y 0 and 30, the top order becomes 0,
        // 10, 30.
        order.insert(before, widget);
    }
    return order;
}

void AlignLayout::Relayout(const QWidget* justAligned)
{
    QWidget* parent = parentWidget();
    // Placing a child can set off events that ask for another pass; placing_ drops such a call.
    if (parent == nullptr || placing_)
        return;
    placing_ = true;
    // Working from the widget itself rather than geometry(): an alignment changed before Qt has
    // laid the parent out for the first time must still land in the right place.
    const QRect area = parent->contentsRect().marginsRemoved(contentsMargins());
    int left = area.x();
    int top = area.y();
    int right = area.x() + area.width();
    int bottom = area.y() + area.height();
    // Once the strips use up more than the area, the difference is negative and the size becomes
    // 0.
    const auto span = [](int from, int to) { return std::max(0, to - from); };

    // Top and bottom come first and span the full width; left and right fit between them. In a 300
    // by 200 area, a top child 30 high and a left child 50 wide leave the client 250 by 170 at
    // (50, 30).
    constexpr std::array sides{Align::Top, Align::Bottom, Align::Left, Align::Right, Align::Client};
    for (const Align side : sides) {
        for (QWidget* widget : InPlaceOrder(side, justAligned)) {
            const int width = widget->width();
            const int height = widget->height();
            switch (side) {
            case Align::Top:
                widget->setGeometry(left, top, span(left, right), height);
                top += height;
                break;
            case Align::Bottom:
                bottom -= height;
                widget->setGeometry(left, bottom, span(left, right), height);
                break;
            case Align::Left:
                widget->setGeometry(left, top, width, span(top, bottom));
                left += width;
                break;
            case Align::Right:
                right -= width;
                widget->setGeometry(right, top, width, span(top, bottom));
                break;
            case Align::Client:
                // The edges are not moved here, so several client children get the same rectangle
                // and overlap.
                widget->setGeometry(left, top, span(left, right), span(top, bottom));
                break;
            case Align::None:
                break;
            }
        }
    }
    placing_ = false;
}

} // namespace zanto
