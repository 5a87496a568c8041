#!/usr/bin/env python3
"""Faults made from outside against one copy's keeping of results, the save_driver: system
calls failed by strace, things planted at the names beside the file, another copy holding
the fold's lock, a second user, group-writable folders, FAT32 and exFAT through FUSE.

One table of cases. Each case gets a folder of its own holding a file with one entry and
runs its steps: driver commands whose words and stderr it checks, what a start shows and
what the file alone holds, both worked out from the results the case itself entered, and
looks at the files. Needs root (second users, owners, mounts).

A fault lands through strace's "-e inject=<call>:error=<ERRNO>:when=<n>". The n comes from a
run of the same command on a copy of the folder, traced: the call meant is found there by
what it does (the write of the table's bytes, the rename onto the journal's name), and the
faulty run's own trace must show that exactly that call failed.

Usage: save_faults.py <save_driver> [-k TEXT] [-v]
  -k: only the cases whose name holds TEXT; -v: every step as it passes
"""

import argparse
import os
import re
import select
import shutil
import stat
import subprocess
import sys
import tempfile
import time

INI = "zanto3d.ini"
# The names beside the file, as the save makes them.
LOCK = INI + ".lock"
JOURNAL = "." + INI + ".journal"
RECORD_PREFIX = "." + INI + ".rec-"

# The entry every case's file starts with; the table's bytes begin with its first key.
ANNA = ("Anna", 900)
ANNA_BYTES = b"slScore1=900\r\nslName1=Anna\r\nslTime1=00:09:00\r\nslLevel1=3\r\n"
TABLE_BEGINS = "slScore1="

MAX_NAME = 255          # the longest name the table keeps
RECORD_LIMIT = 64 * 1024  # a larger record is no record
RANKS = 20

NOBODY = 65534
STRANGER = 4243  # a user without an account: someone else's files
RUN_TIMEOUT = 30  # seconds for one driver run: one that takes longer hangs
# The close under a held lock waits 500 ms and must not wait the default 2 s.
SHORT_WAIT_MS = 500
SHORT_WAIT_BOUND = 1.8

# LeakSanitizer cannot run under strace's ptrace.
ENV = dict(os.environ, LC_ALL="C.UTF-8",
           ASAN_OPTIONS=":".join(filter(None, (os.environ.get("ASAN_OPTIONS"), "detect_leaks=0"))))


class Failed(Exception):
    pass


class NoSuchCall(Failed):
    """The traced run made no call of the kind a fault was meant for."""


class Ran:
    def __init__(self, cmd, out, err):
        self.cmd, self.out, self.err = cmd, out, err
        self.words = out.split()
        self.lines = out.splitlines()


# ---------------------------------------------------------------------------------------
# Finding the call a fault is meant for, in a trace made with -f -y.

CALL = re.compile(r"^(\d+)\s+(\w+)\((.*)\)\s+=\s+(.*)$")
FD = re.compile(r"^(\d+)<(.*?)>")
STRINGS = re.compile(r'"((?:[^"\\]|\\.)*)"')
RENAMES = ("rename", "renameat", "renameat2")


class Call:
    def __init__(self, tid, name, args, ret):
        self.tid, self.name, self.args, self.ret = tid, name, args, ret

    def fd_path(self):
        match = FD.match(self.args)
        return match.group(2) if match else None

    def last_name(self):
        strings = STRINGS.findall(self.args)
        return os.path.basename(strings[-1]) if strings else None

    def ok(self):
        return self.ret.split()[0] == "0"


def read_calls(log):
    calls = []
    with open(log, encoding="utf-8", errors="replace") as text:
        for line in text:
            match = CALL.match(line.rstrip("\n"))
            if match:
                calls.append(Call(*match.groups()))
    return calls


def first(calls, test, start=0):
    return next((i for i in range(start, len(calls)) if test(calls[i])), None)


def table_write(calls, folder):
    return first(calls, lambda c: c.name == "write" and re.match(r'\d+<[^>]*>(\(deleted\))?, "' + TABLE_BEGINS, c.args))


def table_fsync(calls, folder):
    written = table_write(calls, folder)
    if written is None:
        return None
    fd = FD.match(calls[written].args).group(0)
    return first(calls, lambda c: c.name in ("fsync", "fdatasync") and c.args.startswith(fd), written)


def rename_onto(test):
    return lambda calls, folder: first(calls, lambda c: c.name in RENAMES and c.ok() and test(c.last_name()))


def folder_fsync_after(renamed):
    def find(calls, folder):
        at = renamed(calls, folder)
        if at is None:
            return None
        return first(calls, lambda c: c.name in ("fsync", "fdatasync") and c.fd_path() == folder, at)
    return find


class Target:
    """A call of the save, found by what it does; `calls` are those its trace needs. A fault
    for every such call from the first on hits only calls that match `each`."""

    def __init__(self, text, calls, find, each=None):
        self.text, self.calls, self.find = text, calls, find
        self.each = re.compile(each) if each else None


RECORD_RENAMED = rename_onto(lambda name: name.startswith(RECORD_PREFIX))
TABLE_RENAMED = rename_onto(lambda name: name == INI)
ANY_RENAME = RENAMES + ("fsync", "fdatasync")

TABLE_WRITE = Target("the table's write", ("write",), table_write)
TABLE_FSYNC = Target("the table's fsync", ("write", "fsync", "fdatasync"), table_fsync)
JOURNAL_RENAME = Target("the journal's rename", RENAMES, rename_onto(lambda name: name == JOURNAL))
TABLE_RENAME = Target("the table's rename", RENAMES, TABLE_RENAMED)
LOCK_OPEN = Target("the lock's open", ("openat", "open"),
                   lambda calls, folder: first(calls, lambda c: c.name in ("openat", "open") and c.last_name() == LOCK))
