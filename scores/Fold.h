#pragma once

#include "FolderFiles.h"
#include "Records.h"
#include "Settings.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>
#include <vector>

namespace zanto {

class SettingsFolder;
struct SaveNames;

// The fold: the records beside the file go into it, under the one lock, exactly once across a
// kill at any step (SAVING.md). The journal names the records the table in place holds.

// What a start shows and a fold starts from: the file, and the records it does not hold
// applied in their order.
struct Gathered {
    FileRead Table;
    Settings List;
    std::vector<QByteArray> Held;     // records the table already holds
    std::vector<QByteArray> Applied;  // records applied to List
    std::vector<QByteArray> Unusable; // records that cannot be read, left as they are
    QString Problem;                  // why the journal could not be read; then no fold
    int Error = 0;
};
Gathered Gather(const SettingsFolder& folder, const SaveNames& names);

// The lock's name or the journal's taken by something that is no regular file of the user's:
// one sentence for stderr, or empty.
QString Obstacles(const SettingsFolder& folder, const SaveNames& names);

// The one lock: a record lock on the lock file, tried until wait has passed.
class FoldLock {
public:
    FoldLock(const SettingsFolder& folder, const SaveNames& names, std::chrono::milliseconds wait);
    ~FoldLock();
    FoldLock(const FoldLock&) = delete;
    FoldLock& operator=(const FoldLock&) = delete;

    LockResult Result() const { return result_; }
    // Busy also where the lock file cannot be opened; then why.
    const QString& Problem() const { return problem_; }
    int Error() const { return error_; }

private:
    int fd_ = -1;
    LockResult result_ = LockResult::Busy;
    QString problem_;
    int error_ = 0;
};

// Under the lock: gathers, lets finish put this run's settings into the list, writes the new
// table and removes the records it holds. True with the list as written in written.
bool Fold(const SettingsFolder& folder, const SaveNames& names, const std::function<void(Settings&)>& finish,
          Settings& written, NewFile::Failure& failure);

} // namespace zanto
