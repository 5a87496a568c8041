#include "ScoreBook.h"

#include "ForcedEnd.h"
#include "SaveLock.h"
#include "SaveMessages.h"
#include "SettingsText.h"
#include "WaitingChanges.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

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

QByteArray WaitingId(const WaitingFile& file)
{
    return file.Name + ' ' + QByteArray::number(static_cast<qulonglong>(file.Inode));
}

void ApplyWaiting(Settings& list, const WaitingFile& waiting, const QString& folder)
{
    if (const auto changes = RunChanges::Parse(waiting.Bytes))
        changes->ApplyTo(list);
    else
        ReportSettingsProblem(QStringLiteral("Unbrauchbare bereitgelegte Änderungen übergangen: %1")
                                  .arg(Quoted(folder + u'/' + QFile::decodeName(waiting.Name))));
}

// The player's own word: a file without write permission is not replaced.
bool WritableByPlayer(const SettingsPlace& place, const struct stat& info)
{
    if (::geteuid() == 0)
        return (info.st_mode & S_IWUSR) != 0;
    return ::faccessat(place.Folder.Fd(), place.Name.constData(), W_OK, AT_EACCESS) == 0;
}

} // namespace

ScoreBook::ScoreBook(QString fileName) : fileName_(std::move(fileName)) {}

ScoreBook::~ScoreBook()
{
    if (armed_)
        DisarmForcedEnd();
}

LoadResult ScoreBook::Load()
{
    list_.SetLines({});
    shownWaiting_.clear();
    FolderProblem problem;
    place_ = FindSettingsPlace(fileName_, problem);
    if (!place_ && (problem.Error == ENOENT || problem.Error == ENOTDIR)) {
        // No folder, so no file: the save makes the folder's absence its own report.
        loaded_ = LoadResult::Missing;
        return *loaded_;
    }
    if (!place_) {
        ReportSettingsProblem(QStringLiteral("Einstellungen nicht gelesen und werden nicht gespeichert: %1 %2")
                                  .arg(Quoted(problem.Path == fileName_ ? fileName_ : problem.Path), problem.Why),
                              problem.Error);
        loaded_ = LoadResult::Unreadable;
        return *loaded_;
    }
    names_.emplace(place_->Name);
    WholeFile file = ReadWholeFile(place_->Folder.Fd(), place_->Name);
    if (file.Result == LoadResult::Loaded)
        ParseSettings(list_, file.Bytes);
    if (file.Result == LoadResult::Unreadable)
        ReportSettingsProblem(QStringLiteral("Einstellungen nicht gelesen und werden nicht gespeichert: %1 %2")
                                  .arg(Quoted(fileName_), file.Problem),
                              file.Error);
    loaded_ = file.Result;
    savedBytes_ = std::move(file.Bytes);
    if (file.Result == LoadResult::Unreadable)
        return *loaded_;
    // Results other copies left waiting are shown now; the next save takes them in.
    for (const WaitingFile& waiting : ListWaiting(place_->Folder, *names_)) {
        ApplyWaiting(list_, waiting, place_->Folder.Path());
        shownWaiting_.insert(WaitingId(waiting));
    }
    if (const QString obstacle = LockObstacle(place_->Folder, *names_); !obstacle.isEmpty())
        ReportSettingsProblem(obstacle);
    return *loaded_;
}

void ScoreBook::Started(const GameSettings& settings)
{
    changes_.Started(list_, settings);
    Rearm();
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
    Rearm();
    return true;
}

void ScoreBook::Clear()
{
    changes_.Cleared(Entries(ReadTable(list_)));
    ClearHighScores(list_, newRank_);
    lastEntry_.reset();
    Rearm();
}

void ScoreBook::Rearm()
{
    armed_ = place_ && loaded_ && ShouldSaveSettings(*loaded_) && changes_.Pending();
    if (armed_)
        ArmForcedEnd(place_->Folder, *names_, changes_.Serialized());
    else
        DisarmForcedEnd();
}

bool ScoreBook::Save(const GameSettings& settings)
{
    if (!loaded_ || !ShouldSaveSettings(*loaded_))
        return false; // it holds what this run never saw; reported at the load
    if (!place_) {
        FolderProblem problem;
        place_ = FindSettingsPlace(fileName_, problem);
        if (!place_) {
            ReportNotSaved(fileName_, problem.Why, problem.Error);
            return false;
        }
        names_.emplace(place_->Name);
    }
    StoreGameSettings(list_, settings);
    changes_.Ending(settings);
    // From here a forced end leaves this run's changes waiting beside the file.
    Rearm();

    const SaveLock lock(place_->Folder, *names_, SettingsLockWait());
    if (lock.Result() != SaveLock::State::Held)
        return HandOver(lock);
    // What a killed save left: its journal first, then its temporary files.
    SettleTaken(place_->Folder, *names_);
    RemoveLeftovers(place_->Folder, *names_);
    for (int round = 0; round < MaxSaveRounds; ++round) {
        const std::vector<WaitingFile> waiting = ListWaiting(place_->Folder, *names_);
        // What copies left beside the file while this save was under way goes in at once.
        if (round > 0 && waiting.empty())
            break;
        if (!SaveRound(lock, waiting))
            return false;
    }
    return true;
}

