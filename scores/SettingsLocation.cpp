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

QString ChooseSettingsFile(const QString& executablePath, const QString& userConfigFolder)
{
    const QString beside = SettingsFileName(executablePath);
    if (FolderIsWritable(QFileInfo(beside).absolutePath()))
        return beside;
    QDir().mkpath(userConfigFolder);
    return QDir(userConfigFolder).filePath(QFileInfo(beside).fileName());
}

} // namespace zanto
