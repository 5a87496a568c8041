/*
 * Keeps one run's settings and high scores in memory and brings them to the disk in two stages. A
 * change is first written as a record beside the file, and Save later folds the records into the
 * file under a lock. Changes whose record failed wait in unwritten_ and are tried again by Save.
 * Load and then Started set the baseline by which Save tells this run's choices from another
 * copy's, so both belong before the first Save.
 */
#include "SettingsStore.h"

#include "Fold.h"
#include "SaveMessages.h"

#include <QFile>

#include <cerrno>
#include <utility>

namespace zanto {

namespace {

// The order is shared by SettingNames(), start_, loadedText_ and Change::Settings, which are all
// indexed alike; a reordering here alone would store values under the wrong keys.
std::array<int32_t, 4> Values(const GameSettings& settings)
{
    return {settings.P1Align, settings.FieldCount, settings.Deep, settings.Speed};
}

QString InFolder(const SettingsPlace& place, const QByteArray& name)
{
    return place.Folder.Path() + u'/' + QFile::decodeName(name);
}

} // namespace

SettingsStore::SettingsStore(QString fileName) : fileName_(std::move(fileName)) {}

// A place once found is kept until the next Load, and names_ is filled along with it, so both may
// be dereferenced after a true result. A failed search is repeated at the next call, so a folder
// that appears later is still found.
bool SettingsStore::Place(FolderProblem& problem)
{
    if (!place_) {
        place_ = FindSettingsPlace(fileName_, problem);
        if (place_)
            names_.emplace(place_->Name);
    }
    return place_.has_value();
}

LoadResult SettingsStore::Load()
{
    // Emptied first, so that a return without a place leaves no lines of an earlier load.
    list_.SetLines({});
    place_.reset();
    FolderProblem problem;
    if (!Place(problem)) {
        // No folder, so no file: a record or a fold makes the folder's absence its own report.
        loaded_ = problem.Error == ENOENT || problem.Error == ENOTDIR ? LoadResult::Missing : LoadResult::Unreadable;
        if (loaded_ == LoadResult::Unreadable)
            ReportSettingsProblem(QStringLiteral("Einstellungen nicht gelesen und werden nicht gespeichert: %1 %2")
                                      .arg(Quoted(problem.Path == fileName_ ? fileName_ : problem.Path), problem.Why),
                                  problem.Error);
        return loaded_;
    }
    Gathered gathered = Gather(place_->Folder, *names_);
    loaded_ = gathered.Table.Result;
    list_ = std::move(gathered.List);
    if (loaded_ == LoadResult::Unreadable)
        ReportSettingsProblem(QStringLiteral("Einstellungen nicht gelesen, die Datei bleibt, wie sie ist: %1 %2")
                                  .arg(Quoted(place_->Path), gathered.Table.Problem),
                              gathered.Table.Error);
    if (!gathered.Problem.isEmpty())
        ReportSettingsProblem(QStringLiteral("Übernommene Ergebnisse nicht feststellbar: %1 %2")
                                  .arg(Quoted(InFolder(*place_, names_->Journal)), gathered.Problem),
                              gathered.Error);
    for (const QByteArray& name : gathered.Unusable)
        ReportSettingsProblem(QStringLiteral("Unlesbares Ergebnis übergangen: %1").arg(Quoted(InFolder(*place_, name))));
    if (const QString obstacles = Obstacles(place_->Folder, *names_); !obstacles.isEmpty())
        ReportSettingsProblem(obstacles);
    return loaded_;
}

// Remembers each setting twice: the number the game started with shows whether this run changed
// it, and the text in the list shows whether another copy changed it in the file.
void SettingsStore::Started(const GameSettings& settings)
{
    const std::array<int32_t, 4> start = Values(settings);
    for (std::size_t i = 0; i < start.size(); ++i) {
        start_[i] = start[i];
        loadedText_[i] = list_.ReadString(SettingNames()[i]);
    }
}

// An empty name from WriteRecord means that no record exists, and the change goes to unwritten_. A
// name together with a failure text means that the record is there with a doubt about it: that is
// reported but counts as kept, since queueing it too would record the change twice.
bool SettingsStore::Keep(const Change& change)
{
    FolderProblem problem;
    NewFile::Failure failure;
    QByteArray name;
    if (Place(problem))
        name = WriteRecord(place_->Folder, *names_, change, failure);
    else
        failure = {problem.Why, problem.Error};
    if (name.isEmpty()) {
        unwritten_.push_back(change);
        ReportSettingsProblem(QStringLiteral("Ergebnis noch nicht gespeichert, es wird beim Beenden noch einmal "
                                             "versucht: %1 %2")
                                  .arg(Quoted(place_ ? place_->Path : fileName_), failure.Why),
                              failure.Error);
        return false;
    }
    if (!failure.Why.isEmpty())
        ReportSettingsProblem(QStringLiteral("Ergebnis gespeichert, aber vielleicht nicht sicher: %1 %2")
                                  .arg(Quoted(InFolder(*place_, name)), failure.Why),
                              failure.Error);
    return true;
}

bool SettingsStore::Enter(const GameResult& result, NamePrompt& prompt)
{
    Change change;
    change.Score = result.Score;
    // On the disk before the list shows it.
    const auto keep = [this, &change](const TableEntry& entry) {
        // The same stored form goes into the record and into lastEntry_, which FindLastEntry later
        // compares with the table's rows.
        change.Entry = StoredEntry(entry);
        // The result may be ignored: a change that could not be written is in unwritten_ by now,
        // and the entry is made all the same.
        Keep(change);
    };
    if (!EnterHighScore(list_, result, prompt, newRank_, keep))
        return false;
    lastEntry_ = change.Entry;
    return true;
}

void SettingsStore::Clear()
{
    Change change;
    change.What = Change::Kind::Cleared;
    // Collected before ClearHighScores empties the list, because the record has to name the
    // entries that were shown.
    for (const TableEntry& entry : ReadTable(list_)) {
        if (!entry.Empty())
            change.Seen.push_back(StoredEntry(entry));
    }
    Keep(change);
    ClearHighScores(list_, newRank_);
    lastEntry_.reset();
}

// Records only the settings that differ from the baseline: with a start of {1, 3, 2, 5} and an end
// of {1, 4, 2, 5}, the record holds just index 1 with 4. A setting without a baseline counts as
// changed. Once the record is kept the baseline moves to end, so a second Save with the same
// values writes no further record.
void SettingsStore::KeepChosen(const std::array<int32_t, 4>& end)
{
    Change chosen;
    chosen.What = Change::Kind::Chosen;
    bool any = false;
    for (std::size_t i = 0; i < end.size(); ++i) {
        if (!start_[i] || *start_[i] != end[i]) {
            chosen.Settings[i] = end[i];
            any = true;
        }
    }
    if (any && Keep(chosen)) {
        for (std::size_t i = 0; i < end.size(); ++i)
            start_[i] = end[i];
    }
}

SaveResult SettingsStore::Save(const GameSettings& settings, std::chrono::milliseconds lockWait)
{
    const std::array<int32_t, 4> end = Values(settings);
    FolderProblem problem;
    // Without a place not even a record can be written; unwritten_ stays as it is for a later
    // Save.
    if (!Place(problem)) {
        ReportNotSaved(fileName_, problem.Why, problem.Error);
        return SaveResult::Failed;
    }
    // What could not be written when it happened is tried again first.
    std::vector<Change> unwritten = std::exchange(unwritten_, {});
    // The member was emptied beforehand, so it ends up holding just the changes that failed again,
    // in their old order.
    for (const Change& change : unwritten) {
        NewFile::Failure failure;
        if (WriteRecord(place_->Folder, *names_, change, failure).isEmpty())
            unwritten_.push_back(change);
    }
    // The way out wherever no fold is done. The chosen settings are recorded first, because a
    // failure there adds to unwritten_ and must turn the result into Failed.
    auto waiting = [this, &end] {
        KeepChosen(end);
        return unwritten_.empty() ? SaveResult::Waiting : SaveResult::Failed;
    };
    if (loaded_ == LoadResult::Unreadable)
        return waiting(); // the file holds what this run never saw; reported at the load

    // Held until Save returns, so the fold and the taking over of its result happen within the
    // lock's scope.
    const FoldLock lock(place_->Folder, *names_, lockWait);
    if (lock.Result() == LockResult::Unsupported) {
        if (!std::exchange(toldNoLocks_, true))
            ReportSettingsProblem(QStringLiteral("Der Ordner %1 kennt keine Dateisperren: die Ergebnisse bleiben einzeln "
                                                 "neben der Datei und werden bei jedem Start gezeigt")
                                      .arg(Quoted(place_->Folder.Path())));
        return waiting();
    }
    if (lock.Result() == LockResult::Busy) {
        ReportSettingsProblem(QStringLiteral("Einstellungen noch nicht zusammengeführt: %1 %2; die Ergebnisse liegen "
                                             "daneben bereit und kommen mit dem nächsten Beenden in die Datei")
                                  .arg(Quoted(InFolder(*place_, names_->Lock)), lock.Problem()),
                              lock.Error());
        return waiting();
    }
    auto finish = [this, &end](Settings& list) {
        // Changes that still have no record reach the file directly through the list being folded.
        for (const Change& change : unwritten_)
            ApplyChange(list, change);
        // A setting this run left as it found it keeps another copy's choice made since.
        for (std::size_t i = 0; i < end.size(); ++i) {
            const QString& key = SettingNames()[i];
            // With 3 at the start and at the end, a "5" that another copy has put in the place of
            // the loaded "3" stays. Had this run chosen 4, the 4 would be written over it.
            if (!start_[i] || *start_[i] != end[i] || list.ReadString(key) == loadedText_[i])
                list.WriteString(key, QString::number(end[i]));
        }
    };
    // A separate list, so that a failed fold leaves list_ and its baseline untouched.
    Settings written;
    NewFile::Failure failure;
    if (!Fold(place_->Folder, *names_, finish, written, failure)) {
        ReportNotSaved(place_->Path, failure.Why + QStringLiteral("; die Ergebnisse liegen daneben bereit"), failure.Error);
        return waiting();
    }
    if (!failure.Why.isEmpty())
        ReportSettingsProblem(QStringLiteral("Einstellungen gespeichert: %1 %2").arg(Quoted(place_->Path), failure.Why),
                              failure.Error);
    // The fold has put these into the file through finish; left here, they would be applied again
    // by the next Save.
    unwritten_.clear();
    list_ = std::move(written);
    loaded_ = LoadResult::Loaded;
    for (std::size_t i = 0; i < end.size(); ++i) {
        // Example: this run holds 3, and the fold kept another copy's "5". loadedText_ stays "3",
        // so the next Save again sees a difference and keeps the "5"; with "5" noted as loaded, it
        // would write 3 over it.
        start_[i] = end[i];
        // Another copy's choice that this fold kept stays kept at the next close too.
        if (const QString text = list_.ReadString(SettingNames()[i]); text == QString::number(end[i]))
            loadedText_[i] = text;
    }
    // Needs the folded list in list_, since other copies' results may have moved the entry.
    FindLastEntry();
    return SaveResult::Folded;
}

void SettingsStore::FindLastEntry()
{
    // The last entry keeps its row where it went; entries alike in all four texts cannot be
    // told apart, and the higher one is taken.
    newRank_ = -1;
    if (!lastEntry_)
        return;
    const Table table = ReadTable(list_);
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (table[i] == *lastEntry_) {
            // Ranks count from 1, so the entry at index 0 has rank 1; -1 stands for no new entry.
            newRank_ = static_cast<int32_t>(i) + 1;
            return;
        }
    }
    lastEntry_.reset(); // pushed out of the table by better results
}

} // namespace zanto
