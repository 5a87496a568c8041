#pragma once

#include "HighScores.h"
#include "Records.h"
#include "Settings.h"
#include "SettingsFile.h"
#include "SettingsFolder.h"

#include <QString>

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

namespace zanto {

// How long a fold waits for another copy's lock before it leaves the records for the next
// one: a fold takes milliseconds, so a lock held this long is held by a copy that hangs.
inline constexpr std::chrono::milliseconds DefaultFoldWait{2000};

enum class SaveResult {
    Folded,  // the file holds this run's changes and every record that was waiting
    Waiting, // this run's changes are records beside the file, for the next fold
    Failed,  // something of this run is only in memory (reported on stderr)
};

// The settings file of one run and the high-score table in it. Every change of the table is
// a record on the disk before the list shows it; a fold at the close puts the records into
// the file under its lock. SAVING.md beside this file tells the steps.
class SettingsStore {
public:
    explicit SettingsStore(QString fileName);

    // The file and every record waiting beside it. A file that is there but cannot be read is
    // reported and never replaced; records are still written.
    LoadResult Load();
    // The settings the game took from the list at its start.
    void Started(const GameSettings& settings);

    // EnterHighScore: ranks the result, asks for the name and keeps the entry at the rank the
    // table gives it once the prompt has answered. True when an entry was made.
    bool Enter(const GameResult& result, NamePrompt& prompt);
    // Button1Click: the entries the list shows go; another copy's that it never showed stay.
    void Clear();

    // The close: folds the records with these settings into the file. Where the lock cannot
    // be had within lockWait, the settings chosen in this run become a record too.
    SaveResult Save(const GameSettings& settings, std::chrono::milliseconds lockWait = DefaultFoldWait);

    const Settings& List() const { return list_; }
    int32_t NewRank() const { return newRank_; }

    // Defined by the tests that set a list up by hand; the program has none.
    struct TestAccess;

private:
    friend struct TestAccess;

    bool Keep(const Change& change);
    bool Place(FolderProblem& problem);
    void KeepChosen(const std::array<int32_t, 4>& end);
    void FindLastEntry();

    QString fileName_;
    std::optional<SettingsPlace> place_;
    std::optional<SaveNames> names_;
    LoadResult loaded_ = LoadResult::Missing;
    Settings list_;
    std::vector<Change> unwritten_; // changes whose record could not be written yet
    std::array<std::optional<int32_t>, 4> start_;
    std::array<QString, 4> loadedText_; // each setting's text when loaded or last folded
    int32_t newRank_ = -1;
    std::optional<TableEntry> lastEntry_;
    bool toldNoLocks_ = false;
};

} // namespace zanto
