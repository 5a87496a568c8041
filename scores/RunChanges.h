#pragma once

#include "HighScores.h"
#include "Settings.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace zanto {

// One change this run made to the table: an entry, or a clearing with the entries the list
// showed at that moment (all another copy's save can lose to it).
struct ScoreChange {
    enum class Kind { Entered, Cleared };
    Kind What = Kind::Entered;
    TableEntry Entry; // as stored
    int32_t Score = 0;
    std::vector<TableEntry> Seen; // as stored
};

// One of the four settings: what the game took at the start, what it holds at the save.
struct SettingChange {
    std::optional<int32_t> Start;
    std::optional<int32_t> End;
    QString Loaded; // the file's text when loaded or last saved
    // Another copy's value that a merged save kept because this run left the setting alone;
    // until the player chooses one, the next save keeps it too.
    std::optional<QString> Adopted;
    bool ChosenHere() const { return End && (!Start || *Start != *End); }
};

// What one run changed in the settings list since it was loaded or last saved. Applied to
// the file as another copy of the game left it, it keeps both copies' results.
class RunChanges {
public:
    // In the order StoreGameSettings writes them.
    static const std::array<QString, 4>& SettingKeys();

    // At start: the list as loaded and the settings the game took from it.
    void Started(const Settings& loaded, const GameSettings& settings);
    void Entered(const TableEntry& entry, int32_t score);
    void Cleared(std::vector<TableEntry> seen);
    // At the save: the settings as they are now.
    void Ending(const GameSettings& settings);

    // Does to other what this run did to its own list since it was loaded or last saved.
    void ApplyTo(Settings& other) const;
    // An unmerged save writes the run's own list: the settings adopted from another copy
    // stay in it.
    void KeepAdoptedSettings(Settings& list) const;
    // The save wrote this list: the next save starts from it, replaying only what comes
    // after.
    void Saved(const Settings& written);
    // The changes went to a file beside the settings for the next save of any copy to take
    // in: they are no longer this run's to replay.
    void HandedOver();

    const std::vector<ScoreChange>& ScoreChanges() const { return scores_; }
    // True when something is still this run's to save: an entry, a clearing, a setting chosen.
    bool Pending() const;

    // Changes written to be taken in by another copy: the table's changes and the settings
    // chosen here. Empty bytes give nothing; anything unreadable gives nothing.
    QByteArray Serialized() const;
    static std::optional<RunChanges> Parse(const QByteArray& bytes);

private:
    std::vector<ScoreChange> scores_;
    std::array<SettingChange, 4> settings_;
};

} // namespace zanto
