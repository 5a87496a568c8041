#include "Fold.h"

#include "SettingsFile.h"
#include "SettingsFolder.h"
#include "SettingsText.h"

#include <QCryptographicHash>
#include <QSet>

#include <cerrno>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace zanto {

namespace {

// What the journal says: the table's hash before and after its fold, the records held by
// both tables and those taken in by the second.
struct Journal {
    QByteArray Before;
    QByteArray After;
    std::vector<QByteArray> Held;
    std::vector<QByteArray> Taken;
};

QByteArray TableHash(const FileRead& table)
{
    if (table.Result != LoadResult::Loaded)
        return "none";
    return QCryptographicHash::hash(table.Bytes, QCryptographicHash::Sha256).toHex();
}

QByteArray TableHash(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

QByteArray JournalBytes(const Journal& journal)
{
    QByteArray bytes = "Before=" + journal.Before + "\r\nAfter=" + journal.After + "\r\n";
    for (const QByteArray& name : journal.Held)
        bytes += "Held=" + name + "\r\n";
    for (const QByteArray& name : journal.Taken)
        bytes += "Taken=" + name + "\r\n";
    return bytes;
}

Journal ParseJournal(const QByteArray& bytes, const SaveNames& names)
{
    Journal journal;
    for (QByteArray line : bytes.split('\n')) {
        line = line.trimmed();
        const qsizetype equals = line.indexOf('=');
        const QByteArray key = line.left(equals);
        const QByteArray value = line.mid(equals + 1);
        const bool record = value.startsWith(names.RecordPrefix) && !value.contains('/');
        if (key == "Before")
            journal.Before = value;
        else if (key == "After")
            journal.After = value;
        else if (key == "Held" && record)
            journal.Held.push_back(value);
        else if (key == "Taken" && record)
            journal.Taken.push_back(value);
    }
    return journal;
}

// Replaces the journal, or with nothing to name removes it.
bool WriteJournal(const SettingsFolder& folder, const SaveNames& names, const Journal& journal, NewFile::Failure& failure)
{
    if (journal.Held.empty() && journal.Taken.empty()) {
        if (::unlinkat(folder.Fd(), names.Journal.constData(), 0) != 0 && errno != ENOENT) {
            failure = {QStringLiteral("ließ sich nicht aufräumen"), errno};
            return false;
        }
        return SyncFolder(folder.Fd());
    }
    std::optional<NewFile> file = NewFile::Write(folder, names, JournalBytes(journal), PrivateFileRights(folder), failure);
    if (!file || !file->Rename(names.Journal, failure))
        return false;
    if (!SyncFolder(folder.Fd())) {
        failure = {QStringLiteral("ließ sich nicht auf die Platte schreiben"), errno};
        return false;
    }
    return true;
}

// The player's own word: a file without write permission is not replaced.
bool WritableByPlayer(const SettingsFolder& folder, const SaveNames& names, const struct stat& info)
{
    if (::geteuid() == 0)
        return (info.st_mode & S_IWUSR) != 0;
    return ::faccessat(folder.Fd(), names.File.constData(), W_OK, AT_EACCESS) == 0;
}

QString NotRegular(const SettingsFolder& folder, const QByteArray& name)
{
    struct stat info = {};
    if (::fstatat(folder.Fd(), name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return {};
    if (!S_ISREG(info.st_mode))
        return QStringLiteral("ist keine gewöhnliche Datei");
    if (!folder.Trusts(info.st_uid))
        return QStringLiteral("gehört einem anderen Benutzer");
    return {};
}

} // namespace

namespace {

Gathered GatherOnce(const SettingsFolder& folder, const SaveNames& names, bool& vanished)
{
    Gathered gathered;
    gathered.Table = ReadFolderFile(folder.Fd(), names.File, MaxSettingsFileSize);
    if (gathered.Table.Result == LoadResult::Loaded)
        ParseSettings(gathered.List, gathered.Table.Bytes);

    QSet<QByteArray> held;
    const FileRead journalFile = ReadFolderFile(folder.Fd(), names.Journal, MaxSettingsFileSize);
    if (journalFile.Result == LoadResult::Unreadable) {
        gathered.Problem = journalFile.Problem;
        gathered.Error = journalFile.Error;
    } else if (journalFile.Result == LoadResult::Loaded && !folder.Trusts(journalFile.Info.st_uid)) {
        // Whoever could plant it could make results vanish as held: none is taken for held.
        gathered.Problem = QStringLiteral("gehört einem anderen Benutzer");
    } else if (journalFile.Result == LoadResult::Loaded) {
        const Journal journal = ParseJournal(journalFile.Bytes, names);
        const QByteArray hash = TableHash(gathered.Table);
        if (hash == journal.After || hash == journal.Before) {
            for (const QByteArray& name : journal.Held)
                held.insert(name);
        }
        if (hash == journal.After) {
            for (const QByteArray& name : journal.Taken)
                held.insert(name);
        }
    }
    for (Record& record : ListRecords(folder, names, vanished)) {
        if (held.contains(record.Name)) {
            gathered.Held.push_back(std::move(record.Name));
        } else if (record.What) {
            ApplyChange(gathered.List, *record.What);
            gathered.Applied.push_back(std::move(record.Name));
        } else {
            gathered.Unusable.push_back(std::move(record.Name));
        }
    }
    return gathered;
}

} // namespace

Gathered Gather(const SettingsFolder& folder, const SaveNames& names)
{
    // A record that went between the listing and its reading was folded by another copy after
    // this read the file: read again, so that a start shows it from the new file.
    bool vanished = false;
    Gathered gathered = GatherOnce(folder, names, vanished);
    for (int again = 0; vanished && again < 3; ++again)
        gathered = GatherOnce(folder, names, vanished);
    return gathered;
}

QString Obstacles(const SettingsFolder& folder, const SaveNames& names)
{
    QStringList found;
    for (const QByteArray* name : {&names.Lock, &names.Journal}) {
        const QString why = NotRegular(folder, *name);
        if (!why.isEmpty())
            found.append(QStringLiteral("„%1/%2“ %3").arg(folder.Path(), QString::fromLocal8Bit(*name), why));
    }
    if (found.isEmpty())
        return {};
    return found.join(QStringLiteral(", ")) + QStringLiteral(": Ergebnisse bleiben einzeln neben der Datei, bis es "
                                                            "entfernt ist");
}

FoldLock::FoldLock(const SettingsFolder& folder, const SaveNames& names, std::chrono::milliseconds wait)
{
    if (const QString why = NotRegular(folder, names.Lock); !why.isEmpty()) {
        problem_ = why;
        return;
    }
    const int flags = O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    fd_ = ::openat(folder.Fd(), names.Lock.constData(), flags, 0600);
    struct stat own = {};
    // Made under such a umask by an earlier version: the user's own file, opened to the user.
    if (fd_ < 0 && errno == EACCES && ::fstatat(folder.Fd(), names.Lock.constData(), &own, AT_SYMLINK_NOFOLLOW) == 0
        && S_ISREG(own.st_mode) && own.st_uid == ::geteuid() && ::fchmodat(folder.Fd(), names.Lock.constData(), 0600, 0) == 0)
        fd_ = ::openat(folder.Fd(), names.Lock.constData(), flags, 0600);
    struct stat info = {};
    if (fd_ < 0 || ::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
        error_ = errno;
        problem_ = QStringLiteral("lässt sich nicht öffnen");
        return;
    }
    // Its mode from the umask would lock a umask 0277 user out of the next fold.
    if ((info.st_mode & 0600) != 0600)
        ::fchmod(fd_, 0600);
    folder.GiveToOwner(fd_);
    const auto until = std::chrono::steady_clock::now() + wait;
    while ((result_ = TryWriteLock(fd_)) == LockResult::Busy && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (result_ == LockResult::Busy)
        problem_ = QStringLiteral("wird von einer anderen Kopie des Spiels gehalten");
}

FoldLock::~FoldLock()
{
    if (fd_ >= 0)
        ::close(fd_); // the record lock goes with the descriptor
}

bool Fold(const SettingsFolder& folder, const SaveNames& names, const std::function<void(Settings&)>& finish,
          Settings& written, NewFile::Failure& failure)
{
    Gathered gathered = Gather(folder, names);
    if (!gathered.Problem.isEmpty()) {
        failure = {QStringLiteral("(das Verzeichnis der übernommenen Ergebnisse %1)").arg(gathered.Problem), gathered.Error};
        return false;
    }
    const FileRead& table = gathered.Table;
    if (table.Result == LoadResult::Unreadable) {
        failure = {table.Problem, table.Error};
        return false;
    }
    if (table.Result == LoadResult::Loaded && !WritableByPlayer(folder, names, table.Info)) {
        failure = {QStringLiteral("ist schreibgeschützt und bleibt, wie es ist"), 0};
        return false;
    }
    RemoveAbandoned(folder, names);
    finish(gathered.List);
    const QByteArray bytes = SettingsBytes(gathered.List);

    NewFile::Failure step;
    std::optional<NewFile> file = NewFile::Write(
        folder, names, bytes, SettingsFileRights(folder, table.Result == LoadResult::Loaded ? &table.Info : nullptr), step);
    // Nothing is renamed before the journal says which records the new table holds.
    const Journal journal{TableHash(table), TableHash(bytes), gathered.Held, gathered.Applied};
    const bool named = !journal.Held.empty() || !journal.Taken.empty();
    if (!file || (named && !WriteJournal(folder, names, journal, step)) || !file->Rename(names.File, step)) {
        failure = {step.Why, step.Error};
        return false;
    }
    // Renamed, so folded: a folder that would not sync is said, nothing is done twice.
    if (!SyncFolder(folder.Fd()))
        failure = {QStringLiteral("ließ sich vielleicht nicht auf die Platte schreiben"), errno};
    written = std::move(gathered.List);
    if (!named) {
        // A journal naming only records long gone.
        ::unlinkat(folder.Fd(), names.Journal.constData(), 0);
        return true;
    }
    // The table holds them: they go, and a record that will not is named as held.
    Journal left{journal.After, journal.After, {}, {}};
    for (const std::vector<QByteArray>* names_ : {&journal.Held, &journal.Taken}) {
        for (const QByteArray& name : *names_) {
            if (::unlinkat(folder.Fd(), name.constData(), 0) != 0 && errno != ENOENT)
                left.Held.push_back(name);
        }
    }
    if ((!SyncFolder(folder.Fd()) || !WriteJournal(folder, names, left, step)) && failure.Why.isEmpty()) {
        // The journal still names them all: nothing is lost or taken twice.
        failure = {QStringLiteral("ist gespeichert, aber übernommene Ergebnisse lassen sich nicht aufräumen"), step.Error};
    }
    return true;
}

} // namespace zanto
