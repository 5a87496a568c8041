#pragma once

#include <QRect>
#include <QString>

#include <memory>

class QFont;
class QPainter;
class QWidget;

namespace zanto {

class DrawGrid;
class NamePrompt;
class NamePromptDialog;
class SettingsStore;
class ScoreView;
struct GameResult;

// The high-score list on the window: the grid's rows and columns, what its cells say and how
// they are painted, the entry after a game with its name prompt, the list opened at the new
// entry's row, and the repaint after the store changed. The new entry's rank is the store's
// alone; the list reads it there at every use.
class ScoreList final {
public:
    // The store may go before the list (FormDestroy); the list then shows nothing. The panel
    // holds the grid and is the list as the player sees it.
    ScoreList(QWidget& panel, DrawGrid& grid, const std::unique_ptr<SettingsStore>& store);
    ~ScoreList();
    ScoreList(const ScoreList&) = delete;
    ScoreList& operator=(const ScoreList&) = delete;

    // Measured in the window's own font, the surface's, not in the grid's larger one.
    void Setup(const QFont& surfaceFont);
    // Whether Enter will ask for a name: the result takes a rank in the list.
    bool AsksName(const GameResult& result) const;
    // EnterHighScore: the store ranks the result and asks for the name, telling why; an entry
    // opens the list.
    void Enter(const GameResult& result);
    // The list in view with the keys on its grid, at the new entry's row, whose name cell is
    // current: a screen reader reads that row.
    void Show();
    void DrawCell(int col, int row, QRect rect, QPainter* canvas);
    // What a screen reader reads for the cell.
    QString CellName(int col, int row) const;
    // The store's list or rank changed: the grid is repainted.
    void Changed();

    // The prompt that asks for the name; the list's own dialog unless another is set.
    void SetPrompt(NamePrompt* prompt) { prompt_ = prompt; }

private:
    int NewRank() const;
    // Scrolled to the top, or just far enough that the new entry's row is in view.
    void ShowNewRankRow();

    QWidget& panel_;
    DrawGrid& grid_;
    const std::unique_ptr<SettingsStore>& store_;
    std::unique_ptr<ScoreView> view_;
    NamePrompt* prompt_ = nullptr;
    NamePromptDialog* ownPrompt_ = nullptr; // made at the first entry, a child of the window
};

} // namespace zanto
