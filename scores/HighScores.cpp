#include "HighScores.h"

#include "Settings.h"
#include "SettingsText.h"

#include <array>

namespace zanto {

namespace {

// The keys of one rank in the order in which they are written.
std::array<QString, 4> RankKeys(int32_t rank)
{
    return {ScoreKey(rank), NameKey(rank), TimeKey(rank), LevelKey(rank)};
}

} // namespace

QString CappedName(const QString& name)
{
    if (name.size() <= MaxNameLength)
        return name;
    qsizetype length = MaxNameLength;
    if (name[length - 1].isHighSurrogate())
        --length; // do not keep half of a character
    return name.left(length);
}

namespace {

// The table's keys are asked for hundreds of times per entry: made once, then shared.
enum KeyKind { Score, Name, Time, Level };

QString MakeKey(KeyKind kind, int32_t rank)
{
    static const std::array<QString, 4> prefixes{QStringLiteral("slScore"), QStringLiteral("slName"),
                                                 QStringLiteral("slTime"), QStringLiteral("slLevel")};
    return prefixes[static_cast<std::size_t>(kind)] + QString::number(rank);
}

QString Key(KeyKind kind, int32_t rank)
{
    using KeyTable = std::array<std::array<QString, HighScoreRanks>, 4>;
    static const KeyTable keys = [] {
        KeyTable table;
        for (std::size_t k = 0; k < table.size(); ++k)
            for (int32_t r = 1; r <= HighScoreRanks; ++r)
                table[k][static_cast<std::size_t>(r - 1)] = MakeKey(static_cast<KeyKind>(k), r);
        return table;
    }();
    if (rank < 1 || rank > HighScoreRanks)
        return MakeKey(kind, rank);
    return keys[static_cast<std::size_t>(kind)][static_cast<std::size_t>(rank - 1)];
}

} // namespace

QString ScoreKey(int32_t rank) { return Key(Score, rank); }
QString NameKey(int32_t rank) { return Key(Name, rank); }
QString TimeKey(int32_t rank) { return Key(Time, rank); }
QString LevelKey(int32_t rank) { return Key(Level, rank); }

int32_t FindHighScoreRank(const Settings& settings, int32_t score)
{
    // Bounded by the table: an empty rank counts 0, which a negative score would never stop.
    int32_t rank = 1;
    while (rank <= HighScoreRanks && settings.ReadInteger(ScoreKey(rank), 0) > score)
        ++rank;
    return rank;
}

bool EnterHighScore(Settings& settings, const GameResult& result, NamePrompt& prompt, int32_t& newRank,
                    const std::function<void(const TableEntry&)>& keep)
{
    const int32_t asked = FindHighScoreRank(settings, result.Score);
    if (asked > HighScoreRanks)
        return false;

    const QString name = CappedName(prompt.AskName(settings.ReadString(NameKey(asked))));
    const int32_t rank = FindHighScoreRank(settings, result.Score);
    if (rank > HighScoreRanks)
        return false; // the table filled with better results while the prompt was open

    const TableEntry entry{QString::number(result.Score), name, result.Time, QString::number(result.Level)};
    if (keep)
        keep(entry);
    PutEntry(settings, rank, entry);
    newRank = rank;
    return true;
}

Table ReadTable(const Settings& settings)
{
    Table table;
    for (int32_t rank = 1; rank <= HighScoreRanks; ++rank) {
        table[static_cast<std::size_t>(rank - 1)] = {settings.ReadString(ScoreKey(rank)), settings.ReadString(NameKey(rank)),
                                                   settings.ReadString(TimeKey(rank)), settings.ReadString(LevelKey(rank))};
    }
    return table;
}

void PutEntry(Settings& settings, int32_t rank, const TableEntry& entry)
{
    for (int32_t k = HighScoreRanks; k > rank; --k) {
        const std::array<QString, 4> to = RankKeys(k);
        const std::array<QString, 4> from = RankKeys(k - 1);
        for (std::size_t i = 0; i < to.size(); ++i)
            settings.WriteString(to[i], settings.ReadString(from[i]));
    }
    WriteEntry(settings, rank, entry);
}

void WriteEntry(Settings& settings, int32_t rank, const TableEntry& entry)
{
    settings.WriteString(ScoreKey(rank), entry.Score);
    settings.WriteString(NameKey(rank), entry.Name);
    settings.WriteString(TimeKey(rank), entry.Time);
    settings.WriteString(LevelKey(rank), entry.Level);
}

TableEntry StoredEntry(const TableEntry& entry)
{
    return {AsStored(entry.Score), AsStored(entry.Name), AsStored(entry.Time), AsStored(entry.Level)};
}

TableEntry StoredEntry(const GameResult& result, const QString& name)
{
    return {QString::number(result.Score), AsStored(CappedName(name)), AsStored(result.Time),
            QString::number(result.Level)};
}

void ClearHighScores(Settings& settings, int32_t& newRank)
{
    // A hand-edited file may hold a key twice; the second line would show up again as soon as
    // the first is gone, so every line of the key goes. All of them in one pass: removing the
    // table's eighty keys line by line moved the rest of the list for each.
    QStringList keys;
    keys.reserve(HighScoreRanks * 4);
    for (int32_t rank = 1; rank <= HighScoreRanks; ++rank) {
        for (const QString& key : RankKeys(rank))
            keys.append(key);
    }
    settings.RemoveEntries(keys);
    newRank = -1;
}

} // namespace zanto
