#pragma once

// What the tests of the save share: paths as the system takes them, a folder's names, the
// users they act as and the settings a plain run ends with.
#include "Settings.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <sys/types.h>

namespace zanto::test {

// An ordinary user the tests become, and one whose files they plant.
inline constexpr uid_t Nobody = 65534;
inline constexpr uid_t Player = 4321;
// The settings a run with the defaults ends with.
inline constexpr GameSettings Plain{3, 5, 10, 1000};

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
