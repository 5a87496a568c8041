#pragma once

#include <QByteArray>
#include <QString>

#include <csignal>

#include <sys/types.h>

namespace zanto {

class SettingsFolder;
struct SaveNames;

// What a forced end does with this run's changes: a second quit signal, a close still hung
// after the first, or a session that ends the program without waiting. The book keeps armed
// what it would leave beside the file (this run's changes not yet in the file), and a forced
// end writes exactly that as a waiting file, with system calls a signal handler may make, says
// where on stderr (or that it could not), and ends the program.
//
// Exactly once: the book changes what is armed only with the quit signals held back, together
// with the step that makes the changes the file's (the rename) or a waiting file's; so a forced
// end finds them either armed or saved, never both, never neither.

// Called on the program's own thread; copies everything a signal handler will need.
void ArmForcedEnd(const SettingsFolder& folder, const SaveNames& names, const QByteArray& changes);
void DisarmForcedEnd();

// From a signal handler (or anywhere): leaves the armed changes and ends with status.
[[noreturn]] void ForcedEnd(int status);

// Holds the quit signals (TERM, INT, HUP and the hung close's ALRM) back for its lifetime.
class QuitSignalsHeld {
public:
    QuitSignalsHeld();
    ~QuitSignalsHeld();
    QuitSignalsHeld(const QuitSignalsHeld&) = delete;
    QuitSignalsHeld& operator=(const QuitSignalsHeld&) = delete;

private:
    sigset_t before_;
};

} // namespace zanto
