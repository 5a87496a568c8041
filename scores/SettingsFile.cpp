#include "SettingsFile.h"

#include "RunChanges.h"
#include "Settings.h"
#include "Windows1252.h"

#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zanto {

namespace {

// Every byte survives a load and a save. (Qt's own converter for this name depends on ICU and
// writes unmappable characters as SUB.)
constexpr auto FileBytes = windows1252::UndefinedBytes::AsControls;

QByteArray Native(const QString& path)
{
    return QFile::encodeName(path);
}

void ReportSaveFailure(const QString& fileName, const char* what, int error)
{
    std::fprintf(stderr, "3d-Zanto: Einstellungen nicht gespeichert: %s: %s%s%s\n",
                 Native(fileName).constData(), what, error != 0 ? ": " : "",
                 error != 0 ? std::strerror(error) : "");
}

// Closes the descriptor and removes the unfinished temporary file on every way out but one.
class TemporaryFile {
public:
    explicit TemporaryFile(const QString& target)
        : name_(Native(QFileInfo(target).absolutePath() + QStringLiteral("/.")
                       + QFileInfo(target).fileName() + QStringLiteral(".XXXXXX")))
    {
        fd_ = ::mkostemp(name_.data(), O_CLOEXEC);
        created_ = fd_ >= 0;
    }
    ~TemporaryFile()
    {
        if (fd_ >= 0)
            ::close(fd_);
        if (created_ && !renamed_)
            ::unlink(name_.constData());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    bool Created() const { return created_; }
    int Fd() const { return fd_; }
    const char* Name() const { return name_.constData(); }
    // The close is checked as well: some file systems report a failed write only here.
    bool Close()
    {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }
    void Renamed() { renamed_ = true; }

private:
    QByteArray name_;
    int fd_ = -1;
    bool created_ = false;
    bool renamed_ = false;
};

bool WriteAll(int fd, const QByteArray& bytes, WriteCall write)
{
    const char* data = bytes.constData();
    auto left = static_cast<size_t>(bytes.size());
    while (left > 0) {
        const ssize_t written = write(fd, data, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            if (written == 0)
                errno = ENOSPC;
            return false;
        }
        data += written;
        left -= static_cast<size_t>(written);
    }
    return true;
}

// Also a path whose folder is a file: nothing lies there.
bool NoSuchFile(int error)
{
    return error == ENOENT || error == ENOTDIR;
}

mode_t CurrentUmask()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}


} // namespace

QString SettingsFileName(const QString& executablePath)
{
    const qsizetype nameStart = executablePath.lastIndexOf(u'/') + 1;
    const qsizetype dot = executablePath.lastIndexOf(u'.');
    if (dot >= nameStart)
        return executablePath.left(dot) + QStringLiteral(".ini");
    return executablePath + QStringLiteral(".ini");
}

QString DecodeWindows1252(const QByteArray& bytes)
{
    // Straight into the text: one unit a byte.
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    for (const char c : bytes)
        *out++ = windows1252::DecodeByte(static_cast<unsigned char>(c), FileBytes);
    return text;
}

namespace {

// The text's bytes after those already in the array, at most one a unit; with breaksAsBlanks,
// CR, LF and NUL become blanks as OneLine makes them.
void AppendWindows1252(QByteArray& bytes, QStringView text, bool breaksAsBlanks)
{
    const qsizetype start = bytes.size();
    bytes.resize(start + text.size());
    char* const first = bytes.data();
    char* out = first + start;
    const char16_t* in = text.utf16();
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t u = in[i];
        if (u < 0x80) {
            *out++ = breaksAsBlanks && (u == u'\r' || u == u'\n' || u == u'\0') ? ' ' : static_cast<char>(u);
        } else if (QChar::isSurrogate(u)) {
            // One character beyond the 16-bit range is one '?', not two.
            if (QChar::isHighSurrogate(u) && i + 1 < size && QChar::isLowSurrogate(in[i + 1]))
                ++i;
            *out++ = '?';
        } else {
            *out++ = static_cast<char>(windows1252::EncodeChar(u, FileBytes).value_or('?'));
        }
    }
    bytes.truncate(out - first);
}

} // namespace

QByteArray EncodeWindows1252(const QString& text)
{
    QByteArray bytes;
    AppendWindows1252(bytes, text, false);
    return bytes;
}

