#include "SettingsLocation.h"

#include "SaveMessages.h"
#include "SettingsFile.h"
#include "SettingsFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace zanto {

bool FolderIsWritable(const QString& folder)
{
    if (!QFileInfo(folder).isDir())
        return false;
    // The X's become a name not yet in use, and the probe's destructor removes the file again.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".zanto3d-probe-XXXXXX")));
    return probe.open();
}

bool FolderIsPrivate(const QString& folder)
{
    struct stat info = {};
    if (::stat(QFile::encodeName(folder).constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return false;
    // Sticky or not: in a folder all may write, others can plant the names the file keeps beside it.
    info.st_mode &= ~static_cast<mode_t>(S_ISVTX);
    return info.st_uid == ::geteuid() && !OthersMayWrite(info);
}

namespace {

// No file yet, or a regular one; a link, a FIFO, a device or a folder sends the file elsewhere.
bool AbsentOrRegular(const QString& fileName)
{
    struct stat info = {};
    // lstat looks at the link itself: stat would follow it, and a link to nothing would pass as
    // ENOENT.
    if (::lstat(QFile::encodeName(fileName).constData(), &info) != 0)
        return errno == ENOENT;
    return S_ISREG(info.st_mode);
}

// Symbolic links count: /bin and /usr/bin are one folder on a merged /usr.
bool SameFolder(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    const QString canonicalA = QFileInfo(a).canonicalFilePath();
    const QString canonicalB = QFileInfo(b).canonicalFilePath();
    // A canonical path is empty for a folder that does not exist; then the cleaned absolute paths
    // are compared as text.
    if (!canonicalA.isEmpty() && !canonicalB.isEmpty())
        return canonicalA == canonicalB;
    return QDir::cleanPath(QFileInfo(a).absoluteFilePath()) == QDir::cleanPath(QFileInfo(b).absoluteFilePath());
}

} // namespace

bool MakeUserFolder(const QString& folder)
{
    // Made closed to others, and through descriptors only: root making a user's folder can
    // never be led to change anything else. A folder of the user's own that others may write
    // is closed, since the settings file and the saves' own files live here.
    FolderProblem problem;
    if (OpenSettingsFolder(folder, {true, true}, problem))
        return true;
    ReportSettingsProblem(QStringLiteral("Der Ordner %1 für die Einstellungen %2").arg(Quoted(problem.Path), problem.Why),
                          problem.Error);
    return false;
}

QString InstalledProgramFolder()
{
    return QStringLiteral(ZANTO_INSTALL_FULL_BINDIR);
}

QString ChooseSettingsFile(const QString& executablePath, const QString& userConfigFolder,
                           const QString& installedProgramFolder)
{
    const QString beside = SettingsFileName(executablePath);
    const QString folder = QFileInfo(beside).absolutePath();
    if (SameFolder(folder, installedProgramFolder)) {
        MakeUserFolder(userConfigFolder);
        return QDir(userConfigFolder).filePath(QFileInfo(beside).fileName());
    }
    const bool writable = FolderIsWritable(folder);
    const bool isPrivate = FolderIsPrivate(folder);
    if (writable && isPrivate && AbsentOrRegular(beside))
        return beside;
    MakeUserFolder(userConfigFolder);
    const QString perUser = QDir(userConfigFolder).filePath(QFileInfo(beside).fileName());
    // A table beside the program that this run will not show is never passed over in silence.
    if (QFileInfo::exists(beside))
        ReportSettingsProblem(QStringLiteral("Die Einstellungen kommen aus %1, nicht aus %2: %3")
                                  .arg(Quoted(perUser), Quoted(beside),
                                       !writable  ? QStringLiteral("dort lässt sich keine Datei anlegen")
                                       : !isPrivate ? QStringLiteral("der Ordner ist für andere beschreibbar")
                                                    : QStringLiteral("sie ist keine gewöhnliche Datei")));
    return perUser;
}

QString UserConfigFolder(const QString& xdgConfigHome, const QString& home)
{
    // An empty value is not absolute, so unset and empty both lead to .config/zanto3d under home.
    const QString base = QDir::isAbsolutePath(xdgConfigHome) ? xdgConfigHome
                                                             : QDir(home).filePath(QStringLiteral(".config"));
    return QDir::cleanPath(QDir(base).filePath(QStringLiteral("zanto3d")));
}

QString UserConfigFolder()
{
    return UserConfigFolder(qEnvironmentVariable("XDG_CONFIG_HOME"), QDir::homePath());
}

} // namespace zanto
