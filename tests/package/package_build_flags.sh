#!/usr/bin/env bash
# The package's program is built with Debian's flags, and nothing of CMake's build types
# overrides them. Usage: package_build_flags.sh <work folder of build_package.sh>
set -euo pipefail
work=$1
commands=$work/release/compile_commands.json
deb=$(ls "$work"/deb/*.deb)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
failed=0

# Each compilation gets every flag of Debian's defaults, and no second optimisation level.
mapfile -t lines < <(grep '"command":' "$commands")
[ ${#lines[@]} -gt 0 ] || { echo "no compile commands in $commands"; exit 1; }
echo "${#lines[@]} compilations"
for flag in $(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS); do
  # The file-prefix map names the folder it was asked in; its presence is what counts.
  [[ $flag == -ffile-prefix-map=* ]] && flag=-ffile-prefix-map=
  missing=$(printf '%s\n' "${lines[@]}" | grep -cvF -- " $flag" || true)
  [ "$missing" = 0 ] || { echo "$missing compilations lack $flag"; failed=1; }
done
# Debian's flags bring warnings of their own (fortified functions whose result is dropped):
# none may be left.
warnings=$(grep -E '(warning|Warning):' "$work/build.log" || true)
[ -z "$warnings" ] || { echo "the build warns:"; printf '%s\n' "$warnings"; failed=1; }
levels=$(printf '%s\n' "${lines[@]}" | grep -oE ' -O[0-9s]' | sort -u | tr -d ' ' | tr '\n' ' ')
[ "$levels" = "-O2 " ] || { echo "optimisation levels: $levels"; failed=1; }

# What the linker and the fortified headers leave in the program.
dpkg-deb -x "$deb" "$out"
program=$out/usr/games/zanto3d
segments=$(readelf -lW "$program")
dynamic=$(readelf -d "$program")
symbols=$(readelf --dyn-syms -W "$program")
grep -q GNU_RELRO <<<"$segments" || { echo "program has no read-only relocations"; failed=1; }
grep -q BIND_NOW <<<"$dynamic" || { echo "program binds lazily"; failed=1; }
grep -qE '__[a-z]+_chk@' <<<"$symbols" || { echo "program calls no fortified functions"; failed=1; }
exit $failed
