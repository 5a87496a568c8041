# Shared by ./play and ./check: install what is missing, then configure and build.
# Sourced, not run.

zanto_packages=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  qt6-translations-l10n qt6-wayland
  libbenchmark-dev
  fonts-liberation
  xvfb xdotool x11-utils imagemagick
  desktop-file-utils appstream dpkg-dev file
  clang-14 libclang-rt-14-dev valgrind
)

# What only ./check needs: the package's checker, a compositor for the Wayland test, and the
# accessibility buses with Python's reader for the screen reader's test.
zanto_test_packages=(
  lintian weston
  at-spi2-core python3-pyatspi dbus-daemon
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

zanto_build() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$dir" --parallel "$(nproc)"
}

# Configures and builds one preset of CMakePresets.json (dev, asan, release).
zanto_preset_build() {
  local preset=$1
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" --parallel "$(nproc)"
}
