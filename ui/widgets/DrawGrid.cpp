/*
 * Draws a scrolling grid whose fixed rows and columns stay in place and whose cell contents come
 * from the handlers of DrawCell. The scroll bars count whole rows and columns, not pixels;
 * ColLeft, RowTop and CellRect turn their position into viewport coordinates, for painting and
 * clicks alike. Changes of counts, cell sizes or the viewport go through UpdateScrollRanges, which
 * also repaints. Clicks and cursor keys end in MoveCurrent, which clamps the current cell, scrolls
 * it into view and tells a screen reader.
 */
#include "DrawGrid.h"

#include "DrawGridAccessible.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QTimer>

#include <algorithm>

namespace zanto {

DrawGrid::DrawGrid(QWidget* parent)
    : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::ClickFocus); // not a tab stop
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    horizontalScrollBar()->setTracking(true);
    verticalScrollBar()->setTracking(true);
    viewport()->setAutoFillBackground(true);
    viewport()->setBackgroundRole(QPalette::Base);
}

void DrawGrid::SetColCount(int count)
{
    // New columns start 64 wide; those that remain keep their widths.
    colWidths_.resize(std::max(count, 0), 64);
    col_ = std::clamp(col_, 0, std::max(FixedCols, ColCount() - 1));
    UpdateScrollRanges();
}

void DrawGrid::SetRowCount(int count)
{
    rowCount_ = std::max(count, 0);
    // The inner max keeps the bounds in order, as std::clamp requires; without rows, row_ rests on
    // FixedRows though no such row exists.
    row_ = std::clamp(row_, FixedRows, std::max(FixedRows, rowCount_ - 1));
    UpdateScrollRanges();
}

int DrawGrid::ColWidth(int col) const
{
    return colWidths_.value(col, 0);
}

void DrawGrid::SetColWidth(int col, int width)
{
    if (col < 0 || col >= ColCount())
        return;
    // At zero the column's cells are empty rects, which paintEvent skips, but the column still
    // takes up LineWidth.
    colWidths_[col] = std::max(width, 0);
    UpdateScrollRanges();
}

void DrawGrid::SetDefaultRowHeight(int height)
{
    rowHeight_ = std::max(height, 0);
    UpdateScrollRanges();
}

void DrawGrid::SetFixedColor(const QColor& color)
{
    fixedColor_ = color;
    viewport()->update();
}

int DrawGrid::ColLeft(int col) const
{
    if (col < 0 || col >= ColCount())
        return -1;
    int x = 0;
    for (int c = 0; c < FixedCols && c < ColCount(); ++c) {
        if (c == col)
            return x;
        x += ColWidth(c) + LineWidth;
    }
    if (col < LeftCol())
        return -1;
    for (int c = LeftCol(); c < col; ++c)
        x += ColWidth(c) + LineWidth;
    return x;
}

// Like ColLeft, but a product is enough since all rows share one height: with one fixed row, a
// height of 20, lines of 1 and TopRow() 5, row 7 starts at 3 * 21 = 63.
int DrawGrid::RowTop(int row) const
{
    if (row < 0 || row >= rowCount_)
        return -1;
    if (row < FixedRows)
        return row * (rowHeight_ + LineWidth);
    if (row < TopRow())
        return -1;
    return (FixedRows + row - TopRow()) * (rowHeight_ + LineWidth);
}

QRect DrawGrid::CellRect(int col, int row) const
{
    const int left = ColLeft(col);
    const int top = RowTop(row);
    if (left < 0 || top < 0)
        return {};
    return QRect(left, top, ColWidth(col), rowHeight_);
}

void DrawGrid::UpdateScrollRanges()
{
    const QSize area = viewport()->size();

    int fixedHeight = 0;
    for (int r = 0; r < FixedRows && r < rowCount_; ++r)
        fixedHeight += rowHeight_ + LineWidth;
    const int scrollRows = std::max(rowCount_ - FixedRows, 0);
    // Only whole rows count, but at least one, so that paging always moves. With 179 pixels left
    // and 21 a row, 8 are shown, and 30 scrolling rows give a maximum of 22. The condition avoids
    // a division by zero.
    const int rowsShown = rowHeight_ + LineWidth > 0
        ? std::max((area.height() - fixedHeight) / (rowHeight_ + LineWidth), 1)
        : scrollRows;
    verticalScrollBar()->setRange(0, std::max(scrollRows - rowsShown, 0));
    verticalScrollBar()->setPageStep(rowsShown);

    // Columns: the last ones that fit wholly decide how far the grid scrolls.
    int fixedWidth = 0;
    for (int c = 0; c < FixedCols && c < ColCount(); ++c)
        fixedWidth += ColWidth(c) + LineWidth;
    int room = area.width() - fixedWidth;
    int colsShown = 0;
    // Counted from the last column backwards, as widths differ: 200 pixels of room and columns of
    // 64 + 1 leave 135, 70, 5, then less than nothing, so 3 fit.
    for (int c = ColCount() - 1; c >= FixedCols; --c) {
        room -= ColWidth(c) + LineWidth;
        if (room < 0)
            break;
        ++colsShown;
    }
    const int scrollCols = std::max(ColCount() - FixedCols, 0);
    horizontalScrollBar()->setRange(0, std::max(scrollCols - std::max(colsShown, 1), 0));
    horizontalScrollBar()->setPageStep(std::max(colsShown, 1));
    viewport()->update();
}

