#!/usr/bin/env python3
"""Kills the keeping of results at each of its file calls, one kill a round, and checks what
the next start and the next close make of it: every result the game showed in the table exactly
once, the killed one at most once, the file whole and nothing left beside it but the lock.

Four sweeps, each over every file call a reference run of the step makes:
  entry     "enter" writes its record beside a table of two entries and is killed at call k.
  fold      "close" takes three waiting records into the table and is killed at call k; a
            second close finishes the work.
  refold    the same where an earlier fold died removing its records: the table holds two
            records still there, a third waits.
  meeting   copy A's close is stopped just before its call k; copy B enters a result and
            closes (waiting while A holds the lock, folding where it does not); then A is
            killed there, and a last close takes everything in.

A kill lands through strace: "-e inject=<call>:signal=KILL:when=<n>" kills the process as it
enters the n-th <call>, before the call is done. "signal=STOP" lets that call finish first and
stops the process after it, so A is stopped at its call k-1 (at the step's first marker where
k is 1). strace counts each call on its own, per thread, from the program's start, so n is the
number of that call up to the wanted one in the reference run. Every round's own trace must
show the process ended exactly there; a run that made other calls is reported, not passed.

Usage: kill_sweep.py <save_driver> [--keep] [--jobs N]
"""

import argparse
import collections
import concurrent.futures
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

FILE_CALLS = ("openat", "open", "read", "write", "pwrite64", "fsync", "fdatasync", "close",
              "rename", "renameat", "renameat2", "link", "linkat", "unlink", "unlinkat",
              "fcntl", "fchmod", "fchown", "fchownat", "mkdir", "mkdirat", "getdents64",
              "newfstatat", "fstat", "lstat", "statx", "flock", "ftruncate", "faccessat",
              "faccessat2")
# The driver marks its step with access() on these two paths.
MARK_CALLS = ("access", "faccessat", "faccessat2")
STEP_BEGINS = "/-save_driver-begins-"
STEP_ENDS = "/-save_driver-ends-"
# "?" spares an error for a call this architecture does not have.
TRACED = ",".join("?" + call for call in dict.fromkeys(FILE_CALLS + MARK_CALLS))

INI = "zanto3d.ini"
LOCK = INI + ".lock"
RECORD_PREFIX = "." + INI + ".rec-"
NEW_PREFIX = "." + INI + ".new-"
JOURNAL = "." + INI + ".journal"
SETTINGS_KEYS = (b"P1Align", b"FieldCount", b"Deep", b"Speed")
RUN_TIMEOUT = 60   # seconds for any one process; one that takes longer is stuck
STOP_TIMEOUT = 30  # for copy A to stop where it was told
KEEP = False       # --keep: the folders of failed rounds stay for a look

OLD = (("Erste", 500), ("Zweite", 400))
WAITING = (("Dritte", 350), ("Vierte", 250), ("Fuenfte", 150))
KILLED = ("Getroffen", 300)
MEETER = ("Dazu", 275)
LATER = ("Sechste", 120)

LINE = re.compile(r"^(\d+)\s+(?:<\.\.\. \w+ resumed>|(\w+)\()")
DONE = re.compile(r"\)\s+= (-?\d+)")


