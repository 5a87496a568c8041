/*
 * Turns a GameState into the German sentences a screen reader speaks about the pit. Functions that
 * take only the state work out where the piece is, how far it can fall and what the layers hold,
 * and MomentOf keeps those results as a snapshot. The Add functions gather events in a NewsSince,
 * which ShortNews joins with the difference between two snapshots into the short form. Nothing is
 * stored here, so the caller keeps the last told snapshot and the gathered news, and clears them
 * after telling.
 */
#include "PitTexts.h"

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

// Where only this many cells of a layer are open, the stack's text names them.
constexpr int32_t NamedOpenCells = 3;

// The cells of a layer that hold (or do not hold) a cube, in reading order.
QString CellsWhere(const CellLayer& layer, int32_t fieldCount, uint8_t value)
{
    // Rows form the outer loop although the grid is indexed [x][y]; this gives A1 B1 C1 before A2.
    QStringList cells;
    for (int y = 0; y < fieldCount; ++y)
        for (int x = 0; x < fieldCount; ++x)
            if (layer[x][y] == value)
                cells << CellName(x, y);
    return cells.join(QLatin1Char(' '));
}

// A layer by the shorter of its two lists: the cells still open in a fuller one, the cells
// taken in an emptier one.
QString LayerText(const CellLayer& layer, int32_t fieldCount)
{
    const int32_t taken = CubesIn(layer, fieldCount);
    if (taken == 0)
        return QStringLiteral("leer");
    // A tie names the open cells: of 16 cells with 8 taken, 8 <= 8 holds. Of 25 with 12 taken, 13
    // <= 12 fails and the taken ones are named.
    if (fieldCount * fieldCount - taken <= taken)
        return QStringLiteral("voll bis auf ") + CellsWhere(layer, fieldCount, 0);
    return QStringLiteral("frei bis auf ") + CellsWhere(layer, fieldCount, 1);
}

// The row by row order matters beyond speech: Shifted pairs cubes by index, and Position names the
// first one alone for a move.
QList<QPoint> PieceCells(const GameState& state)
{
    QList<QPoint> cells;
    for (int y = 0; y < state.FieldCount; ++y)
        for (int x = 0; x < state.FieldCount; ++x)
            if (state.PieceOverlay[x][y] == 1)
                cells << QPoint(x, y);
    return cells;
}

QString FallText(int32_t fall)
{
    return fall > 0 ? QStringLiteral("noch %1").arg(fall) : QStringLiteral("liegt auf");
}

// The same shape one or more cells over: every cube moved by the same step.
bool Shifted(const QList<QPoint>& before, const QList<QPoint>& now)
{
    // An empty earlier list, as in a fresh PitMoment, counts as no shift, so ShortNews names every
    // cell. The size test also keeps the index below within both lists.
    if (before.isEmpty() || before.size() != now.size())
        return false;
    const QPoint step = now.front() - before.front();
    // C3 D3 to B3 C3 moves both cubes by (-1, 0), a shift. C3 D3 to C3 C4 moves the first by (0,
    // 0) and the second by (-1, 1), so it is told as a turn.
    for (qsizetype i = 0; i < now.size(); ++i)
        if (now[i] - before[i] != step)
            return false;
    return true;
}

QString Position(const PitMoment& now, bool everyCell)
{
    QStringList cells;
    for (const QPoint& cell : now.Cells) {
        cells << CellName(cell.x(), cell.y());
        if (!everyCell)
            break;
    }
    return cells.join(QLatin1Char(' ')) + QLatin1Char(' ') + FallText(now.Fall) + QLatin1Char('.');
}

} // namespace

QString CellName(int32_t x, int32_t y)
{
    return QChar(QLatin1Char(static_cast<char>('A' + x))) + QString::number(y + 1);
}

int32_t FallDistance(const GameState& state)
{
    int32_t fall = 0;
    // Layer indices grow downwards and Deep is the floor. The bound is tested first, so no layer
    // below the floor is read. With Deep 10, the piece in layer 0 and a cube beneath it in layer
    // 8, the loop stops at 7.
    while (state.PieceLayer + fall < state.Deep && !PieceMeetsLayer(state, state.Pit[state.PieceLayer + fall + 1]))
        ++fall;
    return fall;
}

QString PieceText(const GameState& state)
{
    QStringList cells;
    for (const QPoint& cell : PieceCells(state))
        cells << CellName(cell.x(), cell.y());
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
        // Of 25 cells, 22 cubes leave 3 open and they are named; 21 cubes leave 4 and only the
        // count is told.
        if (cells - cubes <= NamedOpenCells)
            text += QStringLiteral(", offen %1").arg(CellsWhere(state.Pit[layer], state.FieldCount, 0));
        layers << text;
    }
    return layers.isEmpty() ? QStringLiteral("leer") : layers.join(QStringLiteral("; "));
}

