#pragma once

#include "FolderFiles.h"
#include "HighScores.h"
#include "Settings.h"

#include <QByteArray>

#include <array>
#include <optional>
#include <vector>

namespace zanto {

class SettingsFolder;
struct SaveNames;

// One change of the file that a run keeps the moment it is made: an entry, a clearing with
// the entries the list showed (all it may take from another copy), or settings chosen.
struct Change {
    enum class Kind { Entered, Cleared, Chosen };
    Kind What = Kind::Entered;
    TableEntry Entry;              // Entered, as stored
    int32_t Score = 0;             // Entered
    std::vector<TableEntry> Seen;  // Cleared, as stored, at most twenty
    std::array<std::optional<int32_t>, 4> Settings; // Chosen, in SettingNames() order
};

// Does the change to the list; for an entry, the rank it took (HighScoreRanks + 1 for none).
int32_t ApplyChange(Settings& list, const Change& change);

// The record's bytes: Name=Value lines in the file's own code page.
QByteArray RecordBytes(const Change& change);
// Anything that is not a record of this program gives nothing; a longer name is cut to
// MaxNameLength, a clearing keeps at most twenty entries.
std::optional<Change> ParseRecord(const QByteArray& bytes);

// A record on the disk: its name and what it holds, or nothing where it cannot be read.
struct Record {
    QByteArray Name;
    std::optional<Change> What;
};

// Writes the change as a record: whole, synced, then named, then the folder synced. Returns
// the record's name, or empty with failure set; a name with failure set when only the
// folder's sync failed.
QByteArray WriteRecord(const SettingsFolder& folder, const SaveNames& names, const Change& change,
                       NewFile::Failure& failure);
// Every record beside the file, oldest first, read whole; one that cannot be read, is not the
// user's or is no record of this program holds nothing. vanished: one went meanwhile.
std::vector<Record> ListRecords(const SettingsFolder& folder, const SaveNames& names, bool& vanished);

} // namespace zanto
