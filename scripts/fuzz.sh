#!/usr/bin/env bash
# Fuzzes one reader of outside input with libFuzzer under ASan and UBSan:
#   scripts/fuzz.sh TARGET [RUNS] [SECONDS]     TARGET: numbers, wave, settings, interface or form
# Stops after RUNS inputs (default 1000000) or SECONDS (default 600), whichever comes first. New
# inputs go to build-fuzz/work/TARGET; the kept corpus in fuzz/corpus/TARGET is only read (merge
# worthwhile finds into it by hand with -merge=1). Prints libFuzzer's final statistics.
set -euo pipefail

target=${1:?usage: scripts/fuzz.sh numbers|wave|settings|interface|form [runs] [seconds]}
runs=${2:-1000000}
seconds=${3:-600}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
build=${FUZZ_BUILD:-$root/build-fuzz}

if [ ! -x "$build/fuzz/${target}_fuzz" ]; then
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DSWEEPGRAPH_FUZZ=ON -DSWEEPGRAPH_TESTS=OFF -DSWEEPGRAPH_BENCHMARKS=OFF >/dev/null
  cmake --build "$build" --target "${target}_fuzz"
fi

work="$build/work/$target"
mkdir -p "$work" "$build/findings"
extra=()
case "$target" in
  interface|form) extra=(-max_len=16384 -dict="$root/fuzz/interface.dict") ;;
  wave) extra=(-max_len=4096) ;;
  *) extra=(-max_len=512) ;;
esac

export QT_QPA_PLATFORM=offscreen SWEEPGRAPH_RESOURCES="$root/resources"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
exec "$build/fuzz/${target}_fuzz" -runs="$runs" -max_total_time="$seconds" -print_final_stats=1 \
  -artifact_prefix="$build/findings/${target}-" "${extra[@]}" "$work" "$root/fuzz/corpus/$target"
