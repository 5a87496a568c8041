#pragma once

#include <QString>

namespace zanto {

// The only way the save speaks: one German line on stderr per problem, naming the file in
// German quotes. Nothing here can end the program: a closed or broken stderr costs the line.

// The path as every message shows it: „path“.
QString Quoted(const QString& path);

// "3d-Zanto: " and the sentence, and the system's own words for error in parentheses.
void ReportSettingsProblem(const QString& sentence, int error = 0);

// "Einstellungen nicht gespeichert: „path“ why".
void ReportNotSaved(const QString& path, const QString& why, int error = 0);

// Writes all of the bytes to fd, going on after EINTR and short writes; false with errno set
// (ENOSPC for a write that took nothing).
bool WriteAll(int fd, const char* data, long long size);

} // namespace zanto
