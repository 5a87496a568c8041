#include "SettingsLocation.h"

#include "SettingsFile.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

namespace zanto {

bool FolderIsWritable(const QString& folder)
{
    if (!QFileInfo(folder).isDir())
        return false;
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".zanto3d-probe-XXXXXX")));
    return probe.open();
}

namespace {

// Symbolic links count: /bin and /usr/bin are one folder on a merged /usr.
bool SameFolder(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    const QString canonicalA = QFileInfo(a).canonicalFilePath();
    const QString canonicalB = QFileInfo(b).canonicalFilePath();
    if (!canonicalA.isEmpty() && !canonicalB.isEmpty())
        return canonicalA == canonicalB;
    return QDir::cleanPath(QFileInfo(a).absoluteFilePath()) == QDir::cleanPath(QFileInfo(b).absoluteFilePath());
}

} // namespace

QString InstalledProgramFolder()
{
    return QStringLiteral(ZANTO_INSTALL_FULL_BINDIR);
}

QString ChooseSettingsFile(const QString& executablePath, const QString& userConfigFolder,
                           const QString& installedProgramFolder)
{
    const QString beside = SettingsFileName(executablePath);
    const QString programFolder = QFileInfo(beside).absolutePath();
    if (!SameFolder(programFolder, installedProgramFolder) && FolderIsWritable(programFolder))
        return beside;
    QDir().mkpath(userConfigFolder);
    return QDir(userConfigFolder).filePath(QFileInfo(beside).fileName());
}

} // namespace zanto
