// The merge of a save with another copy's, in memory: arbitrary bytes give the file as this
// copy loaded it, the file as another copy left it since, and what this copy did in between
// (entries, clearings, settings chosen). Applied to the other copy's file, this copy's
// changes must keep every line that is neither an entry of the table nor a setting, keep each
// of the other copy's entries that no clearing here showed unless twenty better ones push it
// out, keep a sorted table sorted, and do the same when they travel through the file that a
// copy leaves beside the settings while another holds the lock. Any bytes as such a file
// must be refused or applied without harm.
#include "FuzzSupport.h"
#include "HighScores.h"
#include "RunChanges.h"
#include "ScriptedPrompt.h"
#include "Settings.h"
#include "SettingsText.h"

#include <QByteArray>
#include <QSet>
#include <QString>

#include <cstdint>
#include <map>
#include <vector>

using namespace zanto;
using zanto::test::ScriptedPrompt;
using zanto::fuzz::Require;

namespace {

bool IsTableKey(QStringView name)
{
    for (const char* prefix : {"slScore", "slName", "slTime", "slLevel"}) {
        const QLatin1StringView text(prefix);
        if (!name.startsWith(text, Qt::CaseInsensitive))
            continue;
        const auto rank = StrToInt(name.mid(text.size()));
        // Only the plain decimal forms are keys the table reads.
        if (rank && *rank >= 1 && *rank <= HighScoreRanks && name.mid(text.size()) == QString::number(*rank))
            return true;
    }
    return false;
}

bool IsSettingKey(QStringView name)
{
    for (const QString& key : RunChanges::SettingKeys()) {
        if (name.compare(key, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The lines the merge must leave alone, in their order.
QStringList OtherLines(const Settings& settings)
{
    QStringList lines;
    for (const QString& line : settings.Lines()) {
        const qsizetype equals = line.indexOf(u'=');
        if (equals >= 0 && (IsTableKey(QStringView(line).left(equals)) || IsSettingKey(QStringView(line).left(equals))))
            continue;
        lines.append(line);
    }
    return lines;
}

// No table key holds a second line that a removal would bring to light.
bool PlainTable(const Settings& settings)
{
    QSet<QString> seen;
    for (const QString& line : settings.Lines()) {
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0 || !IsTableKey(QStringView(line).left(equals)))
            continue;
        const QString key = line.left(equals).toCaseFolded();
        if (seen.contains(key))
            return false;
        seen.insert(key);
    }
    return true;
}

bool SortedWithoutGaps(const Table& table)
{
    bool ended = false;
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (table[i].Empty()) {
            ended = true;
            continue;
        }
        if (ended || StrToInt(table[i].Score).value_or(-1) < 0)
            return false;
        if (i > 0 && StrToIntDef(table[i].Score, 0) > StrToIntDef(table[i - 1].Score, 0))
            return false;
    }
    return true;
}

TableEntry Stored(const TableEntry& entry)
{
    return {AsStored(entry.Score), AsStored(entry.Name), AsStored(entry.Time), AsStored(entry.Level)};
}

struct EntryLess {
    bool operator()(const TableEntry& a, const TableEntry& b) const
    {
        return std::tie(a.Score, a.Name, a.Time, a.Level) < std::tie(b.Score, b.Name, b.Time, b.Level);
    }
};

void CheckMerge(const Settings& disk, const Settings& merged, const std::vector<TableEntry>& seenAnywhere,
                int entered)
{
    Require(OtherLines(merged) == OtherLines(disk), "a line beside the table and the settings changed");
    const Table before = ReadTable(disk);
    const Table after = ReadTable(merged);
    if (!PlainTable(disk))
        return;
    if (SortedWithoutGaps(before))
        Require(SortedWithoutGaps(after), "the merge left a sorted table out of order");
    // How many of each entry the result holds, and how many scores stand at least as high.
    std::map<TableEntry, int, EntryLess> held;
    for (const TableEntry& entry : after) {
        if (!entry.Empty())
            ++held[Stored(entry)];
    }
    std::map<TableEntry, int, EntryLess> cleared;
    for (const TableEntry& entry : seenAnywhere)
        ++cleared[entry];
    for (std::size_t i = 0; i < before.size(); ++i) {
        const TableEntry& entry = before[i];
        if (entry.Empty())
            continue;
        const TableEntry stored = Stored(entry);
        if (cleared[stored] > 0) {
            --cleared[stored];
            continue;
        }
        if (held[stored] > 0) {
            --held[stored];
            continue;
        }
        // Pushed out: it took as many new entries above it as ranks below it.
        Require(entered >= HighScoreRanks - static_cast<int>(i), "another copy's entry that no clearing saw was lost");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    const uint8_t plan = data[0];
    const QByteArray rest(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    const qsizetype split = rest.size() * data[1] / 256;
    const qsizetype script = rest.size() - std::min<qsizetype>(rest.size() - split, 6);
    Settings loaded;
    ParseSettings(loaded, rest.left(split));
    Settings disk;
    ParseSettings(disk, rest.mid(split, script - split));

    // This copy's run, the way the score book makes one.
    RunChanges changes;
    changes.Started(loaded, {3, 5, 10, 1000});
    Settings live = loaded;
    std::vector<TableEntry> seenAnywhere;
    int32_t rank = -1;
    for (qsizetype i = script; i < rest.size(); ++i) {
        const auto op = static_cast<uint8_t>(rest[i]);
        if (op % 5 == 0) {
            std::vector<TableEntry> seen;
            for (const TableEntry& entry : ReadTable(live)) {
                if (!entry.Empty())
                    seen.push_back(Stored(entry));
            }
            seenAnywhere.insert(seenAnywhere.end(), seen.begin(), seen.end());
            changes.Cleared(std::move(seen));
            ClearHighScores(live, rank);
            continue;
        }
        const GameResult result{op * 7 % 160, 1 + op % 9, QStringLiteral("00:0%1:00").arg(op % 10)};
        ScriptedPrompt prompt(DecodeWindows1252(rest.mid(i * 3 % (rest.size() + 1), op % 8)));
        QString name;
        if (EnterHighScore(live, result, prompt, rank, &name))
            changes.Entered(StoredEntry(result, name), result.Score);
    }
    changes.Ending({1 + plan % 4, (plan & 0x10) != 0 ? 9 : 5, 10, (plan & 0x20) != 0 ? 300 : 1000});

    Settings merged = disk;
    changes.ApplyTo(merged);
    int entered = 0;
    for (const ScoreChange& change : changes.ScoreChanges())
        entered += change.What == ScoreChange::Kind::Entered ? 1 : 0;
    CheckMerge(disk, merged, seenAnywhere, entered);

    // The same changes left beside the file and taken in by another copy's save.
    const std::optional<RunChanges> carried = RunChanges::Parse(changes.Serialized());
    Require(carried.has_value(), "changes written beside the file could not be read back");
    Settings taken = disk;
    carried->ApplyTo(taken);
    CheckMerge(disk, taken, seenAnywhere, entered);
    Require(ReadTable(taken) == ReadTable(merged), "changes taken in from beside the file differ");

    // Whatever a file beside the settings holds, it is refused or applied without harm.
    if ((plan & 0x40) != 0) {
        if (const std::optional<RunChanges> odd = RunChanges::Parse(rest)) {
            Settings other = disk;
            odd->ApplyTo(other);
            Require(OtherLines(other) == OtherLines(disk), "a file beside the settings changed other lines");
        }
    }
    // The merged list is a file like any other.
    Settings again;
    ParseSettings(again, SettingsBytes(merged));
    Require(again.Lines() == merged.Lines(), "the merged list does not read back as written");
    return 0;
}