RECORD_FOLDER_SYNC = Target("the folder's fsync after the record's rename", ANY_RENAME,
                            folder_fsync_after(RECORD_RENAMED))
TABLE_FOLDER_SYNC = Target("the folder's fsync after the table's rename", ANY_RENAME,
                           folder_fsync_after(TABLE_RENAMED))
RECORD_UNLINK = Target("the record's unlink", ("unlinkat", "unlink"),
                       lambda calls, folder: first(calls, lambda c: c.name in ("unlinkat", "unlink")
                                                   and (c.last_name() or "").startswith(RECORD_PREFIX)))
# glibc's opendir asks fcntl for the folder's flags: those calls must go through.
RECORD_LOCK = Target("every record lock", ("fcntl",),
                     lambda calls, folder: first(calls, lambda c: c.name == "fcntl" and "F_OFD_SETLK," in c.args),
                     r"^fcntl\(.*F_OFD_SETLK,")


def normalized(call, folder):
    """The call as it reads in any copy of the folder: paths, random names and the result left out."""
    text = call.name + "(" + call.args.replace(folder, "<dir>") + ")"
    # Random parts of names, and the inode numbers that stand for unnamed files.
    return re.sub(r"[0-9a-f]{16}|/#\d+", "<random>", text)


class Fault:
    """An error for one call of the save, or for every call of its kind from the first on."""

    def __init__(self, target, error, every=False):
        self.target, self.error, self.every = target, error, every

    def text(self):
        return "%s on %s" % (self.error, self.target.text)

    def wrap(self, ctx, cmd):
        """The command under strace with the fault, and the check of its trace afterwards."""
        reference = ctx.folder + ".ref"
        subprocess.run(["cp", "-a", ctx.folder, reference], check=True)
        log = os.path.join(ctx.base, "reference.strace")
        try:
            traced = [arg.replace(ctx.folder, reference) for arg in cmd]
            subprocess.run(strace(log, self.target.calls) + traced, capture_output=True, env=ENV, timeout=RUN_TIMEOUT)
            calls = read_calls(log)
            at = self.target.find(calls, os.path.realpath(reference))
            if at is None:
                raise NoSuchCall("the run makes no call that is %s" % self.target.text)
            meant = calls[at]
            when = sum(1 for c in calls[:at + 1] if c.tid == meant.tid and c.name == meant.name)
            expected = normalized(meant, os.path.realpath(reference))
        finally:
            shutil.rmtree(reference, ignore_errors=True)
        option = "inject=%s:error=%s:when=%d%s" % (meant.name, self.error, when, "+" if self.every else "")
        fault_log = os.path.join(ctx.base, "fault.strace")

        def check():
            injected = [c for c in read_calls(fault_log) if "(INJECTED)" in c.ret]
            landed = [normalized(c, ctx.real_folder) for c in injected]
            if not injected:
                raise Failed("the fault (%s) was never injected" % self.text())
            if self.every:
                wrong = [c for c in injected if not self.target.each.search(c.name + "(" + c.args)]
                if wrong:
                    raise Failed("the fault meant for %s also hit %s"
                                 % (self.target.text, normalized(wrong[0], ctx.real_folder)))
            elif landed != [expected]:
                raise Failed("the fault meant for %s landed on %s" % (expected, landed))

        return strace(fault_log, (meant.name,), option) + cmd, check


def strace(log, calls, *options):
    traced = ["strace", "-f", "-qq", "-y", "-s", "32", "-o", log, "-e", "trace=" + ",".join("?" + c for c in calls)]
    for option in options:
        traced += ["-e", option]
    return traced + ["--"]


# ---------------------------------------------------------------------------------------
# The driver and what a case keeps track of.

class Driver:
    def __init__(self, path):
        self.path = path

    def run(self, ctx, args, user=None, umask=None, fault=None, background=False):
        cmd = [self.path, ctx.ini] + [str(a) for a in args]
        if user is not None:
            cmd = ["setpriv", "--reuid=%d" % user[0], "--regid=%d" % user[1], "--clear-groups", "--"] + cmd
        check = None
        if fault is not None:
            cmd, check = fault.wrap(ctx, cmd)
        mask = -1 if umask is None else umask
        if background:
            return subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=ENV, umask=mask)
        try:
            done = subprocess.run(cmd, capture_output=True, env=ENV, umask=mask, timeout=RUN_TIMEOUT)
        except subprocess.TimeoutExpired:
            raise Failed("%s hung" % " ".join(cmd))
        ran = Ran(cmd, done.stdout.decode("utf-8", "replace"), done.stderr.decode("utf-8", "replace"))
        ctx.ran.append(ran)
        if done.returncode != 0:
            raise Failed("%s ended with %d" % (" ".join(cmd), done.returncode))
        if check:
            check()
        return ran

    def play(self, ctx, score, name, wait=None, **how):
        return self.run(ctx, ["play", score, name] + ([wait] if wait is not None else []), **how)

    def enter(self, ctx, score, name, **how):
        return self.run(ctx, ["enter", score, name], **how)

    def close(self, ctx, wait=None, **how):
        return self.run(ctx, ["close"] + ([wait] if wait is not None else []), **how)

    def rows(self, ctx, **how):
        return self.run(ctx, ["rows"], **how)

    def filerows(self, ctx, **how):
        return self.run(ctx, ["filerows"], **how)

    def hold(self, ctx, seconds):
        return self.run(ctx, ["hold", seconds], background=True)


