#pragma once

// The high-score table as the tests compare it: one "name:score" row a whole entry.
#include "HighScores.h"
#include "ScoreBook.h"
#include "Settings.h"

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

// The same for the file as it stands on the disk.
inline QStringList TableRows(const QString& fileName)
{
    Settings list;
    LoadSettingsFile(list, fileName);
    return TableRows(list);
}

} // namespace zanto::test
