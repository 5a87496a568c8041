#include "ScoreGridCells.h"

#include "HighScores.h"
#include "Settings.h"

#include <algorithm>
#include <array>

namespace zanto {

namespace {

constexpr int CellInset = 2;
constexpr int CutMargin = 16;

} // namespace

ScoreCell ScoreGridCell(const Settings& settings, int32_t newRank, int col, int row)
{
    ScoreCell cell;
    cell.Colour = QColor(0, 0, 0);
    if (row == 0) {
        static const std::array<QString, ScoreGridCols> headers{
            QString(), QStringLiteral("Punkte"), QStringLiteral("Name"), QStringLiteral("Zeit"),
            QStringLiteral("L")};
        if (col >= 0 && col < ScoreGridCols)
            cell.Text = headers[static_cast<std::size_t>(col)];
        cell.Alignment = CellAlignment::Center;
        return cell;
    }
    if (row == newRank)
        cell.Colour = QColor(255, 0, 0);
    cell.Alignment = CellAlignment::Right;
    switch (col) {
    case 0:
        cell.Text = QString::number(row);
        break;
    case 1:
        cell.Text = settings.ReadString(ScoreKey(row));
        break;
    case 2:
        cell.Text = settings.ReadString(NameKey(row));
        cell.Alignment = CellAlignment::Left;
        break;
    case 3:
        cell.Text = settings.ReadString(TimeKey(row));
        break;
    case 4:
        cell.Text = settings.ReadString(LevelKey(row));
        break;
    default:
        break;
    }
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

QString CellVisibleText(const QString& text, int width, CellAlignment alignment)
{
    const qsizetype keep = static_cast<qsizetype>(std::max(width, 0)) + CutMargin;
    if (text.size() <= keep || alignment == CellAlignment::Center)
        return text;
    qsizetype start = alignment == CellAlignment::Left ? 0 : text.size() - keep;
    qsizetype length = keep;
    // Never half of a character beyond the 16-bit range.
    if (alignment == CellAlignment::Left && text[length - 1].isHighSurrogate())
        --length;
    if (alignment == CellAlignment::Right && text[start].isLowSurrogate()) {
        ++start;
        --length;
    }
    return text.mid(start, length);
}

} // namespace zanto
