#pragma once

#include <QString>

namespace zanto {

// True when a file can be created in the folder: tried, not guessed from permission bits,
// since root, read-only mounts and ACLs all make those lie.
bool FolderIsWritable(const QString& folder);

// The program folder the installation puts the game in (such as /usr/bin), as configured
// at build time.
QString InstalledProgramFolder();

// The settings file beside the executable wherever that folder can be written (a build tree,
// a portable copy); otherwise the same file name in the per-user configuration folder, which
// is created if need be. An installed game would lose every result at every exit without this.
// A program run from installedProgramFolder always uses the per-user folder: run as root it
// could write there, and would leave a file in the system's program folder.
QString ChooseSettingsFile(const QString& executablePath, const QString& userConfigFolder,
                           const QString& installedProgramFolder);

} // namespace zanto