QStringList SplitSettingsLines(const QString& text)
{
    QStringView rest(text);
    const qsizetype nul = rest.indexOf(u'\0');
    if (nul >= 0)
        rest = rest.left(nul);

    // The breaks are found by the library's searches, a whole run of text at a time.
    QStringList lines;
    qsizetype start = 0;
    qsizetype nextCr = rest.indexOf(u'\r');
    qsizetype nextLf = rest.indexOf(u'\n');
    while (nextCr >= 0 || nextLf >= 0) {
        const qsizetype lineBreak = nextCr < 0 ? nextLf : nextLf < 0 ? nextCr : std::min(nextCr, nextLf);
        lines.append(rest.mid(start, lineBreak - start).toString());
        start = lineBreak + 1;
        if (rest[lineBreak] == u'\r' && start < rest.size() && rest[start] == u'\n')
            ++start;
        if (nextCr >= 0 && nextCr < start)
            nextCr = rest.indexOf(u'\r', start);
        if (nextLf >= 0 && nextLf < start)
            nextLf = rest.indexOf(u'\n', start);
    }
    if (start < rest.size())
        lines.append(rest.mid(start).toString());
    return lines;
}

void ParseSettings(Settings& settings, const QByteArray& bytes)
{
    settings.SetLines(SplitSettingsLines(DecodeWindows1252(bytes)));
}

QByteArray SettingsBytes(const Settings& settings)
{
    // The whole file in one array, made once: at most a byte a unit, and the breaks.
    qsizetype most = 0;
    for (const QString& line : settings.Lines())
        most += line.size() + 2;
    QByteArray bytes;
    bytes.reserve(most);
    for (const QString& line : settings.Lines()) {
        // Lines set wholesale might hold a break; WriteString never makes one.
        AppendWindows1252(bytes, line, true);
        bytes.append("\r\n", 2);
    }
    return bytes;
}

QString ResolveSettingsPath(const QString& fileName)
{
    struct stat link = {};
    if (::lstat(Native(fileName).constData(), &link) != 0 || !S_ISLNK(link.st_mode))
        return fileName;
    // Someone else's link (planted in a folder others can write, or unpacked from an archive
    // that was not the user's own making) could point anywhere the user may write.
    if (link.st_uid != ::geteuid())
        return {};
    char* resolved = ::realpath(Native(fileName).constData(), nullptr);
    if (resolved == nullptr)
        return {}; // dangling: following it would create a file elsewhere
    const QString target = QFile::decodeName(resolved);
    std::free(resolved);
    struct stat file = {};
    if (::stat(Native(target).constData(), &file) != 0 || !S_ISREG(file.st_mode)
        || file.st_uid != ::geteuid())
        return {};
    return target;
}

SettingsFileBytes ReadSettingsFile(const QString& fileName)
{
    const QString path = ResolveSettingsPath(fileName);
    if (path.isEmpty())
        return {LoadResult::Unreadable, {}};
    struct stat before = {};
    if (::lstat(Native(path).constData(), &before) != 0)
        return {NoSuchFile(errno) ? LoadResult::Missing : LoadResult::Unreadable, {}};
    if (!S_ISREG(before.st_mode) || before.st_size > MaxSettingsFileSize)
        return {LoadResult::Unreadable, {}};

    // Should the name have been swapped for a FIFO or a link since, the open neither blocks
    // nor follows it, and the file opened is checked to be the one looked at.
    const int fd = ::open(Native(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return {NoSuchFile(errno) ? LoadResult::Missing : LoadResult::Unreadable, {}};
    SettingsFileBytes result{LoadResult::Unreadable, {}};
    struct stat opened = {};
    if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_dev == before.st_dev
        && opened.st_ino == before.st_ino) {
        QByteArray bytes;
        bytes.reserve(static_cast<qsizetype>(opened.st_size));
        std::array<char, 65536> chunk{};
        bool failed = false;
        for (;;) {
            const ssize_t got = ::read(fd, chunk.data(), chunk.size());
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0) {
                failed = true;
                break;
            }
            if (got == 0)
                break;
            bytes.append(chunk.data(), got);
            // A file that grows while it is read is held to the same limit.
            if (bytes.size() > MaxSettingsFileSize) {
                failed = true;
                break;
            }
        }
        if (!failed)
            result = {LoadResult::Loaded, std::move(bytes)};
    }
    ::close(fd);
    return result;
}

LoadResult LoadSettingsFile(Settings& settings, const QString& fileName)
{
    settings.SetLines({});
    const SettingsFileBytes file = ReadSettingsFile(fileName);
    if (file.Result == LoadResult::Loaded)
        ParseSettings(settings, file.Bytes);
    return file.Result;
}

