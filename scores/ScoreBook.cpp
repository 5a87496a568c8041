#include "ScoreBook.h"

#include "SettingsText.h"

#include <utility>

namespace zanto {

namespace {

std::vector<TableEntry> Entries(const Table& table)
{
    std::vector<TableEntry> entries;
    for (const TableEntry& entry : table) {
        if (!entry.Empty())
            entries.push_back(StoredEntry(entry));
    }
    return entries;
}

// Saves that found other copies' changes left beside the file while they saved run again.
constexpr int MaxSaveRounds = 8;

} // namespace

ScoreBook::ScoreBook(QString fileName) : fileName_(std::move(fileName)) {}

LoadResult ScoreBook::Load()
{
    list_.SetLines({});
    SettingsFileBytes file = ReadSettingsFile(fileName_);
    if (file.Result == LoadResult::Loaded)
        ParseSettings(list_, file.Bytes);
    if (file.Result == LoadResult::Unreadable)
        ReportSettingsProblem(QStringLiteral("Einstellungen nicht gelesen und werden nicht gespeichert: \u201E%1\u201C %2")
                                  .arg(fileName_, file.Problem),
                              file.Error);
    loaded_ = file.Result;
    savedBytes_ = std::move(file.Bytes);
    return *loaded_;
}

void ScoreBook::Started(const GameSettings& settings)
{
    changes_.Started(list_, settings);
}

bool ScoreBook::Enter(const GameResult& result, NamePrompt& prompt)
{
    QString name;
    int32_t rank = -1;
    // The list may change while the prompt is open (a checkpoint's save brings in another
    // copy's results): EnterHighScore ranks the entry once the name is known.
    if (!EnterHighScore(list_, result, prompt, rank, &name))
        return false;
    const TableEntry entry = StoredEntry(result, name);
    changes_.Entered(entry, result.Score);
    lastEntry_ = entry;
    newRank_ = rank;
    return true;
}

void ScoreBook::Clear()
{
    changes_.Cleared(Entries(ReadTable(list_)));
    ClearHighScores(list_, newRank_);
    lastEntry_.reset();
}

bool ScoreBook::Save(const GameSettings& settings)
{
    if (!loaded_ || !ShouldSaveSettings(*loaded_))
        return false; // it holds what this run never saw; reported at the load
    StoreGameSettings(list_, settings.P1Align, settings.FieldCount, settings.Deep, settings.Speed);
    changes_.Ending(settings);

    const QString path = ResolveSettingsPath(fileName_);
    if (path.isEmpty()) {
        ReportSettingsProblem(QStringLiteral("Einstellungen nicht gespeichert: \u201E%1\u201C ist ein Verweis, dem nicht gefolgt wird")
                                  .arg(fileName_));
        return false;
    }
    const SettingsLock lock(path, SettingsLockWait());
    if (lock.Result() != SettingsLock::State::Held) {
        int error = 0;
        const QString pending = WritePendingChanges(path, changes_.Serialized(), error);
        const QString file = QStringLiteral("\u201E%1\u201C").arg(path);
        if (pending.isEmpty()) {
            // Neither locked nor kept beside it: the folder itself refuses.
            ReportSettingsProblem(QStringLiteral("Einstellungen nicht gespeichert: %1 lässt sich nicht sperren").arg(file),
                                  lock.Error() != 0 ? lock.Error() : error);
            return false;
        }
        changes_.HandedOver();
        const QString why = lock.Result() == SettingsLock::State::HeldElsewhere
            ? QStringLiteral("eine andere Kopie des Spiels hält %1 seit langem gesperrt").arg(file)
            : QStringLiteral("%1 lässt sich nicht sperren").arg(file);
        ReportSettingsProblem(QStringLiteral("Einstellungen noch nicht gespeichert: %1; die Änderungen liegen in \u201E%2\u201C "
                                             "bereit und kommen mit dem nächsten Speichern in die Datei")
                                  .arg(why, pending),
                              lock.Error());
        return false;
    }
    RemoveLeftovers(path);

    std::vector<PendingChanges> pending = ReadPendingChanges(path);
    for (int round = 0; round < MaxSaveRounds; ++round) {
        const SettingsFileBytes now = ReadSettingsFile(path);
        if (now.Result == LoadResult::Unreadable) {
            ReportSettingsProblem(QStringLiteral("Einstellungen nicht gespeichert: \u201E%1\u201C %2").arg(path, now.Problem),
                                  now.Error);
            return false;
        }
        const bool merged = now.Result != *loaded_ || now.Bytes != savedBytes_ || !pending.empty();
        Settings onDisk;
        if (merged) {
            ParseSettings(onDisk, now.Bytes);
            for (const PendingChanges& other : pending) {
                if (const auto changes = RunChanges::Parse(other.Bytes))
                    changes->ApplyTo(onDisk);
                else
                    ReportSettingsProblem(QStringLiteral("Unbrauchbare bereitgelegte Änderungen verworfen: \u201E%1\u201C").arg(other.Name));
            }
            changes_.ApplyTo(onDisk);
        } else {
            changes_.KeepAdoptedSettings(list_);
        }
        QByteArray bytes = SettingsBytes(merged ? onDisk : list_);
        if (!WriteSettingsFile(bytes, path))
            return false;
        RemovePendingChanges(pending);
        // What is on the disk now is this run's: a later save (a checkpoint is followed by the
        // close) compares with it and replays only what came after, never an entry twice.
        if (merged)
            list_.SetLines(onDisk.Lines());
        loaded_ = LoadResult::Loaded;
        savedBytes_ = std::move(bytes);
        changes_.Saved(list_);
        if (merged) {
            // The last entry keeps its row where it went; entries alike in all four texts
            // cannot be told apart, and the higher one is taken.
            newRank_ = -1;
            if (lastEntry_) {
                const Table table = ReadTable(list_);
                for (std::size_t i = 0; i < table.size(); ++i) {
                    if (table[i] == *lastEntry_) {
                        newRank_ = static_cast<int32_t>(i) + 1;
                        break;
                    }
                }
                if (newRank_ < 0)
                    lastEntry_.reset(); // pushed out of the table by better results
            }
        }
        // What copies left beside the file while this save was under way goes in at once.
        pending = ReadPendingChanges(path);
        if (pending.empty())
            break;
    }
    return true;
}

LoadResult LoadSettingsFile(Settings& settings, const QString& fileName)
{
    settings.SetLines({});
    const SettingsFileBytes file = ReadSettingsFile(fileName);
    if (file.Result == LoadResult::Loaded)
        ParseSettings(settings, file.Bytes);
    return file.Result;
}

bool SaveSettingsFile(const Settings& settings, const QString& fileName)
{
    return WriteSettingsFile(SettingsBytes(settings), fileName);
}

} // namespace zanto
