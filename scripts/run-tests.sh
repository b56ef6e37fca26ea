#!/usr/bin/env bash
# Runs every test: the unit and end-to-end tests of the normal build inside a headless session
# (virtual display, D-Bus with the accessibility bus, sound server), then the unit tests of a
# sanitizer build (with the long soaks, which only that build runs), then the fuzz targets'
# corpora replayed by a clang build, then the Qt-free unit tests built for WebAssembly and run under
# Node, then the browser build's page in Chromium, Firefox ESR and WebKitGTK. Prints one closing
# line with the totals.
set -uo pipefail

build=${1:-build}
asan_build=${2:-build-asan}
fuzz_build=${3:-build-fuzz}
wasm_build=${4:-build-wasm}
web_build=${5:-build-web}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
cd "$root"

# Tests that may share the machine run side by side; the end-to-end ones are marked to run alone.
jobs=$(nproc 2>/dev/null || echo 2)

status=0
logdir=$(mktemp -d)
trap 'rm -rf "$logdir"' EXIT

echo "== Unit and end-to-end tests"
bash "$here/headless-session.sh" ctest --test-dir "$build" --output-on-failure --timeout 600 -j "$jobs" \
  -E '^Soak\.' 2>&1 | tee "$logdir/main.log"
[ "${PIPESTATUS[0]}" -eq 0 ] || status=1

# Configures and builds DIR with the given CMake options, then runs its tests labelled LABEL;
# a failure anywhere counts.   build_and_test WHAT LOG DIR LABEL CMAKE_OPTION...
build_and_test() {
  local what=$1 log=$2 dir=$3 label=$4
  shift 4
  if cmake -S . -B "$dir" -G Ninja -DSWEEPGRAPH_WERROR=ON "$@" >"$logdir/$log-configure.log" 2>&1 \
     && cmake --build "$dir" >"$logdir/$log-build.log" 2>&1; then
    ctest --test-dir "$dir" -L "$label" --output-on-failure --timeout 600 -j "$jobs" 2>&1 | tee "$logdir/$log.log"
    [ "${PIPESTATUS[0]}" -eq 0 ] || status=1
  else
    cat "$logdir/$log-configure.log" "$logdir/$log-build.log" | tail -40
    echo "$what build failed"
    status=1
  fi
}

echo "== Unit tests (and the soaks) under AddressSanitizer and UndefinedBehaviorSanitizer"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
LSAN_OPTIONS=suppressions="$root/tests/lsan.supp":print_suppressions=0 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  build_and_test sanitizer asan "$asan_build" unit -DCMAKE_BUILD_TYPE=Debug -DSWEEPGRAPH_SANITIZE=ON \
    -DSWEEPGRAPH_BENCHMARKS=OFF

echo "== Fuzz targets: the kept corpora replayed under AddressSanitizer and UndefinedBehaviorSanitizer"
if command -v clang++ >/dev/null 2>&1; then
  CC=clang CXX=clang++ build_and_test fuzz fuzz "$fuzz_build" fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DSWEEPGRAPH_FUZZ=ON -DSWEEPGRAPH_TESTS=OFF -DSWEEPGRAPH_BENCHMARKS=OFF
else
  echo "clang++ is not installed (scripts/install-deps.sh installs it): corpus replay skipped"
fi

