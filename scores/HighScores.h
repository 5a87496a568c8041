#pragma once

#include <QString>

#include <array>
#include <functional>
#include <cstdint>
#include <vector>

namespace zanto {

class Settings;

inline constexpr int32_t HighScoreRanks = 20;
// The most characters a name holds: the prompt takes no more, and a longer one is cut.
inline constexpr int32_t MaxNameLength = 255;

// The name cut to MaxNameLength, never within a character.
QString CappedName(const QString& name);

// The four keys that hold a rank's entry ("slScore1" ... "slLevel20"); the view reads the same.
QString ScoreKey(int32_t rank);
QString NameKey(int32_t rank);
QString TimeKey(int32_t rank);
QString LevelKey(int32_t rank);

// The modal name prompt, behind an interface so the table's logic runs without a dialog.
class NamePrompt {
public:
    virtual ~NamePrompt() = default;
    // The entered name, or the pre-filled text when the player cancels.
    virtual QString AskName(const QString& prefilled) = 0;
};

struct GameResult {
    int32_t Score = 0;
    int32_t Level = 0;
    QString Time; // the text LbTime showed when the game ended
};

// One rank's four texts as the list holds them; all four empty for an empty rank.
struct TableEntry {
    QString Score;
    QString Name;
    QString Time;
    QString Level;
    bool operator==(const TableEntry&) const = default;
    bool Empty() const { return Score.isEmpty() && Name.isEmpty() && Time.isEmpty() && Level.isEmpty(); }
};

// The table's twenty ranks, empty ones included, best first.
using Table = std::array<TableEntry, HighScoreRanks>;
Table ReadTable(const Settings& settings);
// Moves the entries from rank on down by one, the one at rank 20 dropping out, and writes the
// entry at rank, key by key as EnterHighScore does.
void PutEntry(Settings& settings, int32_t rank, const TableEntry& entry);
// Writes the entry's four keys at rank, moving nothing.
void WriteEntry(Settings& settings, int32_t rank, const TableEntry& entry);
// The entry's texts as the file gives them back after a save.
TableEntry StoredEntry(const TableEntry& entry);
// The entry as it stands in the table after a save: the name cut to its length, every text
// one line in the file's code page.
TableEntry StoredEntry(const GameResult& result, const QString& name);
// The rank the result would take, 1 .. 20, or 21 when all twenty hold higher scores.
int32_t FindHighScoreRank(const Settings& settings, int32_t score);

// Ranks the result, asks for the name, makes room and stores it; sets newRank. The rank is
// found again once the prompt has answered: the list may have changed meanwhile (a fold of
// other copies' results at a checkpoint). keep runs with the entry before the list changes.
// Returns true when an entry was made (the caller then shows the list).
bool EnterHighScore(Settings& settings, const GameResult& result, NamePrompt& prompt, int32_t& newRank,
                    const std::function<void(const TableEntry&)>& keep = {});

// Removes the four keys of all twenty ranks and nothing else; sets newRank to -1.
void ClearHighScores(Settings& settings, int32_t& newRank);

} // namespace zanto
