#include "SettingsFile.h"

#include <limits.h>

namespace zanto {

namespace {

// FNV-1a of the name's bytes: short, stable, and the same in every copy.
QByteArray NameHash(const QByteArray& name)
{
    quint64 hash = 14695981039346656037ull;
    for (const char c : name)
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return QByteArray::number(hash, 16).rightJustified(16, '0');
}

// The longest suffix any name beside the file carries: ".rec-", 16 digits of time, "-", 16
// random ones.
constexpr int LongestSuffix = 38;

} // namespace

QString SettingsFileName(const QString& executablePath)
{
    const qsizetype nameStart = executablePath.lastIndexOf(u'/') + 1;
    const qsizetype dot = executablePath.lastIndexOf(u'.');
    QString name = dot >= nameStart ? executablePath.left(dot) + QStringLiteral(".ini")
                                    : executablePath + QStringLiteral(".ini");
    if (name == executablePath)
        name += QStringLiteral(".ini");
    return name;
}

SaveNames::SaveNames(const QByteArray& fileName) : File(fileName)
{
    const QByteArray base = fileName.size() + 1 + LongestSuffix <= NAME_MAX ? fileName : "zanto3d-" + NameHash(fileName);
    // The lock keeps the name earlier versions gave it, so that they and this one exclude
    // each other.
    Lock = fileName.size() + 5 <= NAME_MAX ? fileName + ".lock" : "." + base + ".lock";
    RecordPrefix = "." + base + ".rec-";
    NewPrefix = "." + base + ".new-";
    Journal = "." + base + ".journal";
}

} // namespace zanto
