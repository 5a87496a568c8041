#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace zanto {

class Settings;

// The file's bytes are Windows-1252; this is the only place where they meet QString.
QString DecodeWindows1252(const QByteArray& bytes);
QByteArray EncodeWindows1252(const QString& text);

// The text as the file gives it back after a save: one line, in the code page.
QString AsStored(const QString& text);

// CR LF, lone CR and lone LF end lines; a NUL ends the text.
QStringList SplitSettingsLines(const QString& text);

// The file's bytes and the list's lines, without any file: what load and save do in between.
void ParseSettings(Settings& settings, const QByteArray& bytes);
QByteArray SettingsBytes(const Settings& settings);

} // namespace zanto
