// The records beside the file, in memory: arbitrary bytes as the table a fold starts from and
// as the records it takes in. Split at form feeds, the first piece is the table and each later
// one a record; an input without one is the table and a record both. Whatever a record holds
// it is refused or read back bounded: no text longer than a name may be, no clearing that
// saw more than twenty entries, and written again it reads back the same. Applied in turn, the
// records never leave more than twenty ranks, never touch a line that is neither an entry of
// the table nor a setting, put each entry at the rank they say, keep a sorted table sorted
// where each entry's score is its own, and keep every entry that no clearing saw unless as
// many better ones pushed it out.
#include "FuzzSupport.h"
#include "HighScores.h"
#include "Records.h"
#include "Settings.h"
#include "SettingsText.h"

#include <QByteArray>
#include <QSet>
#include <QString>

#include <cstdint>
#include <map>
#include <vector>

using namespace zanto;
using zanto::fuzz::Require;

namespace {

// The number of a table key ("slScore7" is 7), in any letter case; none for any other name.
std::optional<int32_t> TableRank(QStringView name)
{
    for (const char* prefix : {"slScore", "slName", "slTime", "slLevel"}) {
        const QLatin1StringView text(prefix);
        if (!name.startsWith(text, Qt::CaseInsensitive))
            continue;
        const QStringView digits = name.mid(text.size());
        const auto rank = StrToInt(digits);
        // Only the plain decimal forms are keys the table reads.
        if (rank && *rank >= 1 && digits == QString::number(*rank))
            return rank;
    }
    return std::nullopt;
}

bool IsTableKey(QStringView name)
{
    const std::optional<int32_t> rank = TableRank(name);
    return rank && *rank <= HighScoreRanks;
}

bool IsSettingKey(QStringView name)
{
    for (const QString& key : SettingNames()) {
        if (name.compare(key, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QStringView LineName(const QString& line)
{
    const qsizetype equals = line.indexOf(u'=');
    return equals < 0 ? QStringView() : QStringView(line).left(equals);
}

// The lines a record must leave alone, in their order.
QStringList OtherLines(const Settings& settings)
{
    QStringList lines;
    for (const QString& line : settings.Lines()) {
        const QStringView name = LineName(line);
        if (!name.isEmpty() && (IsTableKey(name) || IsSettingKey(name)))
            continue;
        lines.append(line);
    }
    return lines;
}

// Lines of keys past rank twenty: the table never makes one.
int KeysPastTheTable(const Settings& settings)
{
    int count = 0;
    for (const QString& line : settings.Lines()) {
        const std::optional<int32_t> rank = TableRank(LineName(line));
        count += rank && *rank > HighScoreRanks ? 1 : 0;
    }
    return count;
}

// No table key holds a second line that a removal would bring to light.
bool PlainTable(const Settings& settings)
{
    QSet<QString> seen;
    for (const QString& line : settings.Lines()) {
        const QStringView name = LineName(line);
        if (name.isEmpty() || !IsTableKey(name))
            continue;
        const QString key = name.toString().toCaseFolded();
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

struct EntryLess {
    bool operator()(const TableEntry& a, const TableEntry& b) const
    {
        return std::tie(a.Score, a.Name, a.Time, a.Level) < std::tie(b.Score, b.Name, b.Time, b.Level);
    }
};

bool Bounded(const TableEntry& entry)
{
    return entry.Score.size() <= MaxNameLength && entry.Name.size() <= MaxNameLength && entry.Time.size() <= MaxNameLength
        && entry.Level.size() <= MaxNameLength;
}

// What a record may hold once read.
void CheckRead(const Change& change)
{
    Require(change.Seen.size() <= static_cast<std::size_t>(HighScoreRanks), "a clearing saw more than twenty entries");
    for (const TableEntry& entry : change.Seen)
        Require(Bounded(entry) && !entry.Empty(), "a clearing's entry is empty or too long");
    if (change.What == Change::Kind::Entered)
        Require(Bounded(change.Entry) && !change.Entry.Empty(), "an entry is empty or too long");
    const std::optional<Change> again = ParseRecord(RecordBytes(change));
    Require(again.has_value(), "a record read does not read back once written");
    Require(again->What == change.What && again->Score == change.Score && again->Seen == change.Seen
                && again->Settings == change.Settings,
            "a record read back differs");
    if (change.What == Change::Kind::Entered)
        Require(again->Entry == change.Entry, "an entry read back differs");
}

// The table before and after the records: every entry the disk held is still there, or a
// clearing saw it, or better entries pushed it out.
void CheckApplied(const Settings& disk, const Settings& after, const std::vector<TableEntry>& seen, int entered,
                  bool asWritten)
{
    Require(OtherLines(after) == OtherLines(disk), "a line beside the table and the settings changed");
    Require(KeysPastTheTable(after) == KeysPastTheTable(disk), "a rank past twenty was written");
    if (!PlainTable(disk))
        return;
    const Table before = ReadTable(disk);
    const Table result = ReadTable(after);
    if (asWritten && SortedWithoutGaps(before))
        Require(SortedWithoutGaps(result), "the records left a sorted table out of order");
    std::map<TableEntry, int, EntryLess> held;
    for (const TableEntry& entry : result) {
        if (!entry.Empty())
            ++held[StoredEntry(entry)];
    }
    std::map<TableEntry, int, EntryLess> cleared;
    for (const TableEntry& entry : seen)
        ++cleared[entry];
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (before[i].Empty())
            continue;
        const TableEntry stored = StoredEntry(before[i]);
        if (cleared[stored] > 0) {
            --cleared[stored];
            continue;
        }
        if (held[stored] > 0) {
            --held[stored];
            continue;
        }
        // Pushed out: it took as many new entries above it as ranks below it.
        Require(entered >= HighScoreRanks - static_cast<int>(i), "an entry that no clearing saw was lost");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QList<QByteArray> parts = bytes.split('\f');
    if (parts.size() == 1)
        parts.append(bytes);
    Settings disk;
    ParseSettings(disk, parts.first());

    Settings list = disk;
    std::vector<TableEntry> seen;
    int entered = 0;
    // A record ranks its entry by its score and shows the entry's own text of it; the two
    // agree in every record this program writes, and only then does the table stay sorted.
    bool asWritten = true;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const std::optional<Change> change = ParseRecord(parts[i]);
        if (!change)
            continue;
        CheckRead(*change);
        if (change->What == Change::Kind::Entered && change->Entry.Score != QString::number(change->Score))
            asWritten = false;
        // A second line of a key comes to light when the first goes.
        const bool plain = PlainTable(list);
        const int32_t rank = ApplyChange(list, *change);
        Require(rank >= 1 && rank <= HighScoreRanks + 1, "an entry's rank is out of range");
        if (change->What == Change::Kind::Entered) {
            ++entered;
            if (plain && rank <= HighScoreRanks)
                Require(ReadTable(list)[static_cast<std::size_t>(rank - 1)] == change->Entry,
                        "the entry is not at its rank");
        }
        if (change->What == Change::Kind::Cleared)
            seen.insert(seen.end(), change->Seen.begin(), change->Seen.end());
        if (change->What == Change::Kind::Chosen) {
            for (std::size_t k = 0; k < change->Settings.size(); ++k) {
                if (change->Settings[k])
                    Require(list.ReadInteger(SettingNames()[k], -1) == *change->Settings[k], "a setting chosen is not set");
            }
        }
    }
    CheckApplied(disk, list, seen, entered, asWritten);

    // The table the fold writes is a file like any other.
    Settings again;
    ParseSettings(again, SettingsBytes(list));
    Require(again.Lines() == list.Lines(), "the folded list does not read back as written");
    return 0;
}
