/*
 * Decides which path the settings file gets: beside the executable when that folder passes every
 * check, otherwise in the per-user configuration folder, whose missing levels are made on the way.
 * ChooseSettingsFile takes its folders as arguments; UserConfigFolder and InstalledProgramFolder
 * yield such values from the environment and the build. The checks ask the file system afresh on
 * each call, and nothing is remembered between calls.
 */
#include "SettingsLocation.h"

#include "SettingsFile.h"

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
    // Mode 0755 passes; 0775 fails on the group's write bit, even if the group has no other
    // member.
    return info.st_uid == ::geteuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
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
    const QString clean = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    const QStringList parts = clean.split(u'/', Qt::SkipEmptyParts);
    QString path;
    struct stat parent = {};
    ::stat("/", &parent);
    for (const QString& part : parts) {
        path += u'/' + part;
        const QByteArray native = QFile::encodeName(path);
        struct stat info = {};
        if (::stat(native.constData(), &info) == 0) {
            parent = info;
            continue;
        }
        // Closed to others: the settings file and the saves' own files live here.
        if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
            ReportSettingsProblem(QStringLiteral("Der Ordner \u201E%1\u201C für die Einstellungen lässt sich nicht anlegen").arg(path),
                                  errno);
            return false;
        }
        // Root, run with another user's home (sudo -E), makes the folders that user's, or the
        // user could never save again.
        if (::geteuid() == 0 && parent.st_uid != 0) {
            [[maybe_unused]] const int ignored = ::chown(native.constData(), parent.st_uid, parent.st_gid);
        }
        // Read again after the chown, so that the next level takes over the new owner: root making
        // .config and zanto3d in a user's home gives both to that user.
        if (::stat(native.constData(), &info) != 0)
            return false;
        parent = info;
    }
    return true;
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
    // The comparison comes first, so no probe file is made in the installed program folder.
    if (!SameFolder(folder, installedProgramFolder) && FolderIsWritable(folder) && FolderIsPrivate(folder)
        && AbsentOrRegular(beside))
        return beside;
    MakeUserFolder(userConfigFolder);
    return QDir(userConfigFolder).filePath(QFileInfo(beside).fileName());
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
