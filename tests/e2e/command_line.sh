#!/usr/bin/env bash
# "--help" and "--version" answer in German on standard output and end with status 0, before
# any window: no display is there to open one, and no settings file, beside the program or
# in the user's folders, appears. An answer that cannot be written is not a success. Without
# them and without a display, the game says in German that it needs one.
# Usage: command_line.sh <program> <version the build embeds>
set -euo pipefail
program=$1
version=$2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/../e2e/preamble.sh"

mkdir "$work/bin" "$work/home"
cp "$program" "$work/bin/zanto3d"
# No display of any kind: a program that started the toolkit would fail here.
run() {
  env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" \
    "$work/bin/zanto3d" "$@"
}

# Each case: the arguments, then a line the answer must hold.
cases=(
  "--help|Aufruf: zanto3d [--help | --version]"
  "--version|3d-Zanto $version"
  "--bogus --help|  --version  die Version anzeigen und beenden"
  "-x --version --help|3d-Zanto $version"
)
for entry in "${cases[@]}"; do
  read -r -a args <<<"${entry%%|*}"
  expected=${entry#*|}
  status=0
  out=$(run "${args[@]}" 2>"$work/err") || status=$?
  [ "$status" -eq 0 ] || fail "${args[*]}: status $status: $(cat "$work/err")"
  grep -qxF -- "$expected" <<<"$out" || fail "${args[*]}: no line '$expected' in: $out"
  [ -s "$work/err" ] && fail "${args[*]}: wrote to standard error: $(cat "$work/err")"
done
# German, in UTF-8.
run --help | grep -q 'Ohne diese Optionen öffnet sich das Spiel' || fail "the help is not the German text"
run --version | grep -qx 'Copyright © 2026 die Autoren von 3d-Zanto' || fail "no copyright line"

[ "$(ls -A "$work/bin")" = zanto3d ] || fail "files beside the program: $(ls -A "$work/bin")"
[ -z "$(ls -A "$work/home")" ] || fail "files in the user's folder: $(find "$work/home")"

# After "--" the options are only words, which the game ignores: it tries to open its window.
status=0
run -- --help >"$work/out" 2>&1 || status=$?
[ "$status" -ne 0 ] || fail "'-- --help' answered instead of starting the game"
grep -q 'Aufruf' "$work/out" && fail "'-- --help' printed the help"

# Without a window system Qt could start, one German line on standard error and status 1, in
# place of Qt's English abort; nothing is written. Each case: what the environment names.
unused=90
while [ -e "/tmp/.X11-unix/X$unused" ] || [ -e "/tmp/.X$unused-lock" ]; do unused=$((unused + 1)); done
mkdir -m 700 "$work/runtime"
no_display=(
  "-u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM"
  "-u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=:$unused"
  "-u DISPLAY QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=zanto-nowhere"
  "-u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb;wayland"
)
for entry in "${no_display[@]}"; do
  read -r -a settings <<<"$entry"
  status=0
  env "${settings[@]}" HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" XDG_RUNTIME_DIR="$work/runtime" \
    "$work/bin/zanto3d" >"$work/out" 2>"$work/err" || status=$?
  [ "$status" -eq 1 ] || fail "$entry: status $status: $(cat "$work/err")"
  [ "$(wc -l <"$work/err")" -eq 1 ] || fail "$entry: not one line on standard error: $(cat "$work/err")"
  grep -q 'grafische Sitzung (X11 oder Wayland)' "$work/err" || fail "$entry: not the German line: $(cat "$work/err")"
  [ -s "$work/out" ] && fail "$entry: wrote to standard output: $(cat "$work/out")"
  [ -z "$(ls -A "$work/home")" ] || fail "$entry: files in the user's folder: $(find "$work/home")"
done

# Standard output on a full device: the answer is lost, so the status says so.
for option in --help --version; do
  status=0
  run "$option" >/dev/full 2>"$work/err" || status=$?
  [ "$status" -eq 1 ] || fail "$option to a full device: status $status"
  grep -q 'zanto3d: ' "$work/err" || fail "$option to a full device: nothing on standard error"
done
echo "--help and --version answered without a window or a file; without a display, one German line"