class Context:
    def __init__(self, driver, base, case):
        self.driver, self.base, self.case = driver, base, case
        self.folder = os.path.join(base, "spiel")
        self.ini = os.path.join(self.folder, INI)
        self.filed = []    # the entries the file holds, as (name, score)
        self.pending = []  # results kept beside it, not yet in the file
        self.ran = []
        self.user = None   # the case's own user, where it has one
        self.holder = None
        self.cleanups = []
        self.remembered = {}

    @property
    def real_folder(self):
        return os.path.realpath(self.folder)

    def kept(self, name, score):
        self.pending.append((name, score))

    def folded(self):
        self.filed += self.pending
        self.pending = []

    def path(self, name):
        return os.path.join(self.folder, name)

    def names(self):
        return sorted(os.listdir(self.folder))

    def records(self):
        # A name too long to carry a suffix gives its records a hashed prefix of their own.
        return [n for n in self.names() if n.startswith(".") and ".rec-" in n]


def rows_of(entries):
    best = sorted(entries, key=lambda e: -e[1])[:RANKS]
    return ["%s:%d" % entry for entry in best]


def told(ran, said=(), unsaid=(), once=(), ctx=None):
    for text in said:
        text = text(ctx) if callable(text) else text
        if text not in ran.err:
            raise Failed("stderr does not say %r:\n%s" % (text, ran.err))
    for text in unsaid:
        if text in ran.err:
            raise Failed("stderr says %r:\n%s" % (text, ran.err))
    for text in once:
        if ran.err.count(text) != 1:
            raise Failed("stderr says %r %d times, not once:\n%s" % (text, ran.err.count(text), ran.err))


# ---------------------------------------------------------------------------------------
# Steps.

class Step:
    def __init__(self, user=None, umask=None, fault=None, said=(), unsaid=(), once=()):
        self.user, self.umask, self.fault = user, umask, fault
        self.said, self.unsaid, self.once = said, unsaid, once

    def how(self, ctx):
        user = ctx.user if self.user == "own" else self.user
        return dict(user=user, umask=self.umask, fault=self.fault)

    def suffix(self):
        return (" as %s" % (self.user if self.user == "own" else self.user[0]) if self.user else "") + \
               (" under %s" % self.fault.text() if self.fault else "")


class Play(Step):
    """A whole run: start, the entry, the close; the entry's word, then the close's."""

    def __init__(self, score, name, words=("kept", "folded"), wait=None, **kw):
        super().__init__(**kw)
        self.score, self.name, self.words, self.wait = score, name, words, wait

    def text(self):
        return "play %d %s -> %s%s" % (self.score, self.name, " ".join(self.words), self.suffix())

    def run(self, ctx):
        ran = ctx.driver.play(ctx, self.score, self.name, self.wait, **self.how(ctx))
        if tuple(ran.words) != tuple(self.words):
            raise Failed("printed %r:\n%s" % (ran.out, ran.err))
        told(ran, self.said, self.unsaid, self.once, ctx)
        if ran.words[0] == "kept" or ran.words[1] == "folded":
            ctx.kept(self.name, self.score)
        if ran.words[1] == "folded":
            ctx.folded()


class Enter(Step):
    def __init__(self, score, name, word="kept", **kw):
        super().__init__(**kw)
        self.score, self.name, self.word = score, name, word

    def text(self):
        return "enter %d %s -> %s%s" % (self.score, self.name, self.word, self.suffix())

    def run(self, ctx):
        ran = ctx.driver.enter(ctx, self.score, self.name, **self.how(ctx))
        if ran.words != [self.word]:
            raise Failed("printed %r:\n%s" % (ran.out, ran.err))
        told(ran, self.said, self.unsaid, self.once, ctx)
        if self.word == "kept":
            ctx.kept(self.name, self.score)


class Close(Step):
    def __init__(self, word="folded", wait=None, within=None, **kw):
        super().__init__(**kw)
        self.word, self.wait, self.within = word, wait, within

    def text(self):
        return "close%s -> %s%s" % ("" if self.wait is None else " %d" % self.wait, self.word, self.suffix())

    def run(self, ctx):
        began = time.monotonic()
        ran = ctx.driver.close(ctx, self.wait, **self.how(ctx))
        took = time.monotonic() - began
        if ran.words != [self.word]:
            raise Failed("printed %r:\n%s" % (ran.out, ran.err))
        if self.within is not None and took > self.within:
            raise Failed("took %.2f s, more than %.1f s" % (took, self.within))
        told(ran, self.said, self.unsaid, self.once, ctx)
        if self.word == "folded":
            ctx.folded()


class Rows(Step):
    """What a start shows: the file's entries and every result kept beside it, each once."""

    def __init__(self, nothing=False, **kw):
        super().__init__(**kw)
        self.nothing = nothing

    def text(self):
        return "rows" + (" show nothing" if self.nothing else "") + self.suffix()

    def run(self, ctx):
        ran = ctx.driver.rows(ctx, **self.how(ctx))
        expected = [] if self.nothing else rows_of(ctx.filed + ctx.pending)
        if ran.lines != expected:
            raise Failed("rows %r, not %r\n%s" % (ran.lines, expected, ran.err))
        told(ran, self.said, self.unsaid, self.once, ctx)


class FileRows(Step):
    """The file alone: what the folds so far took in, each once."""

    def text(self):
        return "filerows" + self.suffix()

    def run(self, ctx):
        ran = ctx.driver.filerows(ctx, **self.how(ctx))
        if ran.lines != rows_of(ctx.filed):
            raise Failed("file rows %r, not %r" % (ran.lines, rows_of(ctx.filed)))


