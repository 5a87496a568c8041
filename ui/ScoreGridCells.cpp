/*
 * Works out what the high-score grid shows and says, and where a cell's text goes, without drawing
 * anything. ScoreGridCell reads a cell's text from Settings on each call, and ScoreGridCellName
 * builds on it, replacing only what would be unclear when heard. The colour and position helpers
 * are pure calculations on their arguments. CellVisibleText shortens a text before it is measured,
 * and CellTextX then needs the measured width.
 */
#include "ScoreGridCells.h"

#include "HighScores.h"
#include "Settings.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace zanto {

namespace {

constexpr int CellInset = 2;
constexpr int CutMargin = 16;

// The contrast below which small text counts as unreadable, as accessibility guidelines
// measure it: 4.5 to 1 between the relative luminances.
constexpr double ReadableContrast = 4.5;

double Luminance(const QColor& color)
{
    // Undoes the sRGB gamma, as the weights below hold for linear light only; black comes out as 0
    // and white as 1.
    auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = color.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

double Contrast(const QColor& a, const QColor& b)
{
    const double la = Luminance(a);
    const double lb = Luminance(b);
    // The lighter colour goes on top, so the order of the arguments does not matter. Black and
    // white give 1.05 / 0.05 = 21, two equal colours 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

QColor ReadableTextColor(const QColor& own, const QColor& background, const QColor& paletteText)
{
    const double ownContrast = Contrast(own, background);
    if (ownContrast >= ReadableContrast)
        return own;
    // The palette's colour is taken only if it does better; on a tie the list's own colour stays.
    return Contrast(paletteText, background) > ownContrast ? paletteText : own;
}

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
    // Headers have returned by now, so they are not marked even for a newRank of 0, and a newRank
    // of -1 marks no rank.
    cell.NewEntry = row == newRank;
    // Column 0 shows the rank itself; the others read the rank's keys.
    using KeyOfRank = QString (*)(int32_t);
    // Indexed by column. The nullptr at 0 must not be called, so column 0 is handled before the
    // lookup; a column outside the grid leaves the text empty.
    static constexpr std::array<KeyOfRank, ScoreGridCols> keys{nullptr, ScoreKey, NameKey, TimeKey, LevelKey};
    cell.Alignment = col == 2 ? CellAlignment::Left : CellAlignment::Right;
    if (col == 0)
        cell.Text = QString::number(row);
    else if (col > 0 && col < ScoreGridCols)
        cell.Text = settings.ReadString(keys[static_cast<std::size_t>(col)](row));
    return cell;
}

QString ScoreGridCellName(const Settings& settings, int32_t newRank, int col, int row)
{
    if (row == 0 && col == 0)
        return QStringLiteral("Platz");
    if (row == 0 && col == 4)
        return QStringLiteral("Level");
    const ScoreCell cell = ScoreGridCell(settings, newRank, col, row);
    // The new entry's row is drawn in red; its score says so in words.
    if (cell.NewEntry && col == 1)
        return cell.Text + QStringLiteral(", neu");
    // An entry made with an empty name is shown so; a screen reader would skip it unsaid.
    if (col == 2 && row > 0 && cell.Text.isEmpty() && !settings.ReadString(ScoreKey(row)).isEmpty())
        return QStringLiteral("ohne Namen");
    return cell.Text;
}

int CellTextX(int left, int width, int textWidth, CellAlignment alignment)
{
    // With left 100, width 50 and a text of 20 pixels, the results are 102 on the left, 128 on the
    // right and 115 centred. A text of 60 pixels starts outside the cell unless left-aligned: at
    // 88 or 95.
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
    // A width of 50 keeps 66 UTF-16 units. A negative width counts as 0, so at least 16 are kept
    // and the index length - 1 below stays valid. Centred text is not cut, as its visible part
    // lies in the middle.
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
