#!/usr/bin/env python3
"""Kills saves of the settings file at each of their file calls, one kill a round, and checks
what the next save makes of it: every kept or waiting result in the table exactly once, a
killed copy's at most once, the old entries still there, the file whole and nothing left
beside it.

Three sweeps, each over every file call a reference run of the save makes:
  one copy   a plain save.
  hand-over  a copy (W) that finds the lock held by a stopped copy (H) and leaves its
             changes beside the file; H goes on afterwards.
  take-over  the save of a copy (T) that takes in what W left, after H died holding the lock.

A kill lands through strace: "-e inject=<call>:signal=KILL:when=<n>" kills the process as it
enters the n-th <call> it makes, before the call is done. strace counts each call on its own,
per thread, from the program's start, so n is the number of that call up to the save's k-th
file call in the reference run. Every kill run's own trace must show it ended at that very
call; a run that makes other calls than the reference is reported, not passed.

Usage: kill_sweep.py <save_driver> [--keep]
"""

import argparse
import collections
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
              "newfstatat", "fstat", "lstat", "statx", "flock", "ftruncate")
# The driver marks its save with access() on these two paths.
MARK_CALLS = ("access", "faccessat", "faccessat2")
SAVE_BEGINS = "/-save_driver-begins-"
SAVE_ENDS = "/-save_driver-ends-"
# "?" spares an error for a call this architecture does not have.
TRACED = ",".join("?" + call for call in FILE_CALLS + MARK_CALLS)

INI = "zanto3d.ini"
SETTINGS_KEYS = (b"P1Align", b"FieldCount", b"Deep", b"Speed")
RUN_TIMEOUT = 60   # seconds for any one process; one that takes longer is stuck
STOP_TIMEOUT = 30  # for the holder to stop with the lock held
# With no patience at all the waiting copy looks at the lock a fixed number of times; with a
# longer one the number of looks, and so of calls, follows the clock, and no kill would land
# where the reference run said.
PATIENCE_MS = "0"
KEEP = False  # --keep: the folders of failed rounds stay for a look

# The copies of a round, each with its own result.
OLD = (("Erste", 500), ("Zweite", 400))
KILLED = ("Getroffen", 300)
HOLDER = ("Halter", 250)
WAITER = ("Wartend", 200)
TAKER = ("Nimmt", 150)
FINAL = ("Letzte", 100)

LINE = re.compile(r"^(\d+)\s+(?:<\.\.\. \w+ resumed>|(\w+)\()")


class Trace:
    """The file calls of the save in one strace log, and what came before them."""

    def __init__(self, path):
        self.before = collections.Counter()  # calls of the saving thread before the save
        self.calls = []                      # (name, line) of the save's file calls
        self.began = self.ended = self.killed = False
        with open(path, encoding="utf-8", errors="replace") as log:
            lines = log.read().splitlines()
        tid = next((line.split()[0] for line in lines if SAVE_BEGINS in line), None)
        if tid is None:
            return
        self.began = True
        inside = False
        for line in lines:
            if not line.startswith(tid + " "):
                continue
            if "+++ killed by SIGKILL +++" in line:
                self.killed = True
            match = LINE.match(line)
            if not match or not match.group(2):
                continue  # a resumed call was counted where it began
            name = match.group(2)
            if SAVE_BEGINS in line:
                inside = True
            elif SAVE_ENDS in line:
                self.ended = True
                inside = False
            elif inside and name in FILE_CALLS:
                self.calls.append((name, line.split(maxsplit=1)[1]))
            elif not inside and not self.ended:
                self.before[name] += 1

    def names(self):
        return [name for name, _ in self.calls]

    def kill_option(self, k):
        """The inject option that kills the process as it enters the save's k-th file call."""
        name = self.calls[k - 1][0]
        when = self.before[name] + self.names()[:k].count(name)
        return "inject=%s:signal=KILL:when=%d" % (name, when)


