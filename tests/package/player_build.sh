#!/usr/bin/env bash
# What ./play installs and builds: no test tool among its packages, every test tool among the
# test packages (a fresh clone's ./check installs nothing else), and a configuration of the
# game alone that neither looks for the benchmark library nor makes a test program.
# Usage: player_build.sh <source folder>
set -euo pipefail
source=$(realpath "$1")
cd "$source"
source scripts/setup.sh
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
failed=0

listed() { local p; for p in "${@:2}"; do [ "$p" = "$1" ] && return 0; done; return 1; }
# The programs the tests run, and the benchmarks' library.
for tool in Xvfb xdotool xprop xmllint desktop-file-validate appstreamcli lintian weston openbox \
            valgrind clang++-14 /usr/lib/x86_64-linux-gnu/cmake/benchmark/benchmarkConfig.cmake \
            dbus-daemon /usr/libexec/at-spi-bus-launcher /usr/lib/python3/dist-packages/pyatspi/__init__.py; do
  if [[ $tool == /* ]]; then path=$tool; [ -e "$path" ] || path=; else path=$(command -v "$tool" || true); fi
  [ -n "$path" ] || { echo "$tool is not installed"; failed=1; continue; }
  package=$(dpkg -S "$(realpath "$path")" | cut -d: -f1)
  if listed "$package" "${zanto_packages[@]}"; then echo "./play installs $package ($tool)"; failed=1; fi
  listed "$package" "${zanto_test_packages[@]}" || { echo "$package ($tool) is in no package list"; failed=1; }
done

# The game alone, configured the way ./play does it, but with the benchmark library refused:
# a REQUIRED search for it would stop the configuration here.
cmake -S "$source" -B "$out/game" -DCMAKE_BUILD_TYPE=Release -DZANTO_PACKAGE_ONLY=ON \
      -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >"$out/configure.log" 2>&1 ||
  { cat "$out/configure.log"; echo "the game alone does not configure"; exit 1; }
targets=$(cmake --build "$out/game" --target help)
grep -qx '\.\.\. zanto3d' <<<"$targets" || { echo "no zanto3d target"; failed=1; }
extra=$(grep -E '^\.\.\. (tst_|bench_|soak|render_pit|fuzz_)' <<<"$targets" || true)
[ -z "$extra" ] || { echo "the game alone builds test programs too:"; echo "$extra"; failed=1; }
tests=$(ctest --test-dir "$out/game" -N | sed -n 's/^Total Tests: //p')
[ "$tests" = 0 ] || { echo "the game alone registers $tests tests"; failed=1; }
exit $failed
