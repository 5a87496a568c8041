#pragma once

#include "SettingsFile.h"
#include "WholeFile.h"

#include <QByteArray>

#include <ctime>
#include <functional>
#include <vector>

#include <sys/types.h>

namespace zanto {

class SettingsFolder;

// The changes a copy leaves beside the file when it cannot have the lock, and the journal that
// makes taking them in happen exactly once.
//
// A waiting file is written whole and synced before it gets its name, by a link that never
// replaces another file, and the folder is synced after: whoever sees the name sees the whole
// file, and no clean-up can take one that is still being written.
//
// Taking them in: under the lock, a save that merges waiting files first writes the new table
// (not yet in place), then the journal naming that table (by file identity and content) and
// the waiting files it took in, then renames the table into place, and only then removes the
// waiting files and the journal. A save killed anywhere in between leaves either the old
// table and the journal (the journal's table is not the one in place: the waiting files are
// still to be taken in) or the new table and the journal (they are in it: they go). The next
// save settles the journal first, under the lock, before it reads anything.

struct WaitingFile {
    QByteArray Name;
    QByteArray Bytes;
    dev_t Device = 0;
    ino_t Inode = 0;
    timespec Time = {};
};

// Returns the name given, or empty with failure set. whenNamed runs together with the naming,
// with the quit signals held back: what the caller records there and the file's name
// appear as one step to a forced end.
QByteArray LeaveWaiting(const SettingsFolder& folder, const SaveNames& names, const QByteArray& bytes,
                        const std::function<void()>& whenNamed, NewFile::Failure& failure);

// The finished waiting files of the user (for root also of the folder's owner), oldest first.
std::vector<WaitingFile> ListWaiting(const SettingsFolder& folder, const SaveNames& names);

// Under the lock, before the rename of table: which waiting files it holds. False when the
// journal could not be written; then nothing may be renamed.
bool NoteTaken(const SettingsFolder& folder, const SaveNames& names, const NewFile& table, const QByteArray& tableBytes,
               const std::vector<WaitingFile>& taken, NewFile::Failure& failure);
// Under the lock, after the rename: the waiting files taken in go, then the journal.
void FinishTaken(const SettingsFolder& folder, const SaveNames& names, const std::vector<WaitingFile>& taken);
// Under the lock, first of all: what a killed save's journal says is done is finished.
void SettleTaken(const SettingsFolder& folder, const SaveNames& names);

// Under the lock: temporary files that dead saves left beside the file go. Only lock holders
// make them, so every one found is a dead save's; a waiting file written without an unnamed
// file goes once no one holds its writer's lock (where there are no record locks, once it is
// older than any write takes).
void RemoveLeftovers(const SettingsFolder& folder, const SaveNames& names);

} // namespace zanto
