#pragma once

#include "HighScores.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace zanto {

class Settings;

// The four settings the window puts into the list before a save.
struct GameSettings {
    int32_t P1Align = 0;
    int32_t FieldCount = 0;
    int32_t Deep = 0;
    int32_t Speed = 0;
    bool operator==(const GameSettings&) const = default;
};

// What one run changed in the settings list: the settings chosen, the entries made and the
// clearing of the list, in order. Another copy of the game may have saved the same file in
// the meantime; applied to the file as it is then, these changes keep both copies' results.
class RunChanges {
public:
    // At start: the list as loaded and the settings the game took from it.
    void Started(const Settings& loaded, const GameSettings& settings);
    // EnterHighScore, with the entry it makes recorded: the name as the prompt answered it,
    // since a key read back may show a second line of the same name.
    bool EnterHighScore(Settings& settings, const GameResult& result, NamePrompt& prompt, int32_t& newRank);
    void Cleared();
    // At the save: the settings as they are now.
    void Ending(const GameSettings& settings) { end_ = settings; }

    // Does to other what this run did to its own list since it was loaded or last saved.
    // Applied to that list, the result is this run's list.
    void ApplyTo(Settings& other) const;

    // A merged save may have kept another copy's value of a setting this run left alone,
    // while the game goes on with its own; until the player chooses one, the next save keeps
    // that value too, as a single save at the end would have.
    void KeepAdoptedSettings(Settings& list) const;

    // The save wrote this list: the next save starts from it, replaying only what comes
    // after. Where the list was merged with another copy's, newRank follows this run's last
    // entry to the rank it holds there, or is -1 when that entry did not stay in the table.
    void Saved(const Settings& written, bool merged, int32_t& newRank);

private:
    struct Step {
        bool Clear = false;
        GameResult Result;
        QString Name; // as answered, so no prompt is needed again
    };

    std::vector<Step> steps_;
    std::optional<GameSettings> start_;
    std::optional<GameSettings> end_;
    std::array<QString, 4> loadedValues_;
    std::array<std::optional<QString>, 4> adopted_;
    // The four texts of this run's last entry as the table held them; none after a clearing.
    std::optional<std::array<QString, 4>> lastEntry_;
};

} // namespace zanto
