#include "Records.h"

#include "FolderFiles.h"
#include "SettingsFile.h"
#include "SettingsFolder.h"
#include "SettingsText.h"

#include <algorithm>
#include <ctime>
#include <map>

namespace zanto {

namespace {

const QString KindKey = QStringLiteral("Zanto3dRecord");
const QString ScoreKeyName = QStringLiteral("Score");

const std::array<QString, 3> KindNames{QStringLiteral("Entered"), QStringLiteral("Cleared"), QStringLiteral("Chosen")};

// Entries alike in all four texts cannot be told apart: a clearing takes as many of them as
// it saw.
struct EntryLess {
    bool operator()(const TableEntry& a, const TableEntry& b) const
    {
        return std::tie(a.Score, a.Name, a.Time, a.Level) < std::tie(b.Score, b.Name, b.Time, b.Level);
    }
};

// Bounded like the table's own texts, whatever a record holds.
TableEntry Capped(const TableEntry& entry)
{
    return {CappedName(entry.Score), CappedName(entry.Name), CappedName(entry.Time), CappedName(entry.Level)};
}

// The table's entries but those seen, best first; a record's entries are capped, so the
// table's are compared capped too.
std::vector<TableEntry> Unseen(const Table& table, const std::vector<TableEntry>& seen)
{
    std::map<TableEntry, int, EntryLess> left;
    for (const TableEntry& entry : seen)
        ++left[entry];
    std::vector<TableEntry> kept;
    for (const TableEntry& entry : table) {
        if (entry.Empty())
            continue;
        auto it = left.find(Capped(StoredEntry(entry)));
        if (it != left.end() && it->second > 0)
            --it->second;
        else
            kept.push_back(entry);
    }
    return kept;
}

// Orders the records: nanoseconds of the clock, never twice the same in one run. Nothing is
// judged by it; a copy whose clock is off only sorts its records elsewhere among others'.
QByteArray OrderStamp()
{
    static quint64 last = 0;
    timespec now = {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const quint64 stamp = std::max(last + 1, static_cast<quint64>(now.tv_sec) * 1000000000ull + static_cast<quint64>(now.tv_nsec));
    last = stamp;
    return QByteArray::number(stamp, 16).rightJustified(16, '0');
}

} // namespace

int32_t ApplyChange(Settings& list, const Change& change)
{
    switch (change.What) {
    case Change::Kind::Entered: {
        const int32_t rank = FindHighScoreRank(list, change.Score);
        if (rank <= HighScoreRanks)
            PutEntry(list, rank, change.Entry);
        return rank;
    }
    case Change::Kind::Cleared: {
        // Only what the clearing list showed goes; whatever another copy entered meanwhile
        // moves up in its order, into an empty table, rank by rank.
        const std::vector<TableEntry> kept = Unseen(ReadTable(list), change.Seen);
        int32_t none = -1;
        ClearHighScores(list, none);
        for (std::size_t i = 0; i < kept.size(); ++i)
            WriteEntry(list, static_cast<int32_t>(i) + 1, kept[i]);
        break;
    }
    case Change::Kind::Chosen:
        for (std::size_t i = 0; i < change.Settings.size(); ++i) {
            if (change.Settings[i])
                list.WriteString(SettingNames()[i], QString::number(*change.Settings[i]));
        }
        break;
    }
    return HighScoreRanks + 1;
}

QByteArray RecordBytes(const Change& change)
{
    Settings record;
    record.WriteString(KindKey, KindNames[static_cast<std::size_t>(change.What)]);
    if (change.What == Change::Kind::Entered) {
        record.WriteString(ScoreKeyName, QString::number(change.Score));
        WriteEntry(record, 1, change.Entry);
    }
    for (std::size_t i = 0; i < change.Seen.size() && i < HighScoreRanks; ++i)
        WriteEntry(record, static_cast<int32_t>(i) + 1, change.Seen[i]);
    for (std::size_t i = 0; i < change.Settings.size(); ++i) {
        if (change.Settings[i])
            record.WriteString(SettingNames()[i], QString::number(*change.Settings[i]));
    }
    return SettingsBytes(record);
}

std::optional<Change> ParseRecord(const QByteArray& bytes)
{
    Settings record;
    ParseSettings(record, bytes);
    const auto kind = std::find(KindNames.begin(), KindNames.end(), record.ReadString(KindKey));
    if (kind == KindNames.end())
        return std::nullopt;
    Change change;
    change.What = static_cast<Change::Kind>(kind - KindNames.begin());
    const Table table = ReadTable(record);
    switch (change.What) {
    case Change::Kind::Entered: {
        const std::optional<int32_t> score = StrToInt(record.ReadString(ScoreKeyName));
        if (!score || table[0].Empty())
            return std::nullopt;
        change.Score = *score;
        change.Entry = Capped(table[0]);
        break;
    }
    case Change::Kind::Cleared:
        for (const TableEntry& entry : table) {
            if (!entry.Empty())
                change.Seen.push_back(Capped(entry));
        }
        break;
    case Change::Kind::Chosen:
        for (std::size_t i = 0; i < change.Settings.size(); ++i)
            change.Settings[i] = StrToInt(record.ReadString(SettingNames()[i]));
        break;
    }
    return change;
}

QByteArray WriteRecord(const SettingsFolder& folder, const SaveNames& names, const Change& change, NewFile::Failure& failure)
{
    std::optional<NewFile> file = NewFile::Write(folder, names, RecordBytes(change), PrivateFileRights(folder), failure);
    const QByteArray name = names.RecordPrefix + OrderStamp() + '-' + RandomHex(16);
    if (!file || !file->Rename(name, failure))
        return {};
    // Named, so kept: a folder that would not sync is said, the record is not written twice.
    if (!SyncFolder(folder.Fd()))
        failure = {QStringLiteral("ließ sich nicht auf die Platte schreiben"), errno};
    return name;
}

std::vector<Record> ListRecords(const SettingsFolder& folder, const SaveNames& names, bool& vanished)
{
    vanished = false;
    std::vector<Record> records;
    for (QByteArray& name : NamesBeginning(folder.Fd(), names.RecordPrefix)) {
        const FileRead read = ReadFolderFile(folder.Fd(), name, MaxRecordSize);
        if (read.Result == LoadResult::Missing) {
            vanished = true; // folded by another copy since the folder was listed
            continue;
        }
        Record record{std::move(name), std::nullopt};
        if (read.Result == LoadResult::Loaded && folder.Trusts(read.Info.st_uid))
            record.What = ParseRecord(read.Bytes);
        records.push_back(std::move(record));
    }
    return records;
}

} // namespace zanto
