#pragma once

#include "GameState.h"

#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace zanto {

// What a screen reader tells of the pit, in German, worked out from the game's state alone.
// Cells are named as on a chess board, the column a letter from the left, the row a number
// from the top ("C3"); layers count from the top, the one a piece starts in is 1.
//
// Two forms: what is told as it happens is cut to the fewest words, because a piece sinks a
// layer a second and the reader stops speaking at the next key; everything else stays in the
// long form, which "where am I" and the pit's description read.

// Where the piece is at one moment, as far as the texts need it.
struct PitMoment {
    bool Running = false;
    int32_t FieldCount = 0;
    int32_t Deep = 0;
    int32_t Fall = 0;    // layers the piece can still sink
    QList<QPoint> Cells; // the piece's cubes in reading order, empty between games
    QString Where;       // WhereText
};

QString CellName(int32_t x, int32_t y);

// Layers the piece can still sink before it lands where it is.
int32_t FallDistance(const GameState& state);

// "Klotz C3 D3, Schicht 1 von 11, fällt noch 10".
QString PieceText(const GameState& state);

// How full each layer that holds cubes is, from the floor up, and which cells are still open
// where only a few are. The pit's name; read when the pit itself is asked.
QString StackText(const GameState& state);

// Layers from the floor up to the highest one that holds cubes.
int32_t StackHeight(const GameState& state);

// What "where am I" reads during a game: the piece, the layer it would land in with what is
// open there, and the stack's height against the pit's depth. Between games: no game, and
// the keys.
QString WhereText(const GameState& state);

// The keys, once, in one sentence.
QString KeysText();

PitMoment MomentOf(const GameState& state);

// What happened since the reader was last told, as the rules told it, one short sentence
// each in two forms: the short one told as it happens, the long one for the description.
struct NewsSince {
    bool Started = false;  // a new game: its size comes first
    bool Landed = false;   // the piece is a new one
    QStringList After;     // full layers, a new level, pause, resume, the end
    QStringList Long;      // all of it, the landing's layer and the points too
};

void AddStart(NewsSince& since, int32_t fieldCount, int32_t deep);
void AddLanding(NewsSince& since, int32_t layer, int32_t layerPoints);
void AddLevel(NewsSince& since, int32_t level);
void AddPause(NewsSince& since, bool paused);
void AddEnd(NewsSince& since, int32_t score);

// The short form, most important first: a new game's size, or the next piece ("Neu C3 D3
// noch 10.") and then what the landing did; a move tells the piece's first cell and its fall
// ("B3 noch 7."), a turn every cell. A step down, or a key that moved nothing, tells no
// position. `told` is what the reader was last told; `whole` tells every cell even of a move.
QString ShortNews(const NewsSince& since, const PitMoment& told, const PitMoment& now, bool whole = false);

// The pit's accessible name: what lies in it.
QString PitName(const GameState& state);

// The pit's accessible description: the news in their long form, then where things stand.
QString PitDescription(const QStringList& news, const GameState& state);

} // namespace zanto