bool WriteSettingsFile(const QByteArray& bytes, const QString& fileName, WriteCall write)
{
    if (write == nullptr)
        write = ::write;
    const QString path = ResolveSettingsPath(fileName);
    if (path.isEmpty()) {
        ReportSaveFailure(fileName, "Verweis wird nicht verfolgt", 0);
        return false;
    }

    struct stat old = {};
    const bool exists = ::lstat(Native(path).constData(), &old) == 0;
    if (!exists && !NoSuchFile(errno)) {
        ReportSaveFailure(path, "nicht erreichbar", errno);
        return false;
    }
    if (exists && !S_ISREG(old.st_mode)) {
        ReportSaveFailure(path, "keine gewöhnliche Datei", 0);
        return false;
    }

    // The new content goes to a temporary file beside the old one and replaces it only once
    // it is complete and on the disk; without write access to the folder the save gives up
    // rather than truncating the old file in place.
    TemporaryFile temporary(path);
    if (!temporary.Created()) {
        ReportSaveFailure(path, "keine neue Datei anlegbar", errno);
        return false;
    }
    // The replacement belongs to whom the old file belonged, with its mode; a run as root
    // must not leave the user a file that only root may change. A new file gets the usual
    // mode for the user's umask.
    const uid_t owner = exists ? old.st_uid : ::geteuid();
    const gid_t group = exists ? old.st_gid : ::getegid();
    const mode_t mode = exists ? (old.st_mode & 07777) : (0666 & ~CurrentUmask());
    struct stat made = {};
    if (::fstat(temporary.Fd(), &made) != 0) {
        ReportSaveFailure(path, "neue Datei nicht prüfbar", errno);
        return false;
    }
    if ((made.st_uid != owner || made.st_gid != group) && ::fchown(temporary.Fd(), owner, group) != 0) {
        ReportSaveFailure(path, "Besitzer der Datei nicht zu erhalten", errno);
        return false;
    }
    if (::fchmod(temporary.Fd(), mode) != 0) {
        ReportSaveFailure(path, "Zugriffsrechte der Datei nicht zu erhalten", errno);
        return false;
    }
    if (!WriteAll(temporary.Fd(), bytes, write)) {
        ReportSaveFailure(path, "Schreiben fehlgeschlagen", errno);
        return false;
    }
    if (::fsync(temporary.Fd()) != 0) {
        ReportSaveFailure(path, "Schreiben auf die Platte fehlgeschlagen", errno);
        return false;
    }
    if (!temporary.Close()) {
        ReportSaveFailure(path, "Schließen fehlgeschlagen", errno);
        return false;
    }
    if (::rename(temporary.Name(), Native(path).constData()) != 0) {
        ReportSaveFailure(path, "Ersetzen fehlgeschlagen", errno);
        return false;
    }
    temporary.Renamed();
    return true;
}

bool SaveSettingsFile(const Settings& settings, const QString& fileName, WriteCall write)
{
    return WriteSettingsFile(SettingsBytes(settings), fileName, write);
}

bool ShouldSaveSettings(LoadResult result)
{
    return result != LoadResult::Unreadable;
}

LoadResult SettingsStore::Load(Settings& settings)
{
    settings.SetLines({});
    SettingsFileBytes file = ReadSettingsFile(fileName_);
    if (file.Result == LoadResult::Loaded)
        ParseSettings(settings, file.Bytes);
    loaded_ = file.Result;
    loadedBytes_ = std::move(file.Bytes);
    return *loaded_;
}

namespace {

// Long enough for any save of a settings file on a local disk; a copy that holds the lock
// longer has hung, and its lock is ignored rather than losing this run's results.
constexpr int LockWaitMilliseconds = 5000;

} // namespace

bool SettingsStore::Save(Settings& settings, RunChanges& changes, int32_t& newRank)
{
    if (!loaded_ || !ShouldSaveSettings(*loaded_))
        return false;
    const QString path = ResolveSettingsPath(fileName_);
    if (path.isEmpty())
        return SaveSettingsFile(settings, fileName_, write_); // refused and reported there

    // A lock of a process that is gone is taken over at once.
    QLockFile lock(path + QStringLiteral(".lock"));
    if (!lock.tryLock(LockWaitMilliseconds))
        std::fprintf(stderr, "3d-Zanto: %s: gesperrt, wird trotzdem gespeichert\n", Native(path).constData());

    const SettingsFileBytes now = ReadSettingsFile(fileName_);
    if (now.Result == LoadResult::Unreadable) {
        ReportSaveFailure(fileName_, "Datei inzwischen unlesbar", 0);
        return false;
    }
    const bool merged = now.Result != *loaded_ || now.Bytes != loadedBytes_;
    Settings onDisk;
    if (merged) {
        ParseSettings(onDisk, now.Bytes);
        changes.ApplyTo(onDisk);
    } else {
        changes.KeepAdoptedSettings(settings);
    }
    QByteArray bytes = SettingsBytes(merged ? onDisk : settings);
    if (!WriteSettingsFile(bytes, fileName_, write_))
        return false;
    // What is on the disk now is this run's: a later save (a checkpoint is followed by the
    // close) compares with it and replays only what came after, never an entry twice.
    if (merged)
        settings.SetLines(onDisk.Lines());
    loaded_ = LoadResult::Loaded;
    loadedBytes_ = std::move(bytes);
    changes.Saved(settings, merged, newRank);
    return true;
}

bool SettingsStore::Save(const Settings& settings) const
{
    if (!loaded_ || !ShouldSaveSettings(*loaded_))
        return false;
    return SaveSettingsFile(settings, fileName_, write_);
}

} // namespace zanto
