#pragma once

#include <QLayout>
#include <QList>

#include <cstdint>

namespace zanto {

// Alignment of a child panel; 1 to 4 are also the side codes stored under P1Align.
enum class Align : int32_t { None = 0, Top = 1, Bottom = 2, Left = 3, Right = 4, Client = 5 };

// Lays out a widget's children the way aligned panels behave: a child aligned to a side keeps
// its thickness and is stretched along that side, the client-aligned child takes the rest, and
// a child that is not aligned keeps the geometry it was given. Qt's box layouts follow other
// rules (stretch factors, minimum sizes), so this one imposes no minimum size at all.
class AlignLayout final : public QLayout {
public:
    explicit AlignLayout(QWidget* parent);
    ~AlignLayout() override;

    void AddWidget(QWidget* widget, Align align = Align::None);
    void SetAlign(QWidget* widget, Align align);
    Align AlignOf(const QWidget* widget) const;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    struct Entry;
    QList<Entry*> entries_;
};

} // namespace zanto
