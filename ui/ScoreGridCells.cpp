#include "ScoreGridCells.h"

#include "HighScores.h"
#include "Settings.h"

#include <array>

namespace zanto {

namespace {

constexpr int CellInset = 2;

} // namespace

ScoreCell ScoreGridCell(const Settings& settings, int32_t newRank, int col, int row)
{
    ScoreCell cell;
    if (row == 0) {
        static const std::array<QString, ScoreGridCols> headers{
            QString(), QStringLiteral("Punkte"), QStringLiteral("Name"), QStringLiteral("Zeit"),
            QStringLiteral("L")};
        if (col >= 0 && col < ScoreGridCols)
            cell.Text = headers[static_cast<std::size_t>(col)];
        cell.Alignment = CellAlignment::Center;
        return cell;
    }
    cell.NewEntry = row == newRank;
    // Column 0 shows the rank itself; the others read the rank's keys.
    using KeyOfRank = QString (*)(int32_t);
    static constexpr std::array<KeyOfRank, ScoreGridCols> keys{nullptr, ScoreKey, NameKey, TimeKey, LevelKey};
    cell.Alignment = col == 2 ? CellAlignment::Left : CellAlignment::Right;
    if (col == 0)
        cell.Text = QString::number(row);
    else if (col > 0 && col < ScoreGridCols)
        cell.Text = settings.ReadString(keys[static_cast<std::size_t>(col)](row));
    return cell;
}

int CellTextX(int left, int width, int textWidth, CellAlignment alignment)
{
    const int innerLeft = left + CellInset;
    const int innerWidth = width - 2 * CellInset;
    switch (alignment) {
    case CellAlignment::Left:
        return innerLeft;
    case CellAlignment::Right:
        return innerLeft + innerWidth - textWidth;
    case CellAlignment::Center:
        return innerLeft + (innerWidth - textWidth) / 2;
    }
    return innerLeft;
}

} // namespace zanto