bool ScoreBook::HandOver(const SaveLock& lock)
{
    const QString file = Quoted(place_->Path);
    NewFile::Failure failure;
    const QByteArray name = LeaveWaiting(place_->Folder, *names_, changes_.Serialized(), [this] {
        changes_.HandedOver();
        armed_ = false;
        DisarmForcedEnd();
    }, failure);
    if (name.isEmpty()) {
        // Neither locked nor left beside it: the folder itself refuses.
        ReportSettingsProblem(QStringLiteral("Einstellungen nicht gespeichert: %1 lässt sich nicht sperren").arg(file),
                              lock.Error() != 0 ? lock.Error() : failure.Error);
        return false;
    }
    const QString why = lock.Result() == SaveLock::State::HeldElsewhere
        ? QStringLiteral("eine andere Kopie des Spiels hält %1 seit langem gesperrt").arg(file)
        : QStringLiteral("%1 lässt sich nicht sperren").arg(file);
    ReportSettingsProblem(QStringLiteral("Einstellungen noch nicht gespeichert: %1; die Änderungen liegen in %2 "
                                         "bereit und kommen mit dem nächsten Speichern in die Datei")
                              .arg(why, Quoted(place_->Folder.Path() + u'/' + QFile::decodeName(name))),
                          lock.Error());
    return false;
}

Settings ScoreBook::Merged(const WholeFile& now, const std::vector<WaitingFile>& waiting, bool& merged) const
{
    merged = now.Result != *loaded_ || now.Bytes != savedBytes_ || !waiting.empty() || !shownWaiting_.empty();
    Settings list;
    if (!merged) {
        list = list_;
        changes_.KeepAdoptedSettings(list);
        return list;
    }
    // A file removed during the run gets the whole list the run showed, not only its changes.
    const bool vanished = now.Result == LoadResult::Missing;
    if (vanished)
        list = list_;
    else
        ParseSettings(list, now.Bytes);
    for (const WaitingFile& other : waiting) {
        if (!vanished || !shownWaiting_.contains(WaitingId(other)))
            ApplyWaiting(list, other, place_->Folder.Path());
    }
    if (!vanished)
        changes_.ApplyTo(list);
    return list;
}

bool ScoreBook::SaveRound(const SaveLock& lock, const std::vector<WaitingFile>& waiting)
{
    const WholeFile now = ReadWholeFile(place_->Folder.Fd(), place_->Name);
    if (now.Result == LoadResult::Unreadable) {
        ReportNotSaved(place_->Path, now.Problem, now.Error);
        return false;
    }
    if (now.Result == LoadResult::Loaded && !WritableByPlayer(*place_, now.Info)) {
        ReportNotSaved(place_->Path, QStringLiteral("ist schreibgeschützt und bleibt, wie es ist"));
        return false;
    }
    bool merged = false;
    const Settings list = Merged(now, waiting, merged);
    QByteArray bytes = SettingsBytes(list);

    NewFile::Failure failure;
    std::optional<NewFile> table =
        NewFile::Write(place_->Folder, bytes, SettingsFileRights(place_->Folder, now.Result == LoadResult::Loaded ? &now.Info : nullptr),
                       names_->TemporaryPrefix, failure);
    // Nothing is renamed before the journal says which waiting files the new table holds.
    if (table && !waiting.empty() && !NoteTaken(place_->Folder, *names_, *table, bytes, waiting, failure))
        table.reset();
    if (table && !lock.StillHeld()) {
        failure = {QStringLiteral("verlor beim Speichern seine Sperre"), 0};
        table.reset();
    }
    bool renamed = false;
    if (table) {
        // The rename and what it makes of this run's changes are one step to a forced end.
        const QuitSignalsHeld held;
        renamed = table->Rename(names_->File, failure);
        if (renamed)
            Adopt(list, std::move(bytes), merged);
    }
    if (!renamed) {
        ReportNotSaved(place_->Path, failure.Why, failure.Error);
        return false;
    }
    if (!SyncFolder(place_->Folder.Fd())) {
        ReportNotSaved(place_->Path, QStringLiteral("ließ sich nicht auf die Platte schreiben"), errno);
        return false;
    }
    if (!waiting.empty())
        FinishTaken(place_->Folder, *names_, waiting);
    return true;
}

void ScoreBook::Adopt(const Settings& written, QByteArray bytes, bool merged)
{
    // What is on the disk now is this run's: a later save (a checkpoint is followed by the
    // close) compares with it and replays only what came after, never an entry twice.
    list_.SetLines(written.Lines());
    loaded_ = LoadResult::Loaded;
    savedBytes_ = std::move(bytes);
    shownWaiting_.clear();
    changes_.Saved(list_);
    if (merged)
        FindLastEntry();
    armed_ = false;
    DisarmForcedEnd();
}

void ScoreBook::FindLastEntry()
{
    // The last entry keeps its row where it went; entries alike in all four texts cannot be
    // told apart, and the higher one is taken.
    newRank_ = -1;
    if (!lastEntry_)
        return;
    const Table table = ReadTable(list_);
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (table[i] == *lastEntry_) {
            newRank_ = static_cast<int32_t>(i) + 1;
            return;
        }
    }
    lastEntry_.reset(); // pushed out of the table by better results
}

} // namespace zanto
