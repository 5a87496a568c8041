#include "RunChanges.h"

#include "Settings.h"

namespace zanto {

namespace {

// In the order StoreGameSettings writes them.
const std::array<QString, 4>& SettingKeys()
{
    static const std::array<QString, 4> keys{QStringLiteral("P1Align"), QStringLiteral("FieldCount"),
                                             QStringLiteral("Deep"), QStringLiteral("Speed")};
    return keys;
}

std::array<int32_t, 4> Values(const GameSettings& settings)
{
    return {settings.P1Align, settings.FieldCount, settings.Deep, settings.Speed};
}

// A rank's entry as the list shows it.
std::array<QString, 4> EntryTexts(const Settings& settings, int32_t rank)
{
    return {settings.ReadString(ScoreKey(rank)), settings.ReadString(NameKey(rank)),
            settings.ReadString(TimeKey(rank)), settings.ReadString(LevelKey(rank))};
}

class StoredName final : public NamePrompt {
public:
    explicit StoredName(const QString& name) : name_(name) {}
    QString AskName(const QString&) override { return name_; }

private:
    const QString& name_;
};

} // namespace

void RunChanges::Started(const Settings& loaded, const GameSettings& settings)
{
    start_ = settings;
    for (std::size_t i = 0; i < SettingKeys().size(); ++i)
        loadedValues_[i] = loaded.ReadString(SettingKeys()[i]);
}

namespace {

class RecordingPrompt final : public NamePrompt {
public:
    explicit RecordingPrompt(NamePrompt& prompt) : prompt_(prompt) {}
    QString AskName(const QString& prefilled) override
    {
        Answer = prompt_.AskName(prefilled);
        return Answer;
    }
    QString Answer;

private:
    NamePrompt& prompt_;
};

} // namespace

bool RunChanges::EnterHighScore(Settings& settings, const GameResult& result, NamePrompt& prompt,
                                int32_t& newRank)
{
    RecordingPrompt recording(prompt);
    if (!zanto::EnterHighScore(settings, result, recording, newRank))
        return false;
    steps_.push_back(Step{false, result, recording.Answer});
    lastEntry_ = EntryTexts(settings, newRank);
    return true;
}

void RunChanges::Cleared()
{
    steps_.push_back(Step{true, {}, {}});
    lastEntry_.reset();
}

void RunChanges::ApplyTo(Settings& other) const
{
    int32_t rank = -1;
    for (const Step& step : steps_) {
        if (step.Clear) {
            ClearHighScores(other, rank);
        } else {
            StoredName prompt(step.Name);
            zanto::EnterHighScore(other, step.Result, prompt, rank);
        }
    }
    if (!end_)
        return;
    // A setting this run left as it found it takes another copy's choice if that copy saved
    // one since; otherwise this run's value is written, as the save always did.
    const std::array<int32_t, 4> end = Values(*end_);
    for (std::size_t i = 0; i < SettingKeys().size(); ++i) {
        const QString& key = SettingKeys()[i];
        const bool chosenHere = !start_ || Values(*start_)[i] != end[i];
        if (chosenHere || (other.ReadString(key) == loadedValues_[i] && !adopted_[i]))
            other.WriteString(key, QString::number(end[i]));
    }
}

void RunChanges::KeepAdoptedSettings(Settings& list) const
{
    if (!start_ || !end_)
        return;
    for (std::size_t i = 0; i < SettingKeys().size(); ++i) {
        if (adopted_[i] && Values(*start_)[i] == Values(*end_)[i])
            list.WriteString(SettingKeys()[i], *adopted_[i]);
    }
}

void RunChanges::Saved(const Settings& written, bool merged, int32_t& newRank)
{
    steps_.clear();
    if (end_) {
        start_ = end_;
        for (std::size_t i = 0; i < SettingKeys().size(); ++i) {
            loadedValues_[i] = written.ReadString(SettingKeys()[i]);
            if (loadedValues_[i] == QString::number(Values(*end_)[i]))
                adopted_[i].reset();
            else
                adopted_[i] = loadedValues_[i];
        }
    }
    if (!merged)
        return; // the list written is the run's own: its ranks stand
    // Entries alike in all four texts cannot be told apart; the higher one is taken.
    newRank = -1;
    if (!lastEntry_)
        return;
    for (int32_t rank = 1; rank <= HighScoreRanks; ++rank) {
        if (EntryTexts(written, rank) == *lastEntry_) {
            newRank = rank;
            return;
        }
    }
    lastEntry_.reset(); // pushed out of the table by the other copy's better results
}

} // namespace zanto
