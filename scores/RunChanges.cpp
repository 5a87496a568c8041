/*
 * Keeps an ordered log of what one run did to the score table and to the four settings, so that a
 * save can repeat it on a list another copy has changed meanwhile. Started sets the baseline,
 * Entered and Cleared append to the log, and Ending notes the current settings just before a save.
 * ApplyTo then replays all of it on the other list, and Saved makes the written list the new
 * baseline. Serialized and Parse carry the same log through JSON for another copy to replay.
 */
#include "RunChanges.h"

#include "Settings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <map>

namespace zanto {

namespace {

// The order has to match SettingKeys(), since values and keys are paired by index.
std::array<int32_t, 4> Values(const GameSettings& settings)
{
    return {settings.P1Align, settings.FieldCount, settings.Deep, settings.Speed};
}

// Entries alike in all four texts cannot be told apart: a clearing takes as many of them as
// it saw.
struct EntryLess {
    // Serves only to look entries up in a map: scores compare as text, so "9" sorts after "10",
    // while ranks keep the table's order.
    bool operator()(const TableEntry& a, const TableEntry& b) const
    {
        return std::tie(a.Score, a.Name, a.Time, a.Level) < std::tie(b.Score, b.Name, b.Time, b.Level);
    }
};

// The table's entries but those seen, best first; entries alike in all four texts count
// one by one.
std::vector<TableEntry> Unseen(const Table& table, const std::vector<TableEntry>& seen)
{
    std::map<TableEntry, int, EntryLess> left;
    for (const TableEntry& entry : seen)
        ++left[entry];
    std::vector<TableEntry> kept;
    for (const TableEntry& entry : table) {
        if (entry.Empty())
            continue;
        // The seen entries are in stored form, so the table's entry is converted for the lookup;
        // the entry kept is the unconverted one.
        auto it = left.find(StoredEntry(entry));
        // Seen twice and present three times, an entry uses up its count on the two better ranks
        // and the third one stays.
        if (it != left.end() && it->second > 0)
            --it->second;
        else
            kept.push_back(entry);
    }
    return kept;
}

// EntryFrom reads the texts back by position, so both must keep this order.
QJsonArray EntryJson(const TableEntry& entry)
{
    return {entry.Score, entry.Name, entry.Time, entry.Level};
}

std::optional<TableEntry> EntryFrom(const QJsonValue& value)
{
    // A missing value or one that is no array becomes an empty array, which the size check
    // refuses.
    const QJsonArray texts = value.toArray();
    if (texts.size() != 4)
        return std::nullopt;
    for (const QJsonValue& text : texts) {
        if (!text.isString())
            return std::nullopt;
    }
    return TableEntry{texts[0].toString(), texts[1].toString(), texts[2].toString(), texts[3].toString()};
}

} // namespace

const std::array<QString, 4>& RunChanges::SettingKeys()
{
    return SettingNames();
}

// The number later tells whether this run changed a setting, the file's text whether another copy
// did.
void RunChanges::Started(const Settings& loaded, const GameSettings& settings)
{
    const std::array<int32_t, 4> start = Values(settings);
    for (std::size_t i = 0; i < settings_.size(); ++i) {
        settings_[i].Start = start[i];
        settings_[i].Loaded = loaded.ReadString(SettingKeys()[i]);
    }
}

void RunChanges::Entered(const TableEntry& entry, int32_t score)
{
    scores_.push_back({ScoreChange::Kind::Entered, entry, score, {}});
}

void RunChanges::Cleared(std::vector<TableEntry> seen)
{
    scores_.push_back({ScoreChange::Kind::Cleared, {}, 0, std::move(seen)});
}

// Until this has run, End is empty and ApplyTo leaves the settings alone.
void RunChanges::Ending(const GameSettings& settings)
{
    const std::array<int32_t, 4> end = Values(settings);
    for (std::size_t i = 0; i < settings_.size(); ++i)
        settings_[i].End = end[i];
}

void RunChanges::ApplyTo(Settings& other) const
{
    for (const ScoreChange& change : scores_) {
        if (change.What == ScoreChange::Kind::Entered) {
            // The rank is looked up afresh, as the other list may hold different scores; 21 means
            // it is full of higher ones and the entry is dropped.
            const int32_t rank = FindHighScoreRank(other, change.Score);
            if (rank <= HighScoreRanks)
                PutEntry(other, rank, change.Entry);
            continue;
        }
        // Only what this run's list showed goes; whatever another copy entered meanwhile
        // moves up in its order.
        const std::vector<TableEntry> kept = Unseen(ReadTable(other), change.Seen);
        int32_t none = -1;
        // Empties all twenty ranks, so the entries to keep must have been read out before.
        ClearHighScores(other, none);
        // Into an empty table, rank by rank: nothing below has to move.
        for (std::size_t i = 0; i < kept.size(); ++i)
            WriteEntry(other, static_cast<int32_t>(i) + 1, kept[i]);
    }
    // A setting this run left as it found it takes another copy's choice if that copy saved
    // one since; otherwise this run's value is written, as the save always did.
    for (std::size_t i = 0; i < settings_.size(); ++i) {
        const SettingChange& setting = settings_[i];
        if (!setting.End)
            continue;
        const QString& key = SettingKeys()[i];
        // With Start 2, End 3 is written whatever the other list holds. With End still 2 and
        // Loaded "2", another copy's "4" stays. After that merge Loaded and Adopted are both "4",
        // and without the Adopted test the next save would put 2 back.
        if (setting.ChosenHere() || (other.ReadString(key) == setting.Loaded && !setting.Adopted))
            other.WriteString(key, QString::number(*setting.End));
    }
}

void RunChanges::KeepAdoptedSettings(Settings& list) const
{
    for (std::size_t i = 0; i < settings_.size(); ++i) {
        const SettingChange& setting = settings_[i];
        if (setting.Adopted && setting.Start && !setting.ChosenHere())
            list.WriteString(SettingKeys()[i], *setting.Adopted);
    }
}

// Expects the list as written, after ApplyTo; called earlier, it would drop changes not yet
// replayed.
void RunChanges::Saved(const Settings& written)
{
    scores_.clear();
    for (std::size_t i = 0; i < settings_.size(); ++i) {
        SettingChange& setting = settings_[i];
        if (!setting.End)
            continue;
        // From here ChosenHere is false until Ending brings a different value.
        setting.Start = setting.End;
        setting.Loaded = written.ReadString(SettingKeys()[i]);
        if (setting.Loaded == QString::number(*setting.End))
            setting.Adopted.reset();
        else
            setting.Adopted = setting.Loaded;
    }
}

// Loaded stays, because the settings file itself was not written: ApplyTo still compares with the
// text last known from it.
void RunChanges::HandedOver()
{
    scores_.clear();
    for (SettingChange& setting : settings_) {
        if (setting.End)
            setting.Start = setting.End;
    }
}

// Sees a setting changed in the game only once Ending has noted it.
bool RunChanges::Pending() const
{
    return !scores_.empty()
        || std::any_of(settings_.begin(), settings_.end(), [](const SettingChange& setting) { return setting.ChosenHere(); });
}

QByteArray RunChanges::Serialized() const
{
    // An array keeps the order of the changes: an entry made before a clearing must not be
    // replayed after it.
    QJsonArray changes;
    for (const ScoreChange& change : scores_) {
        QJsonObject item;
        if (change.What == ScoreChange::Kind::Cleared) {
            QJsonArray seen;
            for (const TableEntry& entry : change.Seen)
                seen.append(EntryJson(entry));
            item.insert(QStringLiteral("cleared"), seen);
        } else {
            item.insert(QStringLiteral("entered"), EntryJson(change.Entry));
            item.insert(QStringLiteral("score"), change.Score);
        }
        changes.append(item);
    }
    QJsonObject chosen;
    for (std::size_t i = 0; i < settings_.size(); ++i) {
        // ChosenHere implies that End is set. Settings left alone are omitted, or the reader would
        // take them for choices.
        if (settings_[i].ChosenHere())
            chosen.insert(SettingKeys()[i], *settings_[i].End);
    }
    const QJsonObject all{{QStringLiteral("changes"), changes}, {QStringLiteral("settings"), chosen}};
    return QJsonDocument(all).toJson(QJsonDocument::Compact);
}

// One malformed change refuses the whole log, so it is never replayed in part; a missing "changes"
// just means none.
std::optional<RunChanges> RunChanges::Parse(const QByteArray& bytes)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject all = document.object();
    RunChanges changes;
    for (const QJsonValue& value : all.value(QStringLiteral("changes")).toArray()) {
        const QJsonObject item = value.toObject();
        if (item.contains(QStringLiteral("cleared"))) {
            std::vector<TableEntry> seen;
            for (const QJsonValue& entry : item.value(QStringLiteral("cleared")).toArray()) {
                if (const auto parsed = EntryFrom(entry))
                    seen.push_back(*parsed);
                else
                    return std::nullopt;
            }
            changes.Cleared(std::move(seen));
        } else if (const auto entry = EntryFrom(item.value(QStringLiteral("entered")))) {
            const QJsonValue score = item.value(QStringLiteral("score"));
            // Without this check toInt would turn a missing score into 0.
            if (!score.isDouble())
                return std::nullopt;
            changes.Entered(*entry, score.toInt());
        } else {
            return std::nullopt;
        }
    }
    const QJsonObject chosen = all.value(QStringLiteral("settings")).toObject();
    for (std::size_t i = 0; i < changes.settings_.size(); ++i) {
        const QJsonValue value = chosen.value(SettingKeys()[i]);
        // A setting that is absent or no number keeps End empty, and ApplyTo passes over it.
        if (value.isDouble())
            changes.settings_[i].End = value.toInt(); // no start: chosen there
    }
    return changes;
}

} // namespace zanto