class Hold(Step):
    """Another copy holds the fold's lock, until Release."""

    def text(self):
        return "another copy holds the lock"

    def run(self, ctx):
        ctx.holder = ctx.driver.hold(ctx, 60)
        ready, _, _ = select.select([ctx.holder.stdout], [], [], RUN_TIMEOUT)
        line = ctx.holder.stdout.readline().decode() if ready else ""
        if line.strip() != "held":
            raise Failed("the holder printed %r" % line)


class Release(Step):
    def text(self):
        return "the holder ends"

    def run(self, ctx):
        ctx.holder.kill()
        ctx.holder.wait()
        ctx.holder = None


class Copies(Step):
    """Copies of one user's game playing at once, each with its own result."""

    def __init__(self, count, **kw):
        super().__init__(**kw)
        self.count = count

    def text(self):
        return "%d copies play at once under umask %04o%s" % (self.count, self.umask, self.suffix())

    def run(self, ctx):
        copies = [(100 + i, "K%d" % i) for i in range(self.count)]
        started = [ctx.driver.play(ctx, score, name, background=True, **self.how(ctx)) for score, name in copies]
        for (score, name), process in zip(copies, started):
            try:
                out, err = process.communicate(timeout=RUN_TIMEOUT)
            except subprocess.TimeoutExpired:
                process.kill()
                process.communicate()
                raise Failed("copy %s hung" % name)
            words = out.decode().split()
            if len(words) != 2 or words[0] != "kept" or words[1] not in ("folded", "waiting"):
                raise Failed("copy %s printed %r:\n%s" % (name, out.decode(), err.decode()))
            ctx.kept(name, score)


class Do(Step):
    def __init__(self, text, act):
        super().__init__()
        self._text, self.act = text, act

    def text(self):
        return self._text

    def run(self, ctx):
        self.act(ctx)


class Check(Do):
    pass


def records(count):
    def check(ctx):
        if len(ctx.records()) != count:
            raise Failed("%d records beside the file, not %d: %s" % (len(ctx.records()), count, ctx.names()))
    return Check("%d record%s beside the file" % (count, "" if count == 1 else "s"), check)


def journal_names_every_record(ctx):
    if not os.path.isfile(ctx.path(JOURNAL)):
        raise Failed("no journal beside the file: %s" % ctx.names())
    text = read(ctx.path(JOURNAL)).decode("latin-1")
    missing = [name for name in ctx.records() if name not in text]
    if not ctx.records() or missing:
        raise Failed("the journal does not name %s:\n%s" % (missing or "a record", text))


def nothing_left(ctx):
    table = os.path.basename(ctx.ini)
    left = [n for n in ctx.names() if n not in (table, table + ".lock")]
    if left:
        raise Failed("left beside the file: %s" % left)


JOURNAL_NAMES_THEM = Check("the journal names every record", journal_names_every_record)
NOTHING_LEFT = Check("nothing beside the file but the lock", nothing_left)


def unchanged(ctx):
    now = {name: read(os.path.join(ctx.remembered["folder"], name)) for name in os.listdir(ctx.remembered["folder"])}
    if now != ctx.remembered["files"]:
        raise Failed("the folder changed: %s" % sorted(now))


def read(path):
    with open(path, "rb") as f:
        return f.read()


def write(path, data, owner=None, mode=0o644):
    """mode None: where the file system keeps no modes."""
    with open(path, "wb") as f:
        f.write(data)
    if mode is not None:
        os.chmod(path, mode)
    if owner:
        os.chown(path, *owner)


# ---------------------------------------------------------------------------------------
# Folders the cases start from.

def plain_folder(ctx, owner=(0, 0), mode=0o700, table=True):
    os.makedirs(ctx.folder)
    os.chmod(ctx.folder, mode)
    os.chown(ctx.folder, *owner)
    if table:
        write(ctx.ini, ANNA_BYTES, owner)
        ctx.filed = [ANNA]


def nobodys(table_rights=None):
    """A folder of user 65534; her table with the owner, group and mode given, or none yet."""
    def make(ctx):
        plain_folder(ctx, (NOBODY, NOBODY), table=False)
        if table_rights:
            uid, gid, mode = table_rights
            write(ctx.ini, ANNA_BYTES, (uid, gid))
            os.chmod(ctx.ini, mode)
            ctx.filed = [ANNA]
    return make


def own_group_folder(second_member):
    """A 0775 folder of a user made for the case, in the group made with her; with a second
    user in that group where asked."""
    def make(ctx):
        tag = "zft%d%s" % (os.getpid() % 100000, ctx.case.tag)
        add_user(ctx, tag + "a", "--user-group")
        pw = user_ids(tag + "a")
        if second_member:
            add_user(ctx, tag + "b", "--no-user-group")
            subprocess.run(["usermod", "-a", "-G", tag + "a", tag + "b"], check=True, capture_output=True)
        ctx.user = pw
        plain_folder(ctx, pw, 0o775)
        os.chmod(ctx.folder, 0o775)  # past the umask
    return make


def add_user(ctx, name, group_option):
    subprocess.run(["useradd", "--no-create-home", "--shell", "/usr/sbin/nologin", group_option, name],
                   check=True, capture_output=True)

    def remove():
        subprocess.run(["userdel", name], capture_output=True)
        subprocess.run(["groupdel", name], capture_output=True)  # where userdel left it
    ctx.cleanups.append(remove)


def user_ids(name):
    out = subprocess.run(["id", "-u", name], check=True, capture_output=True, text=True).stdout
    gid = subprocess.run(["id", "-g", name], check=True, capture_output=True, text=True).stdout
    return int(out), int(gid)


