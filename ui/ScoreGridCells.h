#pragma once

#include <QString>

#include <cstdint>

namespace zanto {

class Settings;

enum class CellAlignment { Left, Right, Center };

struct ScoreCell {
    QString Text;
    CellAlignment Alignment = CellAlignment::Left;
    bool NewEntry = false; // a cell of the row entered last in this run
    bool operator==(const ScoreCell&) const = default;
};

inline constexpr int ScoreGridCols = 5;
inline constexpr int ScoreGridRows = 21;

// What the high-score grid shows in a cell, read from Settings at the moment it is asked:
// row 0 the headers, row r rank r; the cells of the row of newRank are the new entry.
ScoreCell ScoreGridCell(const Settings& settings, int32_t newRank, int col, int row);

// The x at which DrawCellText puts a text of textWidth pixels into the cell that starts at
// left and is width pixels wide: 2 pixels inside on the left, on the right, or centred.
int CellTextX(int left, int width, int textWidth, CellAlignment alignment);

} // namespace zanto
