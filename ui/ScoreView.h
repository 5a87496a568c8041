#pragma once

#include "ScoreGridCells.h"

#include <QColor>
#include <QRect>

#include <cstdint>

class QPainter;
class QString;

namespace zanto {

class DrawGrid;
class Settings;

// Paints the high-score grid's cells for ScoreGridDrawCell: what a cell shows, the colour
// its text can be read in, and the part of the text the cell has room for.
class ScoreView final {
public:
    explicit ScoreView(const DrawGrid& grid);

    // One cell, after the grid has filled it with its background.
    void DrawCell(const Settings& settings, int32_t newRank, int col, int row, QRect rect, QPainter& canvas);
    // Writes into the cell DrawCell is painting; nothing outside it.
    void DrawCellText(const QString& text, CellAlignment alignment);

private:
    // The cell being painted.
    struct CellCanvas {
        QPainter* Canvas = nullptr;
        QRect Rect;
        QColor Background;
        QColor TextColor;
    };

    const DrawGrid& grid_;
    CellCanvas cell_;
};

} // namespace zanto
