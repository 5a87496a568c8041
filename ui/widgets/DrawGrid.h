#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QList>
#include <QRect>
#include <QScrollBar>
#include <QString>

#include <functional>

class QPainter;

namespace zanto {

// A grid whose cells the program paints: one fixed row and one fixed column that stay in
// place, the other cells scrolled by whole rows and columns, lines between all cells and a
// single current cell. Qt's item views bring models, selections and editors instead.
class DrawGrid final : public QAbstractScrollArea {
    Q_OBJECT

public:
    explicit DrawGrid(QWidget* parent = nullptr);

    int ColCount() const { return static_cast<int>(colWidths_.size()); }
    void SetColCount(int count);
    int RowCount() const { return rowCount_; }
    void SetRowCount(int count);
    int ColWidth(int col) const;
    void SetColWidth(int col, int width);
    void SetDefaultRowHeight(int height);

    QColor FixedColor() const { return fixedColor_; }
    void SetFixedColor(const QColor& color);

    // The current cell, which the keyboard moves: any cell below the fixed row, the fixed
    // column's included; a click makes only a cell of the scrolled part current.
    int Col() const { return col_; }
    int Row() const { return row_; }
    // Made current from outside, as the keyboard would, and kept in view.
    void SetCurrent(int col, int row) { MoveCurrent(col, row); }
    int TopRow() const { return FixedRows + verticalScrollBar()->value(); }
    int LeftCol() const { return FixedCols + horizontalScrollBar()->value(); }

    // Where a cell lies in the viewport, an empty rectangle while it is scrolled away.
    QRect CellRect(int col, int row) const;

    // The text a cell shows, for screen readers; the grid itself only paints.
    void SetCellTextSource(std::function<QString(int col, int row)> source) { cellText_ = std::move(source); }
    QString CellText(int col, int row) const { return cellText_ ? cellText_(col, row) : QString(); }

    static constexpr int FixedRows = 1;
    static constexpr int FixedCols = 1;
    static constexpr int LineWidth = 1;

Q_SIGNALS:
    // Sent for every visible cell after its background is filled; whatever the handler
    // changes on the painter is undone afterwards.
    void DrawCell(int col, int row, QRect rect, QPainter* canvas);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    int ColLeft(int col) const; // -1 while scrolled away
    int RowTop(int row) const;
    void UpdateScrollRanges();
    void MoveCurrent(int col, int row);
    void TellCurrentCell();

    QList<int> colWidths_;
    int rowCount_ = 0;
    int rowHeight_ = 24;
    int col_ = FixedCols;
    int row_ = FixedRows;
    QColor fixedColor_{Qt::lightGray};
    std::function<QString(int, int)> cellText_;
};

} // namespace zanto
