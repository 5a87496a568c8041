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

# What only ./check needs: the package's checker and a compositor for the Wayland test.
zanto_test_packages=(
  lintian weston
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

# Any sanitizer report fails the process; Qt's own known reports are listed with reasons.
zanto_sanitizer_env() {
  local here
  here=$(pwd)
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1:detect_stack_use_after_return=1"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  export LSAN_OPTIONS="suppressions=$here/tests/sanitizer/lsan.supp:print_suppressions=0"
}
