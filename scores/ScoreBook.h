#pragma once

#include "HighScores.h"
#include "RunChanges.h"
#include "Settings.h"
#include "SettingsFile.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace zanto {

// The settings file of one run and the high-score table in it: the list, what the file held
// when it was loaded or last saved, what this run changed since, and the rank of this run's
// last entry. Other copies of the game may save the same file at any time; a save keeps
// their results and this run's alike.
class ScoreBook {
public:
    explicit ScoreBook(QString fileName);

    // Reads the file; one that is there but cannot be read is reported and never written.
    LoadResult Load();
    // The settings the game took from the list at its start: a later save writes only those
    // the player chose, and keeps another copy's choice of the rest.
    void Started(const GameSettings& settings);

    // EnterHighScore: ranks the result, asks for the name and makes the entry at the rank the
    // table gives it once the prompt has answered. True when an entry was made.
    bool Enter(const GameResult& result, NamePrompt& prompt);
    // Button1Click: the table is emptied; another copy's entries this list never showed stay
    // in the file.
    void Clear();

    // Writes the list with these settings under the file's lock, merged with whatever other
    // copies saved since. While another copy holds the lock far longer than a save takes,
    // this run's changes are left beside the file for the next save of any copy. False when
    // the file did not get this run's changes (reported on stderr).
    bool Save(const GameSettings& settings);

    const Settings& List() const { return list_; }
    int32_t NewRank() const { return newRank_; }
    const QString& FileName() const { return fileName_; }

private:
    friend struct ScoreBookTestAccess;

    QString fileName_;
    Settings list_;
    std::optional<LoadResult> loaded_;
    QByteArray savedBytes_; // what the file held when it was loaded or last saved
    RunChanges changes_;
    int32_t newRank_ = -1;
    // The four texts of this run's last entry as the table holds them; none after a clearing.
    std::optional<TableEntry> lastEntry_;
};

// A list to and from a file as it stands, for a caller that keeps no book.
LoadResult LoadSettingsFile(Settings& settings, const QString& fileName);
bool SaveSettingsFile(const Settings& settings, const QString& fileName);

} // namespace zanto
