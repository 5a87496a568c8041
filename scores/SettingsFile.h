#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace zanto {

class Settings;

// The executable's path with its extension replaced by ".ini", or ".ini" appended. The window
// passes QCoreApplication::applicationFilePath(); choosing another place for the file later
// means changing only what goes in here.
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

// Only a file that was read, or that did not exist, may be written over at the end.
bool ShouldSaveSettings(LoadResult result);

// The file of one run: remembers how loading went so that the save can refuse to replace
// a file whose content never reached the list.
class SettingsStore {
public:
    explicit SettingsStore(QString fileName) : fileName_(std::move(fileName)) {}

    LoadResult Load(Settings& settings);
    // False when the file was not loaded first, was unreadable, or could not be written.
    bool Save(const Settings& settings) const;

private:
    QString fileName_;
    std::optional<LoadResult> loaded_;
};

} // namespace zanto