def foreign_folder(ctx):
    """Another user's folder in a shared sticky one, with her table and a record of hers."""
    shared = os.path.join(ctx.base, "shared")
    os.makedirs(shared)
    os.chmod(shared, 0o1777)
    ctx.folder = os.path.join(shared, "zanto3d")
    ctx.ini = os.path.join(ctx.folder, INI)
    plain_folder(ctx, (STRANGER, STRANGER), 0o755)
    record = template_record(ctx, "Fremd", 800)
    write(ctx.path(record[0]), record[1], (STRANGER, STRANGER), 0o644)
    ctx.remembered = {"folder": ctx.folder, "files": {n: read(ctx.path(n)) for n in os.listdir(ctx.folder)}}
    ctx.filed = []


def template_record(ctx, name, score):
    """A record as the driver writes one, made in a folder of its own: its name and bytes."""
    scratch = Context(ctx.driver, tempfile.mkdtemp(dir=ctx.base), ctx.case)
    plain_folder(scratch, table=False)
    ctx.driver.enter(scratch, score, name)
    made = scratch.records()
    if len(made) != 1:
        raise Failed("the template record was not made: %s" % scratch.names())
    return made[0], read(scratch.path(made[0]))


class Mounts:
    """FAT32 through fusefat and exFAT through exfat-fuse on a loop device, made once."""

    def __init__(self, root):
        self.root, self.made, self.loop = root, {}, None

    def folder(self, kind):
        if kind not in self.made:
            self.made[kind] = self.mount(kind)
        return self.made[kind]

    def mount(self, kind):
        if not os.path.exists("/dev/fuse"):
            raise Failed("no /dev/fuse here: %s cannot be mounted" % kind)
        image = os.path.join(self.root, kind + ".img")
        point = os.path.join(self.root, kind)
        os.mkdir(point)
        subprocess.run(["truncate", "-s", "64M", image], check=True)
        if kind == "fat32":
            commands = [["mkfs.vfat", "-F", "32", "-n", "ZANTO", image],
                        # rw+ mounts read-write; fusefat prints the volume's details
                        ["fusefat", "-o", "rw+", image, point]]
        else:
            # exfat-fuse asks FUSE for a block device: a plain image will not do.
            commands = [["mkfs.exfat", "-L", "ZANTO", image]]
        for command in commands:
            self.must(command)
        if kind == "exfat":
            self.loop = self.must(["losetup", "-f", "--show", image]).strip()
            self.must(["mount.exfat-fuse", "-o", "umask=022", self.loop, point])
        if subprocess.run(["mountpoint", "-q", point]).returncode != 0:
            raise Failed("%s is not mounted on %s" % (kind, point))
        return point

    @staticmethod
    def must(command):
        try:
            done = subprocess.run(command, capture_output=True, text=True)
        except FileNotFoundError:
            raise Failed("%s is missing (scripts/setup.sh installs it)" % command[0])
        if done.returncode != 0:
            raise Failed("%s failed: %s" % (" ".join(command), done.stderr))
        return done.stdout

    def unmount(self):
        for point in self.made.values():
            if subprocess.run(["fusermount3", "-u", point], capture_output=True).returncode != 0:
                subprocess.run(["fusermount3", "-u", "-z", point], capture_output=True)
        if self.loop:
            subprocess.run(["losetup", "-d", self.loop], capture_output=True)


MOUNTS = None
VERBOSE = False


def on_mount(kind):
    def make(ctx):
        ctx.folder = os.path.join(MOUNTS.folder(kind), ctx.case.tag)
        ctx.ini = os.path.join(ctx.folder, INI)
        os.mkdir(ctx.folder)
        write(ctx.ini, ANNA_BYTES, mode=None)
        ctx.filed = [ANNA]
    return make


# ---------------------------------------------------------------------------------------
# Obstacles at the names beside the file.

def make_obstacle(kind, name):
    def act(ctx):
        at = ctx.path(name)
        if kind == "folder":
            os.mkdir(at)
        elif kind == "FIFO":
            os.mkfifo(at)
        elif kind == "link to a FIFO":
            elsewhere = os.path.join(ctx.base, "fifo")
            os.mkfifo(elsewhere)
            os.symlink(elsewhere, at)
        elif kind == "device":
            os.mknod(at, 0o600 | stat.S_IFCHR, os.makedev(1, 3))
        else:  # another user's file that reads as a journal naming nothing
            write(at, b"Before=none\r\nAfter=none\r\n", (STRANGER, STRANGER), 0o600)
    return act


def remove_obstacle(name):
    def act(ctx):
        at = ctx.path(name)
        if os.path.isdir(at) and not os.path.islink(at):
            os.rmdir(at)
        else:
            os.remove(at)
    return act


# What can lie there, as the case names it, and the reason the messages give.
OBSTACLES = (("folder", "a folder", "keine gewöhnliche Datei"),
             ("FIFO", "a FIFO", "keine gewöhnliche Datei"),
             ("link to a FIFO", "a link to a FIFO", "keine gewöhnliche Datei"),
             ("device", "a device", "keine gewöhnliche Datei"),
             ("another user's file", "another user's file", "gehört einem anderen Benutzer"))


def obstacle_steps(kind, text, why, name):
    path = lambda ctx: ctx.path(name)
    return [
        Do("%s at %s" % (text, name), make_obstacle(kind, name)),
        Play(500, "Bert", ("kept", "waiting"), said=(path, why, "bereit")),
        Rows(said=(path,)),
        FileRows(),
        records(1),
        Do("the %s goes" % kind, remove_obstacle(name)),
        Close("folded", unsaid=(name,)),
        Rows(),
        FileRows(),
        Close("folded"),
        FileRows(),
        NOTHING_LEFT,
    ]


