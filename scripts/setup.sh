# Shared by ./play and ./check: install what is missing, then configure and build.
# Sourced, not run.

# What building and playing the game need. ./play installs these and nothing else.
zanto_packages=(
  build-essential cmake
  qt6-base-dev qt6-base-dev-tools libgl-dev
  # the pit's changes handed to the X server directly
  libxcb1-dev pkg-config
  # Qt's own texts in German, a native window on Wayland, the faces the game draws with.
  qt6-translations-l10n qt6-wayland fonts-liberation
)

# What only ./check needs, on top of the above: one package a line, so lists merge easily.
zanto_test_packages=(
  # the benchmarks; gdb keeps the program's generator at its fixed start for redraw_x11.sh
  libbenchmark-dev
  gdb
  # the saves killed at each of their system calls, and their calls seen from outside
  strace
  # the saves on FAT32 and exFAT, mounted through FUSE
  fusefat
  exfat-fuse
  exfatprogs
  dosfstools
  fuse3
  # the sanitizer build and the fuzzer
  clang-14
  libclang-rt-14-dev
  valgrind
  # the end-to-end tests: a private X server, input, window properties, pictures
  xvfb
  xdotool
  x11-utils
  imagemagick
  # a second screen on the private server (xrandr)
  x11-xserver-utils
  # the package and its checkers, the validators of the menu entry and the metainfo
  dpkg-dev
  file
  lintian
  desktop-file-utils
  appstream
  libxml2-utils
  # a compositor for the Wayland test
  weston
  # a window manager for the minimising test
  openbox
  # the accessibility buses and Python's reader for the screen reader's test
  at-spi2-core
  python3-pyatspi
  dbus-daemon
  dbus-bin
  # the real screen reader for the game played by ear, speaking to a silent output, in German;
  # pgrep, with which Orca looks for another Orca of the user, and the test for its stand-in
  orca
  speech-dispatcher
  locales
  procps
)

zanto_install_missing() {
  local missing=()
  local p
  for p in "${zanto_packages[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# The game alone, optimised, in its own folder: no tests, benchmarks or tools, so a player
# needs none of their packages and waits for none of their builds. Warnings are shown, not
# errors, so a newer compiler still builds the game.
zanto_build_game() {
  local dir=$1
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DZANTO_PACKAGE_ONLY=ON >/dev/null
  cmake --build "$dir" --target zanto3d --parallel "$(nproc)"
}

# Configures and builds one preset of CMakePresets.json (dev, asan, release).
zanto_preset_build() {
  local preset=$1
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" --parallel "$(nproc)"
}
