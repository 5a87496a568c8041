#!/usr/bin/env bash
# Builds the .deb the way a distribution would: a Release build of its own, for /usr with the
# program in /usr/games, with Debian's hardening flags; CPack strips the program.
# Usage: build_package.sh <source folder> <work folder>; the package lands in <work>/deb.
set -euo pipefail
source=$1
work=$2
jobs=$(nproc)
[ "$jobs" -gt 15 ] && jobs=15

cmake -S "$source" -B "$work/release" \
  -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_BINDIR=games \
  -DZANTO_PACKAGE_ONLY=ON \
  "-DCMAKE_CXX_FLAGS=-D_FORTIFY_SOURCE=2 -fstack-protector-strong -fstack-clash-protection -fcf-protection" \
  "-DCMAKE_EXE_LINKER_FLAGS=-Wl,-z,relro -Wl,-z,now" >/dev/null
cmake --build "$work/release" --parallel "$jobs" >/dev/null
rm -rf "$work/deb"
(cd "$work/release" && cpack -G DEB -B "$work/deb" >/dev/null)
ls "$work"/deb/*.deb
