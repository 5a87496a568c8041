/*
 * Connects the high-score grid and its panel to the settings store: it sizes the grid, enters a
 * finished game's result and brings the new entry into view. The store is held as a reference to
 * the caller's pointer and tested at each use, so it may be empty. Enter asks for the name through
 * a prompt, has the grid repainted and calls Show only if an entry was made.
 */
#include "ScoreList.h"

#include "DrawGrid.h"
#include "HighScores.h"
#include "NamePromptDialog.h"
#include "SettingsStore.h"
#include "ScoreGridCells.h"
#include "ScoreView.h"

#include <QColor>
#include <QFontMetrics>
#include <QScrollBar>

#include <array>

namespace zanto {

namespace {

constexpr int NameCol = 2;

} // namespace

ScoreList::ScoreList(QWidget& panel, DrawGrid& grid, const std::unique_ptr<SettingsStore>& store)
    : panel_(panel), grid_(grid), store_(store), view_(std::make_unique<ScoreView>(grid))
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
    // Column widths in letters W, plus 4 pixels: with a W of 10 pixels the name column gets 204.
    const std::array<int, ScoreGridCols> letters{2, 8, 20, 7, 3};
    for (int col = 0; col < ScoreGridCols; ++col)
        grid_.SetColWidth(col, small.horizontalAdvance(QString(letters[static_cast<std::size_t>(col)], QLatin1Char('W'))) + 4);
    grid_.SetFixedColor(QColor(0, 255, 0));
}

bool ScoreList::AsksName(const GameResult& result) const
{
    return store_ && FindHighScoreRank(store_->List(), result.Score) <= HighScoreRanks;
}

void ScoreList::Enter(const GameResult& result)
{
    if (!store_)
        return;
    if (prompt_ == nullptr) {
        if (ownPrompt_ == nullptr)
            ownPrompt_ = new NamePromptDialog(panel_.window());
        prompt_ = ownPrompt_;
    }
    // Only the own dialog is given the score and rank; a prompt set from elsewhere is used as it
    // is. The rank is looked up before the store enters the result.
    if (prompt_ == ownPrompt_)
        ownPrompt_->SetReason(result.Score, FindHighScoreRank(store_->List(), result.Score));
    const bool entered = store_->Enter(result, *prompt_);
    // The list may be on screen already (a drop that ended a paused game).
    Changed();
    if (entered)
        Show();
}

void ScoreList::Show()
{
    panel_.show();
    grid_.setFocus();
    ShowNewRankRow();
    const int rank = NewRank();
    // Without a new entry in the grid's rows, such as at rank -1, the current cell stays where it
    // was.
    if (rank >= DrawGrid::FixedRows && rank < grid_.RowCount())
        grid_.SetCurrent(NameCol, rank);
}

int ScoreList::NewRank() const
{
    return store_ ? store_->NewRank() : -1;
}

void ScoreList::ShowNewRankRow()
{
    QScrollBar* rows = grid_.verticalScrollBar();
    const int rank = NewRank();
    const int rowsShown = rows->pageStep();
    // Scrolls just far enough to make the new entry the last row shown. With 10 rows shown, an
    // entry 15 rows below the first rank row gives 15 - 10 + 1 = 6; one that fits on the first
    // page, or none, gives 0.
    rows->setValue(rank >= DrawGrid::FixedRows && rank - DrawGrid::FixedRows >= rowsShown
                       ? rank - DrawGrid::FixedRows - rowsShown + 1
                       : 0);
}

void ScoreList::DrawCell(int col, int row, QRect rect, QPainter* canvas)
{
    if (!store_ || canvas == nullptr)
        return;
    view_->DrawCell(store_->List(), NewRank(), col, row, rect, *canvas);
}

QString ScoreList::CellName(int col, int row) const
{
    return store_ ? ScoreGridCellName(store_->List(), NewRank(), col, row) : QString();
}

void ScoreList::Changed()
{
    // The cells are painted on the scroll area's viewport, so updating the grid widget itself
    // would not redraw them.
    grid_.viewport()->update();
}

} // namespace zanto
