#!/usr/bin/env bash
# A save reported done survives a power cut: after the rename that puts the new file in place
# comes a sync of the folder that holds it, and the save reports only after that. Seen from
# outside, in the system calls of one save.
set -euo pipefail
driver=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/../e2e/preamble.sh"

"$driver" "$work/zanto3d.ini" play 100 Erste >/dev/null
strace -f -y -qq -e trace=rename,renameat,renameat2,fsync,fdatasync,syncfs,write -o "$work/trace" \
  "$driver" "$work/zanto3d.ini" play 200 Zweite >"$work/said"
[ "$(cat "$work/said")" = kept ] || fail "the save was not kept: $(cat "$work/said")"

python3 - "$work" <<'PY'
import re, sys
work = sys.argv[1]
lines = open(work + "/trace").read().splitlines()
renamed = [i for i, l in enumerate(lines)
           if re.search(r'rename(at2?)?\(.*"(?:[^"]*/)?zanto3d\.ini"(, \w+)?\)\s+= 0', l)]
if not renamed:
    sys.exit("FAIL: no rename onto zanto3d.ini in\n" + "\n".join(lines))
after = lines[renamed[-1] + 1:]
synced = [l for l in after if re.search(r'f(data)?sync\(\d+<' + re.escape(work) + r'>\)\s+= 0', l)]
if not synced:
    sys.exit("FAIL: the folder is not synced after the rename:\n" + "\n".join(after))
told = [i for i, l in enumerate(after) if re.search(r'write\(1<', l) and 'kept' in l]
first_sync = next(i for i, l in enumerate(after) if l in synced)
if told and told[0] < first_sync:
    sys.exit("FAIL: the save reported before the folder was synced")
print("the folder is synced after the rename: " + synced[0])
PY
