#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace zanto {

class Settings;

// The executable's path with its extension replaced by ".ini", or ".ini" appended.
QString SettingsFileName(const QString& executablePath);

// The file's bytes are Windows-1252; this is the only place where they meet QString.
QString DecodeWindows1252(const QByteArray& bytes);
QByteArray EncodeWindows1252(const QString& text);

// CR LF, lone CR and lone LF end lines; a NUL ends the text.
QStringList SplitSettingsLines(const QString& text);

enum class LoadResult {
    Loaded,
    Missing,    // no file: the defaults apply and the save may create it
    Unreadable, // a file exists but could not be read: it must not be overwritten
};

LoadResult LoadSettingsFile(Settings& settings, const QString& fileName);

// Atomic: the old file stays whole if anything fails. Returns false on failure.
bool SaveSettingsFile(const Settings& settings, const QString& fileName);

} // namespace zanto