# ---------------------------------------------------------------------------------------
# Records made by hand: too large, or with names far too long.

def hand_made_records(ctx):
    name, template = template_record(ctx, "VORLAGE", 1)
    prefix_end = name.rindex("-")
    ctx.remembered["big"] = []
    for i, (length, score) in enumerate([(9 * 1024 * 1024, 850), (9 * 1024 * 1024, 750), (1000, 800), (1000, 700)]):
        long_name = ("Zoë%d" % i) * (length // 4 + 1)
        long_name = long_name[:length]
        data = template.replace(b"VORLAGE", long_name.encode("cp1252")).replace(b"=1\r\n", b"=%d\r\n" % score)
        record = name[:prefix_end] + "-%016x" % (0xfeed0000 + i)
        write(ctx.path(record), data)
        if len(data) > RECORD_LIMIT:
            ctx.remembered["big"].append(record)
        else:
            ctx.kept(long_name[:MAX_NAME], score)


def each_big_record(ctx):
    return [ctx.path(name) for name in ctx.remembered["big"]]


class NamesBig(Step):
    """A start names every record too large to be one, and still shows the table."""

    def text(self):
        return "rows name each record over %d KiB, the table still read" % (RECORD_LIMIT // 1024)

    def run(self, ctx):
        Rows(unsaid=("nicht gelesen",)).run(ctx)
        for path in each_big_record(ctx):
            told(ctx.ran[-1], said=(path,))


# ---------------------------------------------------------------------------------------
# Owners and modes.

def owned_by(uid, table_gid=None, table_mode=None):
    def check(ctx):
        for name in ctx.names():
            info = os.lstat(ctx.path(name))
            if info.st_uid != uid:
                raise Failed("%s belongs to %d, not %d" % (name, info.st_uid, uid))
        info = os.stat(ctx.ini)
        if table_gid is not None and info.st_gid != table_gid:
            raise Failed("the table's group is %d, not %d" % (info.st_gid, table_gid))
        if table_mode is not None and stat.S_IMODE(info.st_mode) != table_mode:
            raise Failed("the table's mode is %04o, not %04o" % (stat.S_IMODE(info.st_mode), table_mode))
    return Check("every file belongs to %d%s" % (uid, "" if table_mode is None else
                                                 ", the table %d %04o" % (table_gid, table_mode)), check)


def forget_the_file(ctx):
    os.remove(ctx.ini)
    ctx.filed = []


# ---------------------------------------------------------------------------------------
# The table.

class Case:
    def __init__(self, name, steps, fixture, tag):
        self.name, self.steps, self.fixture = name, steps, fixture
        self.tag = tag  # short, for its folder and its users' names


NOBODY_IDS = (NOBODY, NOBODY)
OWN = "own"


def build_cases():
    cases = []

    def case(name, steps, fixture=plain_folder):
        cases.append(Case(name, steps, fixture, "c%d" % len(cases)))

    # A record the fold took in but could not remove: the journal holds it as taken, and no
    # later close takes it in again, while it stays or once it goes.
    for error, lasting in (("EIO", False), ("EPERM", True)):
        unlink = Fault(RECORD_UNLINK, error)
        case("a record that will not go (%s%s)" % (error, ", on every close" if lasting else ""), [
            Enter(500, "Bert"),
            Close("folded", fault=unlink),
            records(1),
            JOURNAL_NAMES_THEM,
        ] + [Close("folded", fault=unlink if lasting else None) for _ in range(3)] + [
            Rows(),
            FileRows(),
        ] + ([records(1), JOURNAL_NAMES_THEM, Close("folded")] if lasting else []) + [
            records(0),
            NOTHING_LEFT,
            Rows(),
            FileRows(),
        ])

    # Records are read only up to their limit, their names cut to the table's.
    case("records of 9 MB and names of 1000 characters", [
        Do("two records of 9 MB and two with names of 1000 characters", hand_made_records),
        NamesBig(),
        Close("folded"),
        NamesBig(),
        FileRows(),
        Enter(100, "Neu"),
        Close("folded"),
        NamesBig(),
        FileRows(),
    ])

    # Something at the lock's or the journal's name: named at start, the results wait beside
    # the file, and once it goes the next close takes them in once.
    for name in (LOCK, JOURNAL):
        for kind, text, why in OBSTACLES:
            case("%s at %s" % (text, name), obstacle_steps(kind, text, why, name))

    # A fold that fails before its table is in place drops nothing.
    for target in (TABLE_WRITE, TABLE_FSYNC, JOURNAL_RENAME, TABLE_RENAME):
        for error in ("EIO", "ENOSPC"):
            fault = Fault(target, error)
            case("%s fails with %s" % (target.text, error), [
                Play(700, "Cara", ("kept", "waiting"), fault=fault, said=("bereit",)),
                Play(500, "Bert", ("kept", "waiting"), fault=fault, said=("bereit",)),
                Rows(),
                FileRows(),
                records(2),
                Close("folded"),
                Rows(),
                FileRows(),
                NOTHING_LEFT,
            ])
    case("the lock's open fails with EMFILE", [
        Play(500, "Bert", ("kept", "waiting"), fault=Fault(LOCK_OPEN, "EMFILE"), said=("lässt sich nicht öffnen",)),
        Rows(),
        FileRows(),
        Close("folded"),
        FileRows(),
        NOTHING_LEFT,
    ])

    # The folder will not sync after a rename that went through: what was renamed counts.
    for target in (RECORD_FOLDER_SYNC, TABLE_FOLDER_SYNC):
        case("%s fails with EIO" % target.text, [
            Play(500, "Bert", fault=Fault(target, "EIO"), said=("vielleicht nicht",), unsaid=("nicht gespeichert",)),
            Rows(),
            FileRows(),
            Close("folded"),
            FileRows(),
            NOTHING_LEFT,
        ])

    # A file system without record locks: nothing is folded or removed, the player is told
    # once a close, every start shows all results.
    for error in ("ENOLCK", "EINVAL", "EOPNOTSUPP"):
        no_locks = Fault(RECORD_LOCK, error, every=True)
        case("no record locks (%s)" % error, [
            Play(500, "Bert", ("kept", "waiting"), fault=no_locks, once=("keine Dateisperren",)),
            Enter(400, "Cara", fault=no_locks, unsaid=("Dateisperren",)),
            Close("waiting", fault=no_locks, once=("keine Dateisperren",)),
            Rows(),
            FileRows(),
            records(2),
            Close("waiting", fault=no_locks),
            records(2),
            Rows(),
        ])

    # Another copy holds the lock: the close waits as long as asked, the results stay
    # beside the file and show at every start; the close after the holder's takes them in.
    case("the lock held by another copy", [
        Enter(500, "Bert"),
        Hold(),
        Close("waiting", wait=SHORT_WAIT_MS, within=SHORT_WAIT_BOUND, said=("anderen Kopie",)),
        Play(400, "Cara", ("kept", "waiting"), wait=SHORT_WAIT_MS),
        records(2),
        Rows(),
        FileRows(),
        Release(),
        Close("folded"),
        Rows(),
        FileRows(),
        NOTHING_LEFT,
    ])

    # Root with a user's home: what it writes there is hers, and she goes on with it.
    # She herself cannot give her table a group she is not in: it gets her own.
    for player, text, rights, gid, mode in (
            (None, "no table yet", None, NOBODY, 0o644),
            (None, "her table in another group, 0640", (NOBODY, STRANGER, 0o640), STRANGER, 0o640),
            (None, "her table with set-id bits", (NOBODY, NOBODY, 0o6755), NOBODY, 0o755),
            (NOBODY_IDS, "her table in another group, played by her", (NOBODY, STRANGER, 0o640), NOBODY, 0o640)):
        case("%s a folder of user 65534, %s" % ("her own run in" if player else "root in", text), [
            Play(500, "Bert", umask=0o022, user=player),
            owned_by(NOBODY, gid, mode),
            Enter(400, "Cara", user=player),
            owned_by(NOBODY),
            Close("folded", user=NOBODY_IDS),
            Rows(user=NOBODY_IDS),
            FileRows(),
            NOTHING_LEFT,
        ], fixture=nobodys(rights))

    # Copies of one user at once under any umask keep every result, and the fold goes on.
    for mask in (0o022, 0o077, 0o200, 0o277):
        for count in (2, 16):
            case("%d copies under umask %04o" % (count, mask), [
                Copies(count, umask=mask, user=NOBODY_IDS),
                Play(1, "Z", umask=mask, user=NOBODY_IDS),
                Rows(user=NOBODY_IDS),
                FileRows(),
                NOTHING_LEFT,
            ], fixture=nobodys((NOBODY, NOBODY, 0o644)))

    # Another user's folder is never used: nothing read from it, nothing written to it.
    case("another user's folder", [
        Play(100, "Ich", ("memory", "failed"), user=NOBODY_IDS, said=("gehört einem anderen Benutzer",)),
        Check("her folder as it was", unchanged),
        Rows(nothing=True, user=NOBODY_IDS, said=("gehört einem anderen Benutzer",)),
        Enter(100, "Ich", "memory", user=NOBODY_IDS),
        Close("failed", user=NOBODY_IDS),
        Check("her folder as it was", unchanged),
    ], fixture=foreign_folder)

    # A chain of links to the table is followed only where no one else could have made or
    # changed any part of it; otherwise nothing it leads to is read or written.
    for weak, followed in (("", True), ("another user's link in the middle", False),
                           ("the middle link in a folder others may write", False),
                           ("its end in a folder of another user", False)):
        case("a chain of links to the table" + (", " + weak if weak else ", all the player's"), [
            Play(500, "Bert", ("kept", "folded") if followed else ("memory", "failed")),
            Check("the links still links, the end %s" % ("holds the table" if followed else "as it was"),
                  lambda ctx, followed=followed: chain_end(ctx, followed)),
            Rows(nothing=not followed),
            FileRows(),
        ], fixture=link_chain(weak))

    # A group-writable folder is one only its owner may write where she is all of its group.
    case("a 0775 folder whose group is its owner alone", [
        Play(500, "Bert", user=OWN, unsaid=("beschreibbar",)),
        Enter(400, "Cara", user=OWN),
        Rows(user=OWN),
        Close("folded", user=OWN),
        FileRows(),
        NOTHING_LEFT,
    ], fixture=own_group_folder(False))
    case("a 0775 folder whose group has a second member", [
        Play(500, "Bert", ("memory", "failed"), user=OWN, said=("ist für andere beschreibbar",)),
        Check("nothing written", nothing_but_table),
        Rows(nothing=True, user=OWN, said=("ist für andere beschreibbar",)),
    ], fixture=own_group_folder(True))

    # The player's own word: a table without write permission stays as it is, results wait.
    for who in (None, NOBODY_IDS):
        def read_only(ctx, who=who):
            plain_folder(ctx, who or (0, 0))
            os.chmod(ctx.ini, 0o444)
        case("a read-only table%s" % (" of user 65534" if who else ""), [
            Play(500, "Bert", ("kept", "waiting"), user=who, said=("schreibgeschützt",)),
            Check("the table as it was", lambda ctx: same_bytes(ctx.ini, ANNA_BYTES)),
            Rows(user=who),
            FileRows(),
            Do("the table made writable", lambda ctx: os.chmod(ctx.ini, 0o644)),
            Close("folded", user=who),
            Rows(user=who),
            FileRows(),
            NOTHING_LEFT,
        ], fixture=read_only)

    # The file removed while the game runs: the results kept since come back, once.
    case("the table removed between the entry and the close", [
        Enter(100, "Neu"),
        Do("the table is removed", forget_the_file),
        Close("folded"),
        Rows(),
        FileRows(),
        NOTHING_LEFT,
    ])

    # A program name as long as a file name may be: the names beside its file stay within
    # the limit.
    case("a table name of 250 bytes", [
        Play(100, "Lang"),
        Play(200, "Länger"),
        Enter(300, "Dritte"),
        records(1),
        Rows(),
        Close("folded"),
        FileRows(),
        NOTHING_LEFT,
    ], fixture=long_name)

    # FAT32 and exFAT keep no owners and no modes, and cannot make unnamed files.
    for kind in ("fat32", "exfat"):
        case("the table on %s" % kind, [
            Play(600, "Cara"),
            Enter(500, "Bert"),
            Rows(),
            Close("folded"),
            Rows(),
            FileRows(),
            NOTHING_LEFT,
        ], fixture=on_mount(kind))
    return cases


def link_chain(weak):
    """config/zanto3d.ini -> links/zanto3d.ini -> home/notes.txt, a file of the player's with
    no table in it; one part of the chain made weak where asked."""
    def make(ctx):
        for folder in ("config", "links", "home"):
            os.mkdir(os.path.join(ctx.base, folder), 0o755)
        notes = os.path.join(ctx.base, "home", "notes.txt")
        write(notes, NOTES)
        middle = os.path.join(ctx.base, "links", INI)
        os.symlink(notes, middle)
        ctx.folder = os.path.join(ctx.base, "config")
        ctx.ini = os.path.join(ctx.folder, INI)
        os.symlink(middle, ctx.ini)
        ctx.remembered = {"notes": notes, "links": (ctx.ini, middle)}
        if weak.startswith("another user's link"):
            os.lchown(middle, STRANGER, STRANGER)
        elif weak.startswith("the middle link in a folder"):
            os.chmod(os.path.dirname(middle), 0o777)
        elif weak:
            os.chown(os.path.dirname(notes), STRANGER, STRANGER)
    return make


NOTES = b"Einkaufen\nMilch\0Rest"


def chain_end(ctx, followed):
    if not all(os.path.islink(link) for link in ctx.remembered["links"]):
        raise Failed("a link of the chain was replaced")
    held = read(ctx.remembered["notes"])
    if followed and b"slName1=Bert\r\n" not in held:
        raise Failed("the chain's end does not hold the table: %r" % held[:80])
    if not followed and held != NOTES:
        raise Failed("the chain's end was written: %r" % held[:80])


def long_name(ctx):
    plain_folder(ctx, table=False)
    ctx.ini = os.path.join(ctx.folder, "z" * 246 + ".ini")
    write(ctx.ini, ANNA_BYTES)
    ctx.filed = [ANNA]


def nothing_but_table(ctx):
    if ctx.names() != [INI] or read(ctx.ini) != ANNA_BYTES:
        raise Failed("the folder holds %s" % ctx.names())


def same_bytes(path, data):
    if read(path) != data:
        raise Failed("%s changed" % path)


CASES = build_cases()


# ---------------------------------------------------------------------------------------

def run_case(driver, root, case):
    base = tempfile.mkdtemp(prefix=case.tag + "-", dir=root)
    os.chmod(base, 0o755)
    ctx = Context(driver, base, case)
    step = None
    if VERBOSE:
        print("      %s" % case.name)
    try:
        case.fixture(ctx)
        for step in case.steps:
            step.run(ctx)
            if VERBOSE:
                print("      passed: %s" % step.text())
        return ctx, None, None
    except Failed as failure:
        return ctx, step, failure
    except OSError as error:  # a file the case looks at is not where it should be
        return ctx, step, Failed("%s: %s" % (type(error).__name__, error))
    finally:
        if ctx.holder:
            ctx.holder.kill()
            ctx.holder.wait()
        for cleanup in reversed(ctx.cleanups):
            cleanup()


def main():
    global MOUNTS
    parser = argparse.ArgumentParser()
    parser.add_argument("driver")
    parser.add_argument("-k", default="")
    parser.add_argument("-v", action="store_true", help="every case's steps as they pass")
    args = parser.parse_args()
    global VERBOSE
    VERBOSE = args.v
    if os.geteuid() != 0:
        sys.exit("FAIL: needs root: the cases act as other users, give files away and mount")
    root = tempfile.mkdtemp(prefix="save_faults-")
    os.chmod(root, 0o755)
    MOUNTS = Mounts(root)
    failed = 0
    try:
        for case in CASES:
            if args.k not in case.name:
                continue
            ctx, step, failure = run_case(Driver(os.path.abspath(args.driver)), root, case)
            if failure is None:
                print("ok    %s" % case.name)
                continue
            failed += 1
            print("FAIL  %s\n      at: %s\n      %s" % (case.name, step.text() if step else "its folder",
                                                      str(failure).replace("\n", "\n      ")))
            if os.path.isdir(ctx.folder):
                print("      files: %s" % ctx.names())
    finally:
        MOUNTS.unmount()
        shutil.rmtree(root, ignore_errors=True)
    print("%d of %d cases failed" % (failed, len([c for c in CASES if args.k in c.name])))
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
