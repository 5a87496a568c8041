#pragma once

#include "HighScores.h"
#include "RunChanges.h"
#include "SaveLock.h"
#include "Settings.h"
#include "SettingsFile.h"
#include "SettingsFolder.h"
#include "WholeFile.h"

#include <QByteArray>
#include <QSet>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace zanto {

struct WaitingFile;

// The settings file of one run and the high-score table in it: the list, what the file held
// when it was loaded or last saved, what this run changed since, and the rank of this run's
// last entry. Other copies of the game may save the same file at any time; a save keeps
// their results and this run's alike, each exactly once (SAVING.md tells how).
class ScoreBook {
public:
    explicit ScoreBook(QString fileName);
    ~ScoreBook();
    ScoreBook(const ScoreBook&) = delete;
    ScoreBook& operator=(const ScoreBook&) = delete;

    // Reads the file, and shows with it the results other copies left waiting beside it; one
    // that is there but cannot be read, or lies where others could change it, is reported and
    // never written.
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
    // copies saved or left waiting since. While another copy holds the lock far longer than a
    // save takes, this run's changes are left waiting beside the file for the next save of
    // any copy. False when the file did not get this run's changes (reported on stderr).
    bool Save(const GameSettings& settings);

    const Settings& List() const { return list_; }
    int32_t NewRank() const { return newRank_; }

private:
    friend struct ScoreBookTestAccess;

    bool HandOver(const SaveLock& lock);
    bool SaveRound(const SaveLock& lock, const std::vector<WaitingFile>& waiting);
    Settings Merged(const WholeFile& now, const std::vector<WaitingFile>& waiting, bool& merged) const;
    void Adopt(const Settings& written, QByteArray bytes, bool merged);
    void FindLastEntry();
    void Rearm();

    QString fileName_;
    std::optional<SettingsPlace> place_;
    std::optional<SaveNames> names_;
    Settings list_;
    std::optional<LoadResult> loaded_;
    QByteArray savedBytes_; // what the file held when it was loaded or last saved
    RunChanges changes_;
    // Waiting files the list shows since the load: in the list, not yet in the file.
    QSet<QByteArray> shownWaiting_;
    int32_t newRank_ = -1;
    // The four texts of this run's last entry as the table holds them; none after a clearing.
    std::optional<TableEntry> lastEntry_;
    bool armed_ = false;
};

// A list to and from a file as it stands, for a caller that keeps no book.
WholeFile ReadSettingsFile(const QString& fileName);
LoadResult LoadSettingsFile(Settings& settings, const QString& fileName);
bool SaveSettingsFile(const Settings& settings, const QString& fileName);

} // namespace zanto
