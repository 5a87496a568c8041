#pragma once

#include <QColor>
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

// What a screen reader says for a cell: what it shows, except that the empty corner above the
// ranks is "Platz", the short "L" over the levels is "Level" and the empty name of an entry
// is "ohne Namen".
QString ScoreGridCellName(const Settings& settings, int32_t newRank, int col, int row);

// The colour a normal cell's text is drawn in. The list's own colour where it can be read on
// the cell's background; where that background is so dark that it cannot (a dark colour
// scheme), the palette's text colour, which the scheme chose for that background.
QColor ReadableTextColor(const QColor& own, const QColor& background, const QColor& paletteText);

// The x at which DrawCellText puts a text of textWidth pixels into the cell that starts at
// left and is width pixels wide: 2 pixels inside on the left, on the right, or centred.
int CellTextX(int left, int width, int textWidth, CellAlignment alignment);

// The part of a text that a cell width pixels wide can show at all: every character that can
// be seen takes at least a pixel, so a left-aligned text needs no more than that many from
// its start and a right-aligned one from its end (a few more keep the glyphs at the cut
// shaped as before). A stored name of megabytes is then neither measured nor laid out whole.
QString CellVisibleText(const QString& text, int width, CellAlignment alignment);

} // namespace zanto
