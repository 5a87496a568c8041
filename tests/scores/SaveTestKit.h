#pragma once

// What the tests of the save share: paths as the system takes them and a folder's names.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

namespace zanto::test {

inline QByteArray Native(const QString& path)
{
    return QFile::encodeName(path);
}

// Every name in the folder, hidden ones included: what a save leaves beside its file.
inline QStringList Entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace zanto::test
