#!/usr/bin/env bash
# Builds the .deb the way a distribution would: a build of its own, for /usr with the program
# in /usr/games, with the flags dpkg-buildflags gives (Debian's optimisation and hardening; no
# build type of CMake's adds its own); CPack strips the program.
# Usage: build_package.sh <source folder> <work folder>; the package lands in <work>/deb.
set -euo pipefail
source=$(realpath "$1")
work=$(realpath -m "$2")
jobs=$(nproc)
[ "$jobs" -gt 15 ] && jobs=15

# Every hardening feature this dpkg knows, and two it does not know yet. Run from the source
# folder, whose path the flags then map to "." in what the build records.
flags() {
  (cd "$source" && DEB_BUILD_MAINT_OPTIONS=hardening=+all \
    DEB_CXXFLAGS_MAINT_APPEND="-fstack-clash-protection -fcf-protection" dpkg-buildflags --get "$1")
}
cmake -S "$source" -B "$work/release" \
  -DCMAKE_BUILD_TYPE=None \
  -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_BINDIR=games \
  -DZANTO_PACKAGE_ONLY=ON \
  "-DCMAKE_CXX_FLAGS=$(flags CPPFLAGS) $(flags CXXFLAGS)" \
  "-DCMAKE_EXE_LINKER_FLAGS=$(flags LDFLAGS)" >/dev/null
cmake --build "$work/release" --parallel "$jobs" >/dev/null
rm -rf "$work/deb"
(cd "$work/release" && cpack -G DEB -B "$work/deb" >/dev/null)
ls "$work"/deb/*.deb