class Trace:
    """The file calls of the driver's step in one strace log, and what came before them."""

    def __init__(self, path):
        self.before = collections.Counter()  # calls of the step's thread before the step
        self.calls = []                      # (name, line) of the step's file calls
        self.marker = None                   # the call that marked the step's beginning
        self.began = self.ended = self.killed = self.stopped = False
        with open(path, encoding="utf-8", errors="replace") as log:
            lines = log.read().splitlines()
        tid = next((line.split()[0] for line in lines if STEP_BEGINS in line), None)
        if tid is None:
            return
        self.began = True
        inside = False
        for line in lines:
            if not line.startswith(tid + " "):
                continue
            if "+++ killed by SIGKILL +++" in line:
                self.killed = True
            if "--- stopped by SIGSTOP ---" in line:
                self.stopped = True
            match = LINE.match(line)
            if not match or not match.group(2):
                continue  # a resumed call was counted where it began
            name = match.group(2)
            if STEP_BEGINS in line:
                inside = True
                self.marker = name
            elif STEP_ENDS in line:
                self.ended = True
                inside = False
            elif inside and name in FILE_CALLS:
                self.calls.append((name, line.split(maxsplit=1)[1]))
            elif not inside and not self.ended:
                self.before[name] += 1

    def names(self):
        return [name for name, _ in self.calls]

    def inject(self, k, sig):
        """The option that sends sig as the process enters the step's k-th file call; k = 0 is the
        marker that begins the step."""
        if k == 0:
            return "inject=%s:signal=%s:when=%d" % (self.marker, sig, self.before[self.marker] + 1)
        name = self.calls[k - 1][0]
        when = self.before[name] + self.names()[:k].count(name)
        return "inject=%s:signal=%s:when=%d" % (name, sig, when)

    def renamed(self, prefix):
        """Whether a rename onto a name beginning with prefix completed."""
        return any(name.startswith("rename") and ('"%s' % prefix) in line.split(",", 2)[-1]
                   and DONE.search(line) and DONE.search(line).group(1) == "0"
                   for name, line in self.calls)

    def lock_span(self):
        """The calls (1-based) that took and gave back the fold's lock; None where it was not taken."""
        fd = taken = None
        for k, (name, line) in enumerate(self.calls, 1):
            done = DONE.search(line)
            if fd is None and name == "openat" and '"%s"' % LOCK in line and done and int(done.group(1)) >= 0:
                fd = done.group(1)
            elif fd and taken is None and name == "fcntl" and line.startswith("fcntl(%s, F_OFD_SETLK" % fd) \
                    and done and done.group(1) == "0":
                taken = k
            elif fd and taken and name == "close" and line.startswith("close(%s)" % fd):
                return taken, k
        return (taken, len(self.calls) + 1) if taken else None


class Ran:
    def __init__(self, word, stdout, stderr, stuck, code):
        self.word, self.stdout, self.stderr, self.stuck, self.code = word, stdout, stderr, stuck, code

    def said(self):
        return "%s (exit %s)%s" % (self.word, self.code, ": " + self.stderr.strip() if self.stderr.strip() else "")


def finish(process, timeout=RUN_TIMEOUT):
    try:
        out, err = process.communicate(timeout=timeout)
        stuck = False
    except subprocess.TimeoutExpired:
        kill_group(process)
        out, err = process.communicate()
        stuck = True
    text = out.decode("utf-8", "replace")
    lines = text.split()
    return Ran(lines[-1] if lines else None, text, err.decode("utf-8", "replace"), stuck, process.returncode)


