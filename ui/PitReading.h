#pragma once

#include "GameState.h"

#include <QString>
#include <QStringList>

#include <cstdint>

namespace zanto {

// What a screen reader tells of the pit, in German, worked out from the game's state alone.
// Cells are named as on a chess board, the column a letter from the left, the row a number
// from the top ("C3"); layers count from the top, the one a piece starts in is 1.

// A game's state at one moment, as far as the texts need it.
struct PitMoment {
    bool Running = false;
    bool Paused = false;
    int32_t Score = 0;
    int32_t Level = 0;
    int32_t FieldCount = 0;
    int32_t Deep = 0;
    int32_t PieceLayer = 0;
    int32_t PieceCells = 0;  // cubes of the falling piece
    int32_t StackCells = 0;  // cubes lying in the pit
    QString Piece;           // PieceText, empty between games
};

QString CellName(int32_t x, int32_t y);

// Layers the piece can still sink before it lands where it is.
int32_t FallDistance(const GameState& state);

// "Klotz C3 D3, Schicht 1 von 11, fällt noch 10".
QString PieceText(const GameState& state);

// How full each layer that holds cubes is, from the floor up, and which cells are still open
// where only a few are: that is what a player works towards, a full layer. The height of
// every column would be FieldCount² numbers; how far the piece can fall where it is tells the
// height below it at every move.
QString StackText(const GameState& state);

PitMoment MomentOf(const GameState& state, bool paused);

// What happened between two moments, one short sentence each: a new game, a landing, a full
// layer with its points, a new level, pause and resume, the end with the score. A move, a
// turn or a step down tells nothing here: the new position says it.
QStringList News(const PitMoment& before, const PitMoment& now);

// The pit's accessible name: what lies in it.
QString PitName(const GameState& state);

// The pit's accessible description: the news, then where the piece is now.
QString PitDescription(const QStringList& news, const PitMoment& now);

} // namespace zanto
