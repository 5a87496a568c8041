#!/usr/bin/env bash
# A result reported kept, and a close reported folded, survive a power cut: every rename or
# removal another step counts on is followed by a sync of the folder before that step, and
# before the driver says its word. Seen from outside, in the system calls of an entry and of
# the close that folds it.
set -euo pipefail
driver=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/../e2e/preamble.sh"

[ "$("$driver" "$work/zanto3d.ini" play 100 Erste | tr '\n' ' ')" = "kept folded " ] \
  || fail "the first entry was not saved"
calls=rename,renameat,renameat2,unlink,unlinkat,fsync,fdatasync,syncfs,write
strace -f -y -qq -e trace=$calls -o "$work/enter.trace" \
  "$driver" "$work/zanto3d.ini" enter 200 Zweite >"$work/enter.said"
[ "$(cat "$work/enter.said")" = kept ] || fail "the entry was not kept: $(cat "$work/enter.said")"
# The close folds the record just written, so it goes through the journal.
strace -f -y -qq -e trace=$calls -o "$work/close.trace" \
  "$driver" "$work/zanto3d.ini" close >"$work/close.said"
[ "$(cat "$work/close.said")" = folded ] || fail "the close did not fold: $(cat "$work/close.said")"

python3 - "$work" <<'PY'
import re, sys
work = sys.argv[1]
CALL = re.compile(r'^\d+\s+(\w+)\((.*)\)\s+= (-?\d+)')

def events(name):
    """The trace as (what, detail, line): renamed onto / unlinked a name, synced the folder, said a word."""
    found = []
    for line in open("%s/%s.trace" % (work, name)).read().splitlines():
        call = CALL.match(line)
        if not call:
            continue
        what, args = call.group(1), call.group(2)
        if what != "write" and call.group(3) != "0":
            continue  # a call that failed changed nothing
        names = re.findall(r'"((?:[^"\\]|\\.)*)"', args)
        if what.startswith("rename"):
            found.append(("renamed", names[-1].rsplit("/", 1)[-1], line))
        elif what.startswith("unlink"):
            found.append(("unlinked", names[-1].rsplit("/", 1)[-1], line))
        elif what in ("fsync", "fdatasync", "syncfs") and re.match(r'\d+<%s>$' % re.escape(work), args):
            found.append(("synced", "", line))
        elif what == "write" and re.match(r'1<', args) and names:
            found.append(("said", names[0].replace("\\n", "").strip(), line))
    return found

def index(found, what, test, last=False):
    hits = [i for i, (w, detail, _) in enumerate(found) if w == what and test(detail)]
    return (hits[-1] if last else hits[0]) if hits else None

def check(name, steps):
    """steps: (why, the change, the step that counts on it); a folder sync must lie between."""
    found = events(name)
    trace = "\n".join(line for _, _, line in found)
    for why, (what, test, last), (later_what, later_test, _) in steps:
        done = index(found, what, test, last)
        later = index(found, later_what, later_test)
        if done is None or later is None or later < done:
            sys.exit("FAIL (%s): %s: the calls are missing or out of order in\n%s" % (name, why, trace))
        if not any(w == "synced" for w, _, _ in found[done + 1:later]):
            sys.exit("FAIL (%s): %s: no sync of the folder between\n  %s\n  %s\nin\n%s"
                     % (name, why, found[done][2], found[later][2], trace))
        print("%s: %s" % (name, why))

record = ("renamed", lambda n: n.startswith(".zanto3d.ini.rec-"), False)
journal = ("renamed", lambda n: n == ".zanto3d.ini.journal", False)
table = ("renamed", lambda n: n == "zanto3d.ini", False)
first_removed = ("unlinked", lambda n: n.startswith(".zanto3d.ini.rec-"), False)
last_removed = ("unlinked", lambda n: n.startswith(".zanto3d.ini.rec-"), True)
journal_gone = ("unlinked", lambda n: n == ".zanto3d.ini.journal", True)
check("enter", [
    ("the record is on the disk before the entry says kept", record, ("said", lambda w: w == "kept", False)),
])
check("close", [
    ("the journal is on the disk before the table is renamed", journal, table),
    ("the new table is on the disk before a record goes", table, first_removed),
    ("the records' removal is on the disk before the journal goes", last_removed, journal_gone),
    ("the fold is on the disk before the close says folded", journal_gone, ("said", lambda w: w == "folded", False)),
])
PY