int32_t StackHeight(const GameState& state)
{
    // The search runs from the top, so gaps under the highest cube count too: with Deep 10 and the
    // first cube in layer 8, the height is 3.
    for (int32_t layer = 0; layer <= state.Deep; ++layer)
        if (CubesIn(state.Pit[layer], state.FieldCount) > 0)
            return state.Deep + 1 - layer;
    return 0;
}

QString KeysText()
{
    return QStringLiteral("Pfeiltasten schieben, Bild auf und Bild ab drehen, Enter lässt fallen, "
                          "F2 startet ein neues Spiel, F3 hält an; auch in der Pause wirken alle Züge.");
}

QString WhereText(const GameState& state)
{
    if (!state.Running)
        return QStringLiteral("Kein Spiel. ") + KeysText();
    const int32_t landing = state.PieceLayer + FallDistance(state);
    // Each arg call fills the lowest marker left in the whole string, so text put in early must
    // not contain a percent marker of its own.
    return QStringLiteral("%1. Schicht %2: %3. Stapel %4 von %5.")
        .arg(PieceText(state))
        .arg(landing + 1)
        .arg(LayerText(state.Pit[landing], state.FieldCount))
        .arg(StackHeight(state))
        .arg(state.Deep + 1);
}

PitMoment MomentOf(const GameState& state)
{
    PitMoment moment;
    moment.Running = state.Running;
    moment.FieldCount = state.FieldCount;
    moment.Deep = state.Deep;
    // Between games Fall stays 0 and Cells empty; the piece fields are not read.
    if (state.Running) {
        moment.Fall = FallDistance(state);
        moment.Cells = PieceCells(state);
    }
    moment.Where = WhereText(state);
    return moment;
}

void AddStart(NewsSince& since, int32_t fieldCount, int32_t deep)
{
    // What went before belongs to the last game.
    since = NewsSince{.Started = true, .Landed = false, .After = {}, .Long = {}};
    since.Long << QStringLiteral("Neues Spiel, %1 mal %1 Felder, %2 Schichten.").arg(fieldCount).arg(deep + 1);
}

void AddLanding(NewsSince& since, int32_t layer, int32_t layerPoints)
{
    // Makes ShortNews tell the next piece with every cell, even if it lies on the same cells as
    // the last.
    since.Landed = true;
    since.Long << QStringLiteral("Gelandet in Schicht %1.").arg(layer + 1);
    if (layerPoints > 0) {
        // Only the layer the piece landed in can fill: the short form need not name it.
        since.After << QStringLiteral("Voll.");
        since.Long << QStringLiteral("Schicht %1 voll, %2 Punkte.").arg(layer + 1).arg(layerPoints);
    }
}

void AddLevel(NewsSince& since, int32_t level)
{
    since.After << QStringLiteral("Level %1.").arg(level);
    since.Long << since.After.back();
}

void AddPause(NewsSince& since, bool paused)
{
    since.After << (paused ? QStringLiteral("Pause.") : QStringLiteral("Weiter."));
    since.Long << since.After.back();
}

void AddEnd(NewsSince& since, int32_t score)
{
    since.After << QStringLiteral("Spiel aus, %1 Punkte.").arg(score);
    since.Long << since.After.back();
}

// An empty result means there is nothing to tell; PitAnnouncer then only refreshes the position
// text. Started outranks Landed, so a new game's piece is not also called new.
QString ShortNews(const NewsSince& since, const PitMoment& told, const PitMoment& now, bool whole)
{
    QStringList parts;
    if (since.Started)
        parts << QStringLiteral("Neues Spiel, %1 mal %1 Felder, %2 Schichten.").arg(now.FieldCount).arg(now.Deep + 1);
    if (now.Running) {
        if (since.Started)
            parts << Position(now, true);
        else if (since.Landed)
            parts << QStringLiteral("Neu ") + Position(now, true);
        else if (now.Cells != told.Cells)
            parts << Position(now, whole || !Shifted(told.Cells, now.Cells));
    }
    // Added outside the Running test, so the end of a game is still told once no piece is left.
    parts << since.After;
    return parts.join(QLatin1Char(' '));
}

QString PitName(const GameState& state)
{
    return QStringLiteral("Grube, %1").arg(StackText(state));
}

QString PitDescription(const QStringList& news, const GameState& state)
{
    // Works on a copy, so the caller's news stay as they are and can be read again with a fresh
    // position.
    QStringList parts = news;
    parts << WhereText(state);
    return parts.join(QLatin1Char(' '));
}

} // namespace zanto
