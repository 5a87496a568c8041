#pragma once

#include <QString>

namespace zanto {

// True when a file can be created in the folder: tried, not guessed from permission bits,
// since root, read-only mounts and ACLs all make those lie.
bool FolderIsWritable(const QString& folder);

// Creates the folder and those above it that are missing, closed to others; made by root in
// another user's folder, each belongs to that user. The folder and the way to it must pass
// the folder rule (SettingsFolder.h); the folder itself, when it is the user's own but others
// may write to it, is closed to them. A failure is reported on stderr.
bool MakeUserFolder(const QString& folder);

// The program folder the installation puts the game in (such as /usr/bin), as configured
// at build time.
QString InstalledProgramFolder();

// True when the folder belongs to the user running the program and no one else may write it:
// anyone who can write there can put a link in place of the file.
bool FolderIsPrivate(const QString& folder);

// The settings file beside the executable wherever that folder can be written (a build tree,
// a portable copy), is the user's own and closed to others, and holds no file of that name or
// a regular one (never a link); otherwise the same file name in the per-user configuration
// folder, which is created if need be. An installed game would lose every result at every
// exit without this. A program run from installedProgramFolder always uses the per-user
// folder: run as root it could write there, and would leave a file in the system's program
// folder.
QString ChooseSettingsFile(const QString& executablePath, const QString& userConfigFolder,
                           const QString& installedProgramFolder);

// The per-user folder: "zanto3d" in $XDG_CONFIG_HOME, or in ~/.config where that is unset,
// empty or relative (the XDG rules say a relative value is to be ignored).
QString UserConfigFolder(const QString& xdgConfigHome, const QString& home);
// The same from the environment of this process.
QString UserConfigFolder();

} // namespace zanto
