#pragma once

// The high-score table as the tests compare it: one "name:score" row a whole entry.
#include "HighScores.h"
#include "SettingsStore.h"
#include "Settings.h"
#include "SettingsText.h"

#include <QFile>

#include <QString>
#include <QStringList>

namespace zanto::test {

// Best first, the empty ranks left out.
inline QStringList TableRows(const Settings& list)
{
    QStringList rows;
    for (int32_t rank = 1; rank <= HighScoreRanks; ++rank) {
        const QString name = list.ReadString(NameKey(rank));
        if (!name.isEmpty())
            rows.append(name + u':' + list.ReadString(ScoreKey(rank)));
    }
    return rows;
}

// What a start shows: the file with the records beside it.
inline QStringList TableRows(const QString& fileName)
{
    SettingsStore store(fileName);
    store.Load();
    return TableRows(store.List());
}

// The file alone, as the last fold left it.
inline QStringList FileRows(const QString& fileName)
{
    QFile file(fileName);
    Settings list;
    if (file.open(QIODevice::ReadOnly))
        ParseSettings(list, file.readAll());
    return TableRows(list);
}

} // namespace zanto::test
