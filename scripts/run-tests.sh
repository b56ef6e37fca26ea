#!/usr/bin/env bash
# Runs every test: the unit and end-to-end tests of the normal build inside a headless session
# (virtual display, D-Bus with the accessibility bus, sound server), then the unit tests of a
# sanitizer build. Prints one closing line with the totals.
set -uo pipefail

build=${1:-build}
asan_build=${2:-build-asan}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
cd "$root"

status=0
logdir=$(mktemp -d)
trap 'rm -rf "$logdir"' EXIT

echo "== Unit and end-to-end tests"
bash "$here/headless-session.sh" ctest --test-dir "$build" --output-on-failure --timeout 600 \
  2>&1 | tee "$logdir/main.log"
[ "${PIPESTATUS[0]}" -eq 0 ] || status=1

echo "== Unit tests under AddressSanitizer and UndefinedBehaviorSanitizer"
if cmake -S . -B "$asan_build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSWEEPGRAPH_SANITIZE=ON \
     -DSWEEPGRAPH_BENCHMARKS=OFF >"$logdir/asan-configure.log" 2>&1 \
   && cmake --build "$asan_build" --target unit_tests sweepgraph >"$logdir/asan-build.log" 2>&1; then
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
  LSAN_OPTIONS=suppressions="$root/tests/lsan.supp":print_suppressions=0 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir "$asan_build" -L unit --output-on-failure --timeout 600 2>&1 | tee "$logdir/asan.log"
  [ "${PIPESTATUS[0]}" -eq 0 ] || status=1
else
  cat "$logdir/asan-configure.log" "$logdir/asan-build.log" | tail -40
  echo "sanitizer build failed"
  status=1
fi

# ctest closes each run with "N% tests passed, F tests failed out of T".
total=$(grep -hoE 'tests failed out of [0-9]+' "$logdir/main.log" "$logdir/asan.log" 2>/dev/null \
        | awk '{t+=$NF} END {print t+0}')
failed=$(grep -hoE '[0-9]+ tests failed out of' "$logdir/main.log" "$logdir/asan.log" 2>/dev/null \
        | awk '{f+=$1} END {print f+0}')
echo
echo "tests: $((total - failed)) passed, $failed failed"
[ "$total" -gt 0 ] || { echo "no test ran"; status=1; }
[ "$failed" -eq 0 ] || status=1
exit $status