void DrawGrid::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    const QColor normal = palette().color(QPalette::Base);
    const QColor lines = palette().color(QPalette::Mid);
    const QRect area = viewport()->rect();

    auto paintCell = [&](int col, int row) {
        const QRect cell = CellRect(col, row);
        if (cell.isEmpty() || !cell.intersects(area))
            return;
        const bool fixed = col < FixedCols || row < FixedRows;
        painter.fillRect(cell, fixed ? fixedColor_ : normal);
        // A handler of DrawCell may change the pen, clip or transform; restoring keeps that out of
        // the lines and the next cells.
        painter.save();
        Q_EMIT DrawCell(col, row, cell, &painter);
        painter.restore();
        // The line right of and below the cell.
        painter.fillRect(QRect(cell.right() + 1, cell.top(), LineWidth, cell.height() + LineWidth), lines);
        painter.fillRect(QRect(cell.left(), cell.bottom() + 1, cell.width() + LineWidth, LineWidth), lines);
        // The current cell may be a row's header too.
        if (row >= FixedRows && col == col_ && row == row_ && hasFocus()) {
            QStyleOptionFocusRect option;
            option.initFrom(this);
            option.rect = cell;
            option.backgroundColor = fixed ? fixedColor_ : normal;
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
        }
    };

    for (int row = 0; row < rowCount_; ++row) {
        if (row >= FixedRows && row < TopRow())
            continue;
        if (RowTop(row) > area.bottom())
            break;
        for (int col = 0; col < ColCount(); ++col) {
            if (col >= FixedCols && col < LeftCol())
                continue;
            const int left = ColLeft(col);
            if (left > area.right())
                break;
            paintCell(col, row);
        }
    }
}

void DrawGrid::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollRanges();
}

void DrawGrid::scrollContentsBy(int, int)
{
    // The offsets are in rows and columns, and the fixed cells do not move, so everything is
    // repainted instead of shifting pixels.
    viewport()->update();
}

void DrawGrid::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    // Header cells are left out, so a click on them changes nothing; cells scrolled away have a
    // null rect, which contains no point.
    for (int row = FixedRows; row < rowCount_; ++row) {
        for (int col = FixedCols; col < ColCount(); ++col) {
            if (CellRect(col, row).contains(at)) {
                MoveCurrent(col, row);
                return;
            }
        }
    }
}

void DrawGrid::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Left:
        MoveCurrent(col_ - 1, row_);
        break;
    case Qt::Key_Right:
        MoveCurrent(col_ + 1, row_);
        break;
    case Qt::Key_Up:
        MoveCurrent(col_, row_ - 1);
        break;
    case Qt::Key_Down:
        MoveCurrent(col_, row_ + 1);
        break;
    case Qt::Key_PageUp:
        MoveCurrent(col_, row_ - verticalScrollBar()->pageStep());
        break;
    case Qt::Key_PageDown:
        MoveCurrent(col_, row_ + verticalScrollBar()->pageStep());
        break;
    default:
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
}

void DrawGrid::MoveCurrent(int col, int row)
{
    if (ColCount() <= FixedCols || rowCount_ <= FixedRows)
        return;
    // The fixed column can be current as well, so that the keyboard reaches every column;
    // the fixed row holds only headers.
    col_ = std::clamp(col, 0, ColCount() - 1);
    row_ = std::clamp(row, FixedRows, rowCount_ - 1);
    // Keep the current cell in view.
    QScrollBar* vertical = verticalScrollBar();
    // Scrolls no further than needed: with one fixed row, a page of 8 and TopRow() 1, going to row
    // 9 sets the value to 1, which shows rows 2 to 9.
    if (row_ < TopRow())
        vertical->setValue(row_ - FixedRows);
    else if (row_ >= TopRow() + vertical->pageStep())
        vertical->setValue(row_ - FixedRows - vertical->pageStep() + 1);
    QScrollBar* horizontal = horizontalScrollBar();
    // For a fixed column the value is negative once the grid is scrolled; the scroll bar limits it
    // to 0, back to the first columns.
    if (col_ < LeftCol())
        horizontal->setValue(col_ - FixedCols);
    else if (col_ >= LeftCol() + horizontal->pageStep())
        horizontal->setValue(col_ - FixedCols - horizontal->pageStep() + 1);
    viewport()->update();
    TellCurrentCell();
}

// A screen reader follows the current cell.
void DrawGrid::TellCurrentCell()
{
    if (!QAccessible::isActive() || !hasFocus())
        return;
    if (QAccessibleInterface* table = QAccessible::queryAccessibleInterface(this)) {
        // Children are numbered row by row, headers included: with 5 columns, row 2 and column 3
        // give child 13. DrawGridAccessible must number them the same way.
        if (QAccessibleInterface* cell = table->child(row_ * ColCount() + col_)) {
            QAccessibleEvent focus(cell, QAccessible::Focus);
            QAccessible::updateAccessibility(&focus);
        }
    }
}

// Qt tells a screen reader of the grid's focus after this event, and again when the window
// is activated: the reader would end on the table as a whole. The current cell is told
// once Qt has done so, so that the reader reads that cell.
void DrawGrid::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    // With this as context the call is dropped if the grid is destroyed first; focus lost
    // meanwhile is caught in TellCurrentCell.
    QTimer::singleShot(0, this, [this] { TellCurrentCell(); });
}

} // namespace zanto