def kill_group(process):
    try:
        os.killpg(process.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass


def start(args):
    # A session of its own, so that strace and the driver under it go together.
    return subprocess.Popen(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, start_new_session=True)


def strace(log, *options):
    args = ["strace", "-f", "-qq", "-s", "80", "-o", log, "-e", "trace=" + TRACED]
    for option in options:
        args += ["-e", option]
    return args + ["--"]


class Game:
    """One folder holding the game's file, and the driver to use on it."""

    def __init__(self, driver, folder):
        self.driver, self.folder = driver, folder

    def args(self, *words):
        return [self.driver, os.path.join(self.folder, INI)] + [str(word) for word in words]

    def run(self, *words, trace=None):
        return finish(start((trace or []) + self.args(*words)))

    def enter(self, copy, trace=None):
        return self.run("enter", copy[1], copy[0], trace=trace)

    def close(self, trace=None):
        # No wait for the lock: a copy that finds it held says so at once, the same every time.
        return self.run("close", 0, trace=trace)

    def rows(self, command="rows"):
        ran = self.run(command)
        return ran.stdout.splitlines() if ran.code == 0 and not ran.stuck else None

    def leftovers(self):
        return sorted(name for name in os.listdir(self.folder) if name not in (INI, LOCK))


def row_problems(rows, expected, what):
    """expected: name -> (score, "once" or "at most once")."""
    if rows is None:
        return ["%s: cannot be read" % what]
    problems = []
    counts = collections.Counter(rows)
    for name, (score, rule) in expected.items():
        seen = counts.pop("%s:%d" % (name, score), 0)
        if seen == 0 and rule == "once":
            problems.append("%s: lost %s" % (what, name))
        elif seen > 1:
            problems.append("%s: %s %d times" % (what, name, seen))
    problems += ["%s: a row nobody entered: %s" % (what, row) for row in counts]
    scores = [int(row.rsplit(":", 1)[1]) for row in rows if re.fullmatch(r".*:\d+", row)]
    if scores != sorted(scores, reverse=True):
        problems.append("%s: not best first: %s" % (what, ", ".join(rows)))
    return problems


def whole_file_problems(game):
    path = os.path.join(game.folder, INI)
    if not os.path.isfile(path):
        return ["broken file: it is gone"]
    data = open(path, "rb").read()
    problems = []
    if not data.endswith(b"\r\n") or data.count(b"\n") != data.count(b"\r\n") \
            or data.count(b"\r") != data.count(b"\r\n"):
        problems.append("broken file: a line that does not end in CR LF")
    lines = data.split(b"\r\n")[:-1]
    problems += ["broken file: a line without a name: %r" % line for line in lines if b"=" not in line]
    keys = collections.Counter(line.split(b"=", 1)[0] for line in lines)
    problems += ["broken file: %d %s lines" % (count, key.decode("latin-1"))
                 for key, count in keys.items() if count > 1]
    problems += ["broken file: no %s line" % key.decode() for key in SETTINGS_KEYS if keys[key] == 0]
    return problems


def folded_problems(game, expected):
    """What is wrong after the close that should have taken everything in."""
    ran = game.close()
    if ran.word != "folded":
        return ["the last close printed %s" % ran.said()]
    problems = row_problems(game.rows("filerows"), expected, "the file")
    problems += whole_file_problems(game)
    problems += ["left beside the file: %s" % name for name in game.leftovers()]
    return problems


def landed_problems(ran, trace, reference, calls_done, stopped=False):
    """Whether the process ended where it was meant to: after calls_done of the step's calls."""
    if ran.stuck:
        return ["stuck: killed after %d s" % RUN_TIMEOUT]
    if ran.word is not None or not trace.killed or trace.names() != reference.names()[:calls_done + (0 if stopped else 1)] \
            or (stopped and not trace.stopped):
        return ["the kill did not land after the step's call %d; the run made %d calls%s"
                % (calls_done, len(trace.calls), ", printing %s" % ran.word if ran.word else "")]
    return []


class Sweep:
    """A reference run, then one round for each file call it made, in a small pool of processes."""

    def __init__(self, title, root, template, driver, jobs):
        self.title, self.root, self.template, self.driver, self.jobs = title, root, template, driver, jobs
        self.points = self.passed = 0
        self.failures = []
        self.seen = collections.Counter()  # what the kills left, to show what the sweep covered

    def new_game(self):
        base = tempfile.mkdtemp(prefix=self.title + "-", dir=self.root)
        folder = os.path.join(base, "game")
        shutil.copytree(self.template, folder)
        return base, Game(self.driver, folder)

    def reference(self, step, word):
        base, game = self.new_game()
        log = os.path.join(base, "reference.strace")
        ran = step(game, strace(log))
        trace = Trace(log)
        shutil.rmtree(base, ignore_errors=True)
        if ran.word != word or not trace.ended or not trace.calls:
            self.failures.append("no sweep: the reference run printed %s, not %s" % (ran.said(), word))
            return None
        return trace

    def sweep(self, reference, round_at):
        """round_at(base, game, k) runs the round with its kill at the step's k-th call and returns
        its problems and the call it is about."""
        if reference is None:
            return self

        def one(k):
            base, game = self.new_game()
            try:
                problems, notes = round_at(base, game, k)
            except Exception as error:  # a round that breaks the script is a failed round, not a stop
                problems, notes = ["the round broke: %r" % error], []
            if problems and KEEP:
                print("  kept for a look: %s" % base)
            else:
                shutil.rmtree(base, ignore_errors=True)
            return k, problems, notes

        with concurrent.futures.ThreadPoolExecutor(self.jobs) as pool:
            for k, problems, notes in pool.map(one, range(1, len(reference.calls) + 1)):
                self.points += 1
                self.seen.update(notes)
                if problems:
                    self.failures.append("k=%d [%s]: %s" % (k, reference.calls[k - 1][1], "; ".join(problems)))
                else:
                    self.passed += 1
        return self

    def report(self):
        covered = ", ".join("%s %d" % (what, count) for what, count in sorted(self.seen.items()))
        print("%s: %d kill points, %d passed%s" % (self.title, self.points, self.passed,
                                                  " (%s)" % covered if covered else ""))
        for failure in self.failures:
            print("  FAIL " + failure)
        return not self.failures and self.points > 0


def what_was_left(game):
    names = game.leftovers()
    notes = []
    if any(name.startswith(NEW_PREFIX) for name in names):
        notes.append("a new file left")
    if JOURNAL in names:
        notes.append("a journal left")
    return notes


def entry_sweep(root, template, driver, jobs):
    """A kill anywhere in the writing of a record: the old entries stay, the new one is there at
    most once, and once where its rename was done."""
    sweep = Sweep("entry", root, template, driver, jobs)
    reference = sweep.reference(lambda game, trace: game.enter(KILLED, trace), "kept")

    def round_at(base, game, k):
        log = os.path.join(base, "kill.strace")
        ran = game.enter(KILLED, strace(log, reference.inject(k, "KILL")))
        trace = Trace(log)
        problems = landed_problems(ran, trace, reference, k - 1)
        if problems:
            return problems, []
        renamed = trace.renamed(RECORD_PREFIX)
        expected = dict((name, (score, "once")) for name, score in OLD)
        expected[KILLED[0]] = (KILLED[1], "once" if renamed else "at most once")
        notes = what_was_left(game) + (["the record renamed"] if renamed else [])
        problems = row_problems(game.rows(), expected, "the start")
        return problems + folded_problems(game, expected), notes

    return sweep.sweep(reference, round_at)


def expected_all(*copies):
    return dict((name, (score, "once")) for name, score in OLD + copies)


def killed_fold_sweep(label, root, template, driver, jobs, expected):
    """Folds killed at each call: the next start shows every expected result once, the next
    close leaves them in the file once and the folder clean."""
    sweep = Sweep(label, root, template, driver, jobs)
    reference = sweep.reference(lambda game, trace: game.close(trace), "folded")

    def round_at(base, game, k):
        log = os.path.join(base, "kill.strace")
        ran = game.close(strace(log, reference.inject(k, "KILL")))
        problems = landed_problems(ran, Trace(log), reference, k - 1)
        if problems:
            return problems, []
        notes = what_was_left(game)
        problems = row_problems(game.rows(), expected, "the start")
        return problems + folded_problems(game, expected), notes

    return sweep.sweep(reference, round_at)


def fold_sweep(root, template, driver, jobs):
    """A kill anywhere in a fold of three waiting records."""
    return killed_fold_sweep("fold", root, template, driver, jobs, expected_all(*WAITING))


def refold_sweep(root, template, driver, jobs):
    """A kill anywhere in a fold that finds records its table already holds: they must never
    be taken in again, whichever journal the kill leaves."""
    return killed_fold_sweep("refold", root, template, driver, jobs, expected_all(*WAITING, LATER))


def meeting_sweep(root, template, driver, jobs):
    """Copy A's fold dies at call k; before that, with A stopped there, copy B enters a result and
    closes. B's result must come through A's death like the others."""
    sweep = Sweep("meeting", root, template, driver, jobs)
    reference = sweep.reference(lambda game, trace: game.close(trace), "folded")
    span = reference.lock_span() if reference else None
    if reference and span is None:
        sweep.failures.append("no sweep: the reference fold never took the lock")
        return sweep

    def round_at(base, game, k):
        log = os.path.join(base, "a.strace")
        a = start(strace(log, reference.inject(k - 1, "STOP")) + game.args("close", 0))
        try:
            pid = None
            deadline = time.monotonic() + STOP_TIMEOUT
            while pid is None and time.monotonic() < deadline and a.poll() is None:
                text = open(log, encoding="utf-8", errors="replace").read() if os.path.exists(log) else ""
                stopped = re.search(r"^(\d+)\s+--- stopped by SIGSTOP ---$", text, re.M)
                if stopped:
                    pid = int(stopped.group(1))
                else:
                    time.sleep(0.005)
            if pid is None:
                ran = finish(a, timeout=0 if a.poll() is None else RUN_TIMEOUT)
                return ["copy A did not stop after its call %d: %s" % (k - 1, ran.said())], []
            problems = []
            entered = game.enter(MEETER)
            if entered.word != "kept":
                problems.append("B's entry printed %s" % entered.said())
            # A holds the lock from its lock call up to the closing of the lock's file.
            holds = span[0] <= k - 1 < span[1]
            closed = game.close()
            if closed.word != ("waiting" if holds else "folded"):
                problems.append("B's close printed %s, not %s" % (closed.said(), "waiting" if holds else "folded"))
            os.kill(pid, signal.SIGKILL)
            ran = finish(a)
        finally:
            if a.poll() is None:
                kill_group(a)
                a.communicate()
        problems += landed_problems(ran, Trace(log), reference, k - 1, stopped=True)
        if problems:
            return problems, []
        notes = what_was_left(game) + (["B waited"] if holds else ["B folded"])
        expected = expected_all(*WAITING, MEETER)
        problems = row_problems(game.rows(), expected, "the start")
        return problems + folded_problems(game, expected), notes

    return sweep.sweep(reference, round_at)


def make_templates(root, driver):
    """Two entries in the table; the same with three records waiting beside it; and those three
    folded by a fold that died after removing one of them, with one more waiting."""
    two = os.path.join(root, "two-entries")
    os.mkdir(two)
    game = Game(driver, two)
    for copy in OLD:
        entered, closed = game.enter(copy), game.close()
        if (entered.word, closed.word) != ("kept", "folded"):
            raise RuntimeError("an old entry was not saved: %s, %s" % (entered.said(), closed.said()))
    waiting = os.path.join(root, "three-waiting")
    shutil.copytree(two, waiting)
    game = Game(driver, waiting)
    for copy in WAITING:
        entered = game.enter(copy)
        if entered.word != "kept":
            raise RuntimeError("a waiting entry was not kept: %s" % entered.said())
    records = [name for name in game.leftovers() if name.startswith(RECORD_PREFIX)]
    if len(records) != len(WAITING):
        raise RuntimeError("%d records wait beside the file, not %d" % (len(records), len(WAITING)))

    half = os.path.join(root, "half-folded")
    shutil.copytree(waiting, half)
    log = os.path.join(root, "half-folded.strace")
    shutil.copytree(waiting, half + "-reference")
    if Game(driver, half + "-reference").close(strace(log)).word != "folded":
        raise RuntimeError("the fold of the three records failed")
    reference = Trace(log)
    removals = [k for k, (name, line) in enumerate(reference.calls, 1)
                if name.startswith("unlink") and '"%s' % RECORD_PREFIX in line]
    if len(removals) != len(WAITING):
        raise RuntimeError("the fold removed %d records, not %d" % (len(removals), len(WAITING)))
    game = Game(driver, half)
    game.close(strace(os.path.join(root, "half-kill.strace"), reference.inject(removals[1], "KILL")))
    left = game.leftovers()
    if JOURNAL not in left or sum(name.startswith(RECORD_PREFIX) for name in left) != len(WAITING) - 1:
        raise RuntimeError("the fold killed at its second removal left %s" % ", ".join(left))
    entered = game.enter(LATER)
    if entered.word != "kept":
        raise RuntimeError("the later entry was not kept: %s" % entered.said())
    return two, waiting, half


def main():
    global KEEP
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("driver")
    parser.add_argument("--keep", action="store_true", help="keep the folders of failed rounds")
    parser.add_argument("--jobs", type=int, default=min(8, os.cpu_count() or 1))
    options = parser.parse_args()
    KEEP = options.keep
    if shutil.which("strace") is None:
        print("strace is not installed")
        return 1
    driver = os.path.abspath(options.driver)
    root = tempfile.mkdtemp(prefix="kill-sweep-")
    try:
        two, waiting, half = make_templates(root, driver)
        sweeps = [entry_sweep(root, two, driver, options.jobs),
                  fold_sweep(root, waiting, driver, options.jobs),
                  refold_sweep(root, half, driver, options.jobs),
                  meeting_sweep(root, waiting, driver, options.jobs)]
        passed = all([sweep.report() for sweep in sweeps])
        return 0 if passed else 1
    except RuntimeError as error:
        print("no sweep: %s" % error)
        return 1
    finally:
        if not KEEP:
            shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
