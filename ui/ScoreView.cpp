#include "ScoreView.h"

#include "DrawGrid.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPalette>
#include <QString>

namespace zanto {

ScoreView::ScoreView(const DrawGrid& grid)
    : grid_(grid)
{
}

void ScoreView::DrawCell(const Settings& settings, int32_t newRank, int col, int row, QRect rect, QPainter& canvas)
{
    // Read before the cell is taken on, so that a failed read leaves no painter behind.
    const ScoreCell content = ScoreGridCell(settings, newRank, col, row);
    const bool fixed = col < DrawGrid::FixedCols || row < DrawGrid::FixedRows;
    cell_ = CellCanvas{&canvas, rect, fixed ? grid_.FixedColor() : grid_.palette().color(QPalette::Base),
                       QColor(0, 0, 0)};
    // The new entry stands out in red.
    cell_.TextColor = content.NewEntry ? QColor(255, 0, 0) : QColor(0, 0, 0);
    // Black on a dark colour scheme's background cannot be read; the red row and the lime
    // cells keep their colours.
    if (!fixed && !content.NewEntry)
        cell_.TextColor = ReadableTextColor(cell_.TextColor, cell_.Background, grid_.palette().color(QPalette::Text));
    DrawCellText(content.Text, content.Alignment);
    cell_ = CellCanvas{};
}

void ScoreView::DrawCellText(const QString& stored, CellAlignment alignment)
{
    if (cell_.Canvas == nullptr || stored.isEmpty())
        return;
    const QString text = CellVisibleText(stored, cell_.Rect.width(), alignment);
    QPainter& canvas = *cell_.Canvas;
    canvas.setFont(grid_.font());
    const QFontMetrics metrics(canvas.font());
    const int x = CellTextX(cell_.Rect.left(), cell_.Rect.width(), metrics.horizontalAdvance(text), alignment);
    const int y = cell_.Rect.top() + 2;
    canvas.setClipRect(cell_.Rect);
    canvas.setPen(cell_.TextColor);
    canvas.setBackgroundMode(Qt::OpaqueMode);
    canvas.setBackground(cell_.Background);
    canvas.drawText(QPoint(x, y + metrics.ascent()), text);
}

} // namespace zanto
