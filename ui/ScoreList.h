#pragma once

#include <QRect>
#include <QString>

#include <memory>

class QFont;
class QPainter;

namespace zanto {

class DrawGrid;
class ScoreBook;
class ScoreView;
struct GameState;

// The high-score list on the window: the grid's rows and columns, what its cells say and how
// they are painted, the list opened at the new entry's row, and the repaint after the book
// changed. The new entry's rank is the book's; the game's state gets a copy for the rules.
class ScoreList final {
public:
    // The book may go before the list (FormDestroy); the list then shows nothing.
    ScoreList(DrawGrid& grid, const std::unique_ptr<ScoreBook>& book, GameState& state);
    ~ScoreList();
    ScoreList(const ScoreList&) = delete;
    ScoreList& operator=(const ScoreList&) = delete;

    // Measured in the window's own font, the surface's, not in the grid's larger one.
    void Setup(const QFont& surfaceFont);
    // Scrolled to the top, or just far enough that the new entry's row is in view.
    void ShowNewRankRow();
    void DrawCell(int col, int row, QRect rect, QPainter* canvas);
    // What a screen reader reads for the cell.
    QString CellName(int col, int row) const;
    // The book's list or rank changed: the rank is copied, the grid repainted.
    void Changed();

private:
    DrawGrid& grid_;
    const std::unique_ptr<ScoreBook>& book_;
    GameState& state_;
    std::unique_ptr<ScoreView> view_;
};

} // namespace zanto