echo "== Qt-free unit tests built with emscripten (WebAssembly), run under Node"
# Counted by GoogleTest's own summary: "[  PASSED  ] N tests." and "[  FAILED  ] N tests, listed below:".
wasm_passed=0
wasm_failed=0
if command -v emcmake >/dev/null 2>&1 && command -v node >/dev/null 2>&1; then
  if NODE_PATH=/usr/share/nodejs emcmake cmake -S tests/wasm -B "$wasm_build" -G Ninja >"$logdir/wasm-configure.log" 2>&1 \
     && cmake --build "$wasm_build" >"$logdir/wasm-build.log" 2>&1; then
    # The Qt-free tests of the desktop lane, then the core's against its in-memory backend.
    for program in pure_tests core_tests; do
      node --no-experimental-fetch "$wasm_build/$program.js" 2>&1 | tee "$logdir/wasm.log"
      program_status=${PIPESTATUS[0]}
      passed=$(grep -oE '^\[  PASSED  \] [0-9]+ tests?\.' "$logdir/wasm.log" | grep -oE '[0-9]+' | tail -n 1)
      failed=$(grep -oE '^\[  FAILED  \] [0-9]+ tests?, listed below' "$logdir/wasm.log" | grep -oE '[0-9]+' | tail -n 1)
      failed=${failed:-0}
      if [ "$program_status" -ne 0 ]; then
        status=1
        # A run that died before its summary counts as one failure.
        [ "$failed" -gt 0 ] || failed=1
      fi
      wasm_passed=$((wasm_passed + ${passed:-0}))
      wasm_failed=$((wasm_failed + failed))
    done
  else
    cat "$logdir/wasm-configure.log" "$logdir/wasm-build.log" | tail -40
    echo "WebAssembly build failed"
    wasm_failed=1
    status=1
  fi
else
  echo "emscripten or node is not installed (scripts/install-deps.sh installs them): WebAssembly lane skipped"
fi

echo "== The browser build: the page in Chromium, Firefox ESR and WebKitGTK"
# Each tests/web/test_*.py is one test: it serves the page itself and drives the browser (Chromium
# over the DevTools protocol unless the test says otherwise; tests/web/engines.py speaks to Firefox
# over WebDriver BiDi and to WebKitGTK through its WebDriver), inside a headless session (a display
# for the browsers' windows, the accessibility bus, a sound server). The page goes where `make web`
# puts it, $build/web. SWEEPGRAPH_BROWSER=firefox or webkitgtk runs the tests that take their
# engine from it in that engine.
web_passed=0
web_failed=0
web_page="$root/$build/web"
if command -v emcmake >/dev/null 2>&1 && command -v chromium >/dev/null 2>&1; then
  if NODE_PATH=/usr/share/nodejs emcmake cmake -S . -B "$web_build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSWEEPGRAPH_WERROR=ON \
       -DSWEEPGRAPH_WEB_PAGE_DIR="$web_page" >"$logdir/web-configure.log" 2>&1 \
     && NODE_PATH=/usr/share/nodejs cmake --build "$web_build" >"$logdir/web-build.log" 2>&1; then
    for test in tests/web/test_*.py; do
      started=$(date +%s)
      if bash "$here/headless-session.sh" timeout 600 /usr/bin/python3 "$test" "$web_page" >"$logdir/web-test.log" 2>&1; then
        web_passed=$((web_passed + 1))
        echo "passed  $test ($(( $(date +%s) - started )) s)"
      else
        web_failed=$((web_failed + 1))
        status=1
        cat "$logdir/web-test.log"
        echo "FAILED  $test ($(( $(date +%s) - started )) s)"
      fi
    done
  else
    cat "$logdir/web-configure.log" "$logdir/web-build.log" | tail -40
    echo "browser build failed"
    web_failed=1
    status=1
  fi
else
  echo "emscripten or chromium is not installed (scripts/install-deps.sh installs them): browser lane skipped"
fi

# ctest closes each run with "N% tests passed, F tests failed out of T".
total=$(grep -hoE 'tests failed out of [0-9]+' "$logdir/main.log" "$logdir/asan.log" "$logdir/fuzz.log" 2>/dev/null \
        | awk '{t+=$NF} END {print t+0}')
failed=$(grep -hoE '[0-9]+ tests failed out of' "$logdir/main.log" "$logdir/asan.log" "$logdir/fuzz.log" 2>/dev/null \
        | awk '{f+=$1} END {print f+0}')
total=$((total + wasm_passed + wasm_failed + web_passed + web_failed))
failed=$((failed + wasm_failed + web_failed))
echo
echo "tests: $((total - failed)) passed, $failed failed"
[ "$total" -gt 0 ] || { echo "no test ran"; status=1; }
[ "$failed" -eq 0 ] || status=1
exit $status
