#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Sweepgraph need.
# Does nothing when everything is already there; otherwise needs root (or sudo).
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build pkg-config clang-format
  # libFuzzer targets: clang with its sanitizer and fuzzer run-time
  clang libclang-rt-14-dev
  # Qt 6 widgets (the .ui files are read by our own loader), sound
  qt6-base-dev qt6-base-dev-tools
  libgl-dev libpulse-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  # fonts that stand in for Arial and Courier; a comma-decimal locale for the locale tests
  fonts-liberation2 locales
  # headless display, input, accessibility, sound server
  xvfb xauth x11-utils xdotool imagemagick dbus dbus-x11 at-spi2-core python3-pyatspi python3-gi
  pulseaudio pulseaudio-utils sox
  # the package and its checks: dpkg-shlibdeps, lintian, the menu entry and AppStream validators,
  # the SVG renderer that makes the icon's PNGs (scripts/make-icons.sh)
  dpkg-dev lintian desktop-file-utils appstream librsvg2-bin
  # the screen reader that the end-to-end tests listen to, and what it needs to start
  orca speech-dispatcher dconf-cli
)

# The tests check that numbers keep their "." under a locale whose decimal point is a comma.
ensure_test_locale() {
  if command -v localedef >/dev/null 2>&1 && ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    SUDO=""
    if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
    $SUDO localedef -i de_DE -f UTF-8 de_DE.UTF-8 || echo "Could not generate de_DE.UTF-8; the locale tests will skip."
  fi
}

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  ensure_test_locale
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
ensure_test_locale
