#pragma once

#include <QLayout>

#include <cstdint>
#include <memory>
#include <vector>

namespace zanto {

// Alignment of a child panel; 1 to 4 are also the side codes stored under P1Align.
enum class Align : int32_t { None = 0, Top = 1, Bottom = 2, Left = 3, Right = 4, Client = 5 };

// Lays out a widget's children the way aligned panels behave: a child aligned to a side keeps
// its thickness and is stretched along that side, the client-aligned child takes the rest, and
// a child that is not aligned keeps the geometry it was given. Qt's box layouts follow other
// rules (stretch factors, minimum sizes), so this one imposes no minimum size at all: what does
// not fit is cut off by the parent.
//
// Children are placed side by side in the order top, bottom, left, right, client. Along one side
// they follow their current places (the one nearest the edge first). A child that has just been
// aligned goes ahead of every child already aligned to that side whose place is not nearer the
// edge than its own; the others keep their order behind it.
class AlignLayout final : public QLayout {
public:
    explicit AlignLayout(QWidget* parent);
    ~AlignLayout() override;

    AlignLayout(const AlignLayout&) = delete;
    AlignLayout& operator=(const AlignLayout&) = delete;

    // Makes widget a child of the layout's widget and aligns it; None keeps its geometry.
    void AddWidget(QWidget* widget, Align side = Align::None);
    // Aligns a widget of this layout anew and lays the children out at once. Between a
    // horizontal side (top, bottom) and a vertical one its width and height are exchanged
    // first, so it keeps its thickness across the new side. Throws std::invalid_argument for a
    // widget that is not in the layout.
    void SetAlign(QWidget* widget, Align side);
    // None for a widget that is not in the layout.
    Align AlignOf(const QWidget* widget) const;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

protected:
    // Showing or hiding a child changes what the others get.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Entry;

    int IndexOf(const QWidget* widget) const;
    std::vector<QWidget*> InPlaceOrder(Align side, const QWidget* justAligned) const;
    void Relayout(const QWidget* justAligned);

    // Insertion order; it only decides between children at the same place.
    std::vector<std::unique_ptr<Entry>> entries_;
    bool placing_ = false;
};

} // namespace zanto