class Runner:
    """Starts processes in sessions of their own and kills whatever is still running at the end."""

    def __init__(self, driver):
        self.driver = driver
        self.running = []

    def start(self, args):
        process = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                   start_new_session=True)
        self.running.append(process)
        return process

    def finish(self, process, timeout=RUN_TIMEOUT):
        """Waits for the process; the word it printed, or None when it printed none."""
        try:
            out, err = process.communicate(timeout=timeout)
            stuck = False
        except subprocess.TimeoutExpired:
            self.kill(process)
            out, err = process.communicate()
            stuck = True
        self.running.remove(process)
        words = out.decode("utf-8", "replace").split()
        word = words[-1] if words and words[-1] in ("kept", "waiting", "failed") else None
        return Ran(word, err.decode("utf-8", "replace"), stuck)

    def run(self, args):
        return self.finish(self.start(args))

    def play(self, folder, copy, strace=None, patience=None):
        args = [self.driver, os.path.join(folder, INI), "play", str(copy[1]), copy[0]]
        if patience is not None:
            args.append(patience)
        return self.run(strace + ["--"] + args if strace else args)

    def rows(self, folder):
        try:
            out = subprocess.run([self.driver, os.path.join(folder, INI), "rows"], capture_output=True,
                                 timeout=RUN_TIMEOUT)
        except subprocess.TimeoutExpired:
            return None
        if out.returncode != 0:
            return None
        return out.stdout.decode("utf-8", "replace").splitlines()

    @staticmethod
    def kill(process):
        try:
            os.killpg(process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass

    def kill_all(self):
        for process in list(self.running):
            self.kill(process)
            process.communicate()
        self.running.clear()


class Ran:
    def __init__(self, word, stderr, stuck):
        self.word, self.stderr, self.stuck = word, stderr, stuck


def strace(log, *options):
    args = ["strace", "-f", "-qq", "-s", "64", "-o", log, "-e", "trace=" + TRACED]
    for option in options:
        args += ["-e", option]
    return args


class Round:
    """One fresh folder: the game's file in one, the traces in another."""

    def __init__(self, root, label, template):
        self.base = tempfile.mkdtemp(prefix=label + "-", dir=root)
        self.game = os.path.join(self.base, "game")
        os.mkdir(self.game)
        shutil.copyfile(template, os.path.join(self.game, INI))
        self.expected = {name: (score, "once") for name, score in OLD}

    def log(self, name):
        return os.path.join(self.base, name + ".strace")

    def played(self, copy, ran):
        """What the table must hold of this copy's result, from what its driver printed."""
        self.expected[copy[0]] = (copy[1], "once" if ran.word in ("kept", "waiting") else "at most once")


class Holder:
    """A copy stopped in the middle of its save with the lock held, by a SIGSTOP at its first
    fsync (that of its new file)."""

    def __init__(self, runner, game_round):
        self.runner = runner
        self.log = game_round.log("holder")
        args = strace(self.log, "inject=fsync:signal=STOP:when=1")
        self.process = runner.start(args + ["--", runner.driver, os.path.join(game_round.game, INI),
                                            "play", str(HOLDER[1]), HOLDER[0]])
        self.pid = None
        self.ended = None  # how it ended if it never stopped
        deadline = time.monotonic() + STOP_TIMEOUT
        while time.monotonic() < deadline and self.process.poll() is None:
            text = open(self.log, encoding="utf-8", errors="replace").read() if os.path.exists(self.log) else ""
            stopped = re.search(r"^(\d+)\s+--- stopped by SIGSTOP ---$", text, re.M)
            if stopped:
                self.pid = int(stopped.group(1))
                return
            time.sleep(0.01)
        # Running still, it is stuck and goes; ended on its own, it never reached an fsync.
        still_running = self.process.poll() is None
        self.ended = runner.finish(self.process, timeout=0 if still_running else RUN_TIMEOUT)

    def stopped(self):
        return self.pid is not None

    def why_not_stopped(self):
        if self.ended.stuck:
            return "the holder did not stop in its save within %d s" % STOP_TIMEOUT
        return "the holder ended without stopping (exit %s), printing %s: %s" % (
            self.process.returncode, self.ended.word, self.ended.stderr.strip())

    def resume(self):
        os.kill(self.pid, signal.SIGCONT)
        return self.runner.finish(self.process)

    def die(self):
        os.kill(self.pid, signal.SIGKILL)
        return self.runner.finish(self.process)


def judge(runner, game_round, final):
    """What is wrong with the file after the final save; nothing when all is well."""
    problems = []
    if final.word != "kept":
        problems.append("the final save printed %s: %s" % (final.word, final.stderr.strip()))
    else:
        game_round.played(FINAL, final)
    rows = runner.rows(game_round.game)
    if rows is None:
        return problems + ["broken file: it cannot be read"]
    counts = collections.Counter(rows)
    for name, (score, rule) in game_round.expected.items():
        seen = counts.pop("%s:%d" % (name, score), 0)
        if seen == 0 and rule == "once":
            problems.append("lost %s" % name)
        elif seen > 1:
            problems.append("doubled %s (%d times)" % (name, seen))
    problems += ["a row nobody entered: %s" % row for row in counts]

    path = os.path.join(game_round.game, INI)
    data = open(path, "rb").read() if os.path.exists(path) else None
    if data is None:
        problems.append("broken file: it is gone")
    else:
        if not data.endswith(b"\r\n") or data.count(b"\n") != data.count(b"\r\n") \
                or data.count(b"\r") != data.count(b"\r\n"):
            problems.append("broken file: a line that does not end in CR LF")
        keys = collections.Counter(line.split(b"=", 1)[0] for line in data.split(b"\r\n"))
        problems += ["broken file: %d %s lines" % (keys[key], key.decode())
                     for key in SETTINGS_KEYS if keys[key] != 1]
    # Only what the final save itself says it left beside the file may stay there.
    named = {os.path.basename(name) for name in re.findall("\u201E([^\u201C]*)\u201C", final.stderr)}
    problems += ["left beside the file: %s" % name for name in sorted(os.listdir(game_round.game))
                 if name != INI and name not in named]
    return problems


class Sweep:
    """A reference run of one copy's save, then a round for each of its file calls with a kill
    there."""

    def __init__(self, title, runner, root, template):
        self.title, self.runner, self.root, self.template = title, runner, root, template
        self.points = self.passed = 0
        self.failures = []

    def new_round(self):
        return Round(self.root, self.title.replace(" ", "-"), self.template)

    def sweep(self, prepare, victim, word, patience=None, after=lambda game_round: None):
        """prepare(round) sets a round up to the victim's save and says what went wrong, if anything;
        after(round) is what happens between the kill and the final save. Unkilled, the victim
        prints word."""
        reference = self.new_round()
        setup = prepare(reference)
        if setup:
            return self.broken("setup: " + setup)
        ran = self.runner.play(reference.game, victim, strace(reference.log("reference")), patience)
        after(reference)
        trace = Trace(reference.log("reference"))
        if ran.word != word or not trace.ended:
            return self.broken("the reference save printed %s, not %s: %s" % (ran.word, word, ran.stderr.strip()))
        shutil.rmtree(reference.base, ignore_errors=True)
        for k in range(1, len(trace.calls) + 1):
            self.points += 1
            game_round = self.new_round()
            name, line = trace.calls[k - 1]
            setup = prepare(game_round)
            problems = ["setup: " + setup] if setup else []
            if not setup:
                problems, line = self.kill_at(game_round, trace, k, victim, patience)
                after(game_round)
                if not problems:
                    problems = judge(self.runner, game_round, self.runner.play(game_round.game, FINAL))
            self.runner.kill_all()
            if problems:
                self.failures.append("k=%d %s: %s  [%s]" % (k, name, "; ".join(problems), line))
                if KEEP:
                    print("  kept for a look: %s" % game_round.base)
            else:
                self.passed += 1
            if not problems or not KEEP:
                shutil.rmtree(game_round.base, ignore_errors=True)
        return self

    def kill_at(self, game_round, reference, k, victim, patience):
        """What went wrong with the kill, and the call it landed on as the kill run's trace shows it."""
        log = game_round.log("kill")
        ran = self.runner.play(game_round.game, victim, strace(log, reference.kill_option(k)), patience)
        game_round.played(victim, ran)
        landed = Trace(log)
        line = landed.calls[-1][1] if landed.calls else reference.calls[k - 1][1]
        if ran.stuck:
            return ["stuck: killed after %d s" % RUN_TIMEOUT], line
        if ran.word is not None or not landed.killed or landed.names() != reference.names()[:k]:
            return ["the kill did not land on the save's call %d (%s); it stopped after %d calls%s"
                    % (k, reference.calls[k - 1][0], len(landed.calls),
                       ", printing %s" % ran.word if ran.word else "")], line
        return [], line

    def broken(self, why):
        self.failures.append("no sweep: %s" % why)
        return self

    def report(self):
        print("%s: %d kill points, %d passed" % (self.title, self.points, self.passed))
        for failure in self.failures:
            print("  FAIL " + failure)
        return not self.failures


def main():
    global KEEP
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("driver")
    parser.add_argument("--keep", action="store_true", help="keep the folders of failed rounds")
    options = parser.parse_args()
    KEEP = options.keep
    if shutil.which("strace") is None:
        print("strace is not installed")
        return 1
    runner = Runner(os.path.abspath(options.driver))
    root = tempfile.mkdtemp(prefix="kill-sweep-")
    try:
        template = os.path.join(root, "two-entries")
        os.mkdir(template)
        for copy in OLD:
            if runner.play(template, copy).word != "kept":
                print("the two first entries could not be saved")
                return 1
        template = os.path.join(template, INI)

        one_copy = Sweep("one copy", runner, root, template)
        one_copy.sweep(lambda game_round: None, KILLED, "kept")

        # W's result goes beside the file while H waits; H then finishes and takes it in.
        holders = {}

        def hold(game_round):
            holders[game_round.base] = Holder(runner, game_round)
            if not holders[game_round.base].stopped():
                return holders.pop(game_round.base).why_not_stopped()
            return None

        def let_holder_finish(game_round):
            game_round.played(HOLDER, holders.pop(game_round.base).resume())

        hand_over = Sweep("hand-over", runner, root, template)
        hand_over.sweep(hold, WAITER, "waiting", PATIENCE_MS, let_holder_finish)

        # H dies holding the lock; T then finds the lock free and W's result beside the file.
        def leave_waiting(game_round):
            held = hold(game_round)
            if held:
                return held
            waiter = runner.play(game_round.game, WAITER, patience=PATIENCE_MS)
            game_round.played(WAITER, waiter)
            game_round.played(HOLDER, holders.pop(game_round.base).die())
            if waiter.word != "waiting":
                return "the waiting copy printed %s: %s" % (waiter.word, waiter.stderr.strip())
            return None

        take_over = Sweep("take-over", runner, root, template)
        take_over.sweep(leave_waiting, TAKER, "kept")

        passed = all([one_copy.report(), hand_over.report(), take_over.report()])
        return 0 if passed else 1
    finally:
        runner.kill_all()
        if not KEEP:
            shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
