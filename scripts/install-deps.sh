#!/usr/bin/env bash
# Installs the Debian packages that Sweepgraph needs:
#   install-deps.sh run    what building and running it need (`make run`, `make build`)
#   install-deps.sh test   that and what the tests, the sanitizer and fuzz builds, the benchmarks
#                          and the package's checks need (`make test`; the default)
# Does nothing when everything is already there; otherwise needs root (or sudo).
set -euo pipefail

set_name=${1:-test}

run_packages=(
  # toolchain
  build-essential cmake ninja-build pkg-config
  # Qt 6 widgets (the .ui files are read by our own loader), sound
  qt6-base-dev qt6-base-dev-tools
  # Qt's private headers: the accessibility filter reaches the screen-reader bridge through them
  qt6-base-private-dev
  libgl-dev libpulse-dev
  # Qt's Wayland platform plugin, to run natively on a Wayland desktop
  qt6-wayland
  # fonts that stand in for Arial and Courier
  fonts-liberation2
  # the virtual display that `make run` falls back to without a display: X server, D-Bus with
  # the accessibility bus, sound server
  xvfb x11-utils dbus at-spi2-core pulseaudio pulseaudio-utils
)

test_packages=(
  "${run_packages[@]}"
  clang-format
  # libFuzzer targets: clang with its sanitizer and fuzzer run-time
  clang libclang-rt-14-dev
  # tests and benchmarks; googletest's sources are also built with em++ for the WebAssembly lane
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  # the WebAssembly lane (the Qt-free unit tests built with emscripten and run under Node) and the
  # browser build; its tests drive Debian's Chromium over the DevTools protocol from Python; the
  # page's sounds are coded to MP3 by LAME (with sox, below)
  emscripten chromium python3-websocket lame
  # the browser tests' other two engines: Firefox ESR (WebDriver BiDi built in) under a window
  # manager, which Firefox needs before it takes the keyboard; WebKitGTK through its WebDriver and
  # selenium, in a small GTK window of the tests' own (python3-gi, WebKit's introspection data)
  firefox-esr openbox webkit2gtk-driver gir1.2-webkit2-4.1 python3-selenium
  # a comma-decimal locale for the locale tests
  locales
  # input, screenshots, accessibility client, the sound tests' tools
  xauth xdotool imagemagick dbus-x11 python3-pyatspi python3-gi sox
  # a desktop's dark theme, as GNOME hands it to Qt programs; a Wayland compositor without a screen
  qt6-gtk-platformtheme weston
  # the large desktop font that the controls' own fonts are checked under
  fonts-dejavu-core
  # the package and its checks: dpkg-shlibdeps, lintian, the menu entry and AppStream validators,
  # the SVG renderer that makes the icon's PNGs (scripts/make-icons.sh)
  dpkg-dev lintian desktop-file-utils appstream librsvg2-bin
  # the screen reader that the end-to-end tests listen to, and what it needs to start
  orca speech-dispatcher dconf-cli
)

case "$set_name" in
  run) packages=("${run_packages[@]}") ;;
  test) packages=("${test_packages[@]}") ;;
  *)
    echo "usage: $0 [run|test]" >&2
    exit 2
    ;;
esac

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
  if [ "$set_name" = test ]; then ensure_test_locale; fi
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
if [ "$set_name" = test ]; then ensure_test_locale; fi
