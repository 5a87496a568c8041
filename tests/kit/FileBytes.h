#pragma once

// A file's bytes read and written whole, for the tests that look at the settings file on disk.
#include <QByteArray>
#include <QFile>
#include <QString>

namespace zanto::test {

inline QByteArray ReadBytes(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return "<cannot read>";
    return file.readAll();
}

inline bool WriteBytes(const QString& fileName, const QByteArray& bytes)
{
    QFile file(fileName);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace zanto::test
