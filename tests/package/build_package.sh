#!/usr/bin/env bash
# Builds the .deb the way a distribution would: a build of its own, for /usr with the program
# in /usr/games, with the flags dpkg-buildflags gives (Debian's optimisation and hardening; no
# build type of CMake's adds its own); CPack strips the program.
# The package is reproducible: two builds of one source in any two folders give the same
# bytes. Every time it records is the changelog's, and neither folder's path is in the program.
# Usage: build_package.sh <source folder> <work folder>; the package lands in <work>/deb.
set -euo pipefail
source=$(realpath "$1")
work=$(realpath -m "$2")
jobs=$(nproc)
[ "$jobs" -gt 15 ] && jobs=15

# The time of the newest changelog entry, for CPack's file and archive times (it reads
# SOURCE_DATE_EPOCH) and for anything else in the build that asks for the time.
SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l "$source/data/debian/changelog" -STimestamp)
export SOURCE_DATE_EPOCH

# Every hardening feature this dpkg knows, and two it does not know yet. Run from the source
# folder, whose path the flags then map to "." in what the build records; the build folder,
# where the compiler runs and the moc files lie, is mapped the same way. The moc files include
# their headers through the include path (AUTOMOC_PATH_PREFIX), not by a way from the build
# folder up to the source that would name both.
flags() {
  (cd "$source" && DEB_BUILD_MAINT_OPTIONS=hardening=+all \
    DEB_CXXFLAGS_MAINT_APPEND="-fstack-clash-protection -fcf-protection" dpkg-buildflags --get "$1")
}
cmake -S "$source" -B "$work/release" \
  -DCMAKE_BUILD_TYPE=None \
  -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_BINDIR=games \
  -DZANTO_PACKAGE_ONLY=ON \
  "-DCMAKE_CXX_FLAGS=$(flags CPPFLAGS) $(flags CXXFLAGS) -ffile-prefix-map=$work/release=." \
  -DCMAKE_AUTOMOC_PATH_PREFIX=ON \
  "-DCMAKE_EXE_LINKER_FLAGS=$(flags LDFLAGS)" >/dev/null
# The compiler's output is kept: the package is to build without a warning under these flags.
cmake --build "$work/release" --parallel "$jobs" >"$work/build.log" 2>&1 || { cat "$work/build.log"; exit 1; }
rm -rf "$work/deb"
(cd "$work/release" && cpack -G DEB -B "$work/deb" >/dev/null)
ls "$work"/deb/*.deb
