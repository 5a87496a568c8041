#include "ScoreList.h"

#include "DrawGrid.h"
#include "GameState.h"
#include "ScoreBook.h"
#include "ScoreGridCells.h"
#include "ScoreView.h"

#include <QColor>
#include <QFontMetrics>
#include <QScrollBar>

#include <array>

namespace zanto {

ScoreList::ScoreList(DrawGrid& grid, const std::unique_ptr<ScoreBook>& book, GameState& state)
    : grid_(grid), book_(book), state_(state), view_(std::make_unique<ScoreView>(grid))
{
}

ScoreList::~ScoreList() = default;

void ScoreList::Setup(const QFont& surfaceFont)
{
    // The rows and columns come out tight for the texts, as they always have.
    const QFontMetrics small(surfaceFont);
    grid_.SetDefaultRowHeight(small.height() + 8);
    grid_.SetRowCount(ScoreGridRows);
    grid_.SetColCount(ScoreGridCols);
    const std::array<int, ScoreGridCols> letters{2, 8, 20, 7, 3};
    for (int col = 0; col < ScoreGridCols; ++col)
        grid_.SetColWidth(col, small.horizontalAdvance(QString(letters[static_cast<std::size_t>(col)], QLatin1Char('W'))) + 4);
    grid_.SetFixedColor(QColor(0, 255, 0));
}

void ScoreList::ShowNewRankRow()
{
    QScrollBar* rows = grid_.verticalScrollBar();
    const int rank = state_.NewRank;
    const int rowsShown = rows->pageStep();
    rows->setValue(rank >= DrawGrid::FixedRows && rank - DrawGrid::FixedRows >= rowsShown
                       ? rank - DrawGrid::FixedRows - rowsShown + 1
                       : 0);
}

void ScoreList::DrawCell(int col, int row, QRect rect, QPainter* canvas)
{
    if (!book_ || canvas == nullptr)
        return;
    view_->DrawCell(book_->List(), state_.NewRank, col, row, rect, *canvas);
}

QString ScoreList::CellName(int col, int row) const
{
    return book_ ? ScoreGridCellName(book_->List(), state_.NewRank, col, row) : QString();
}

void ScoreList::Changed()
{
    state_.NewRank = book_->NewRank();
    grid_.viewport()->update();
}

} // namespace zanto
