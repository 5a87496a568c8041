/*
 * Turns the game's state into German texts and keeps nothing between calls. MomentOf condenses a
 * GameState into a PitMoment, and News compares two of them, so the caller has to keep the earlier
 * one. PitDescription joins that news with the piece text held in the later moment, while PitName
 * reads the stack straight from the state. Layers are indexed from 0 at the top to Deep at the
 * floor; the texts add 1.
 */
#include "PitReading.h"

namespace zanto {

namespace {

// The piece's cubes lie in PieceOverlay, on the board's cells.
bool PieceMeetsLayer(const GameState& state, const CellLayer& layer)
{
    for (int x = 0; x < state.FieldCount; ++x)
        for (int y = 0; y < state.FieldCount; ++y)
            if (state.PieceOverlay[x][y] == 1 && layer[x][y] == 1)
                return true;
    return false;
}

int32_t CubesIn(const CellLayer& layer, int32_t fieldCount)
{
    int32_t cubes = 0;
    for (int x = 0; x < fieldCount; ++x)
        for (int y = 0; y < fieldCount; ++y)
            cubes += layer[x][y] == 1 ? 1 : 0;
    return cubes;
}

int32_t PieceCubes(const GameState& state)
{
    return CubesIn(state.PieceOverlay, state.FieldCount);
}

// Where only this many cells of a layer are open, they are named.
constexpr int32_t NamedOpenCells = 3;

QString OpenCells(const CellLayer& layer, int32_t fieldCount)
{
    QStringList open;
    // Rows are the outer loop, so the cells come out row by row from the top, as in "A1 C1 B2".
    for (int y = 0; y < fieldCount; ++y)
        for (int x = 0; x < fieldCount; ++x)
            if (layer[x][y] == 0)
                open << CellName(x, y);
    return open.join(QLatin1Char(' '));
}

} // namespace

QString CellName(int32_t x, int32_t y)
{
    // Both indexes count from 0, so x 2 and y 2 give "C3"; x has to stay within 0 to 25 to give a
    // letter.
    return QChar(QLatin1Char(static_cast<char>('A' + x))) + QString::number(y + 1);
}

int32_t FallDistance(const GameState& state)
{
    int32_t fall = 0;
    // The depth is tested first, so no layer below Deep is read. The first layer with a cube under
    // the piece stops it: a piece in layer 2 above a cube in layer 7 gets 4, as it can sink to
    // layer 6.
    while (state.PieceLayer + fall < state.Deep && !PieceMeetsLayer(state, state.Pit[state.PieceLayer + fall + 1]))
        ++fall;
    return fall;
}

QString PieceText(const GameState& state)
{
    QStringList cells;
    for (int y = 0; y < state.FieldCount; ++y)
        for (int x = 0; x < state.FieldCount; ++x)
            if (state.PieceOverlay[x][y] == 1)
                cells << CellName(x, y);
    const int32_t fall = FallDistance(state);
    return QStringLiteral("Klotz %1, Schicht %2 von %3, %4")
        .arg(cells.join(QLatin1Char(' ')))
        .arg(state.PieceLayer + 1)
        .arg(state.Deep + 1)
        .arg(fall > 0 ? QStringLiteral("fällt noch %1").arg(fall) : QStringLiteral("liegt auf"));
}

QString StackText(const GameState& state)
{
    const int32_t cells = state.FieldCount * state.FieldCount;
    QStringList layers;
    for (int32_t layer = state.Deep; layer >= 0; --layer) {
        const int32_t cubes = CubesIn(state.Pit[layer], state.FieldCount);
        if (cubes == 0)
            continue;
        QString text = QStringLiteral("Schicht %1: %2 von %3").arg(layer + 1).arg(cubes).arg(cells);
        // On a 5 by 5 board, 22 cubes leave 3 cells open, which are named; with 21 cubes only the
        // count is told.
        if (cells - cubes <= NamedOpenCells)
            text += QStringLiteral(", offen %1").arg(OpenCells(state.Pit[layer], state.FieldCount));
        layers << text;
    }
    return layers.isEmpty() ? QStringLiteral("leer") : layers.join(QStringLiteral("; "));
}

PitMoment MomentOf(const GameState& state, bool paused)
{
    PitMoment moment;
    moment.Running = state.Running;
    moment.Paused = state.Running && paused;
    moment.Score = state.Score;
    moment.Level = state.Level;
    moment.FieldCount = state.FieldCount;
    moment.Deep = state.Deep;
    moment.PieceLayer = state.PieceLayer;
    moment.PieceCells = PieceCubes(state);
    for (int32_t layer = 0; layer <= state.Deep; ++layer)
        moment.StackCells += CubesIn(state.Pit[layer], state.FieldCount);
    if (state.Running)
        moment.Piece = PieceText(state);
    return moment;
}

QStringList News(const PitMoment& before, const PitMoment& now)
{
    QStringList news;
    // A lower score while both moments are running is taken for a new game begun over the old one.
    // Comparing the two games further would mean nothing, so this news stands alone.
    if (now.Running && (!before.Running || now.Score < before.Score)) {
        news << QStringLiteral("Neues Spiel, %1 mal %1 Felder, %2 Schichten.").arg(now.FieldCount).arg(now.Deep + 1);
        return news;
    }
    if (!before.Running)
        return news;
    const int32_t points = now.Score - before.Score;
    // The layer comes from the earlier moment, because the later one may already hold the next
    // piece. Points beyond the piece's cubes are told as the full layer's: 4 cubes and 29 points
    // give 25.
    if (points > 0 || now.StackCells != before.StackCells) {
        news << QStringLiteral("Gelandet in Schicht %1.").arg(before.PieceLayer + 1);
        if (points > before.PieceCells)
            news << QStringLiteral("Schicht %1 voll, %2 Punkte.").arg(before.PieceLayer + 1).arg(points - before.PieceCells);
    }
    if (now.Running && now.Level != before.Level)
        news << QStringLiteral("Level %1.").arg(now.Level);
    if (now.Running && now.Paused != before.Paused)
        news << (now.Paused ? QStringLiteral("Pause.") : QStringLiteral("Weiter."));
    if (!now.Running)
        news << QStringLiteral("Spiel aus, %1 Punkte.").arg(now.Score);
    return news;
}

QString PitName(const GameState& state)
{
    return QStringLiteral("Grube, %1").arg(StackText(state));
}

QString PitDescription(const QStringList& news, const PitMoment& now)
{
    QStringList parts = news;
    // Once a game has ended, its closing news stands alone; "Kein Spiel." is said only when there
    // is no news either.
    if (now.Running)
        parts << now.Piece;
    else if (news.isEmpty())
        parts << QStringLiteral("Kein Spiel.");
    return parts.join(QLatin1Char(' '));
}

} // namespace zanto
