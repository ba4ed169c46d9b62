#!/usr/bin/env bash
# Fuzzes the font loader (a font file read, checked, opened and baked by the
# host, with stb_truetype built in and instrumented) under libFuzzer with
# AddressSanitizer and UndefinedBehaviorSanitizer, from the game's own fonts.
#
#   run_font_fuzz.sh [SECONDS] [RUNS]     (default 60 seconds, no run limit)
#
# Configures and builds the clang++ fuzzing build (build-fuzz beside the
# sources, or KELVRA_FUZZ_BUILD_DIR) and fuzzes until SECONDS have passed or
# RUNS inputs have been tried. Fails on any crash, sanitizer report, broken
# loader promise, leak or timeout; prints the executions run. Inputs that
# failed are kept in <build>/fuzz-artifacts, the fuzzer's log in
# <build>/font_fuzz.log; the corpus grown stays in <build>/font-corpus for
# the next run.
set -euo pipefail
seconds=${1:-60}
runs=${2:--1}
case $seconds in '' | *[!0-9]*) echo "usage: $0 [SECONDS] [RUNS]" >&2; exit 2 ;; esac
case $runs in -1) ;; '' | *[!0-9]*) echo "usage: $0 [SECONDS] [RUNS]" >&2; exit 2 ;; esac
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${KELVRA_FUZZ_BUILD_DIR:-$root/build-fuzz}

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DKELVRA_FUZZ=ON \
    -DKELVRA_BUILD_TESTS=OFF -DKELVRA_BUILD_BENCH=OFF >"$build.configure.log" 2>&1 ||
    { cat "$build.configure.log" >&2; exit 1; }
rm -f "$build.configure.log"
cmake --build "$build" -j2 --target kelvra_font_load_fuzz >"$build/font_fuzz_build.log" 2>&1 ||
    { tail -40 "$build/font_fuzz_build.log" >&2; echo "FAIL: the fuzzing build did not build" >&2; exit 1; }
fuzzer=$build/tests/fuzz/kelvra_font_load_fuzz

seeds=$(mktemp -d)
trap 'rm -rf "$seeds"' EXIT
shopt -s nullglob
fonts=("$root"/assets/fonts/*.ttf)
[ ${#fonts[@]} -gt 0 ] || { echo "FAIL: no fonts in assets/fonts (run tools/setup.sh)" >&2; exit 1; }
cp "${fonts[@]}" "$seeds/"
mkdir -p "$build/font-corpus" "$build/fuzz-artifacts"

max_len=0
for f in "${fonts[@]}"; do
    size=$(stat -c %s "$f")
    [ "$size" -gt "$max_len" ] && max_len=$size
done
max_len=$((max_len + 4096))

set +e
UBSAN_OPTIONS=print_stacktrace=1 "$fuzzer" -max_total_time="$seconds" -runs="$runs" -max_len="$max_len" \
    -detect_leaks=1 -timeout=25 -print_final_stats=1 \
    -artifact_prefix="$build/fuzz-artifacts/" "$build/font-corpus" "$seeds" >"$build/font_fuzz.log" 2>&1
status=$?
set -e
executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/font_fuzz.log" | tail -1)
if [ "$status" -ne 0 ]; then
    tail -60 "$build/font_fuzz.log" >&2
    echo "FAIL: the font fuzzer stopped with status $status after ${executions:-?} executions" \
         "(inputs in $build/fuzz-artifacts)" >&2
    exit 1
fi
corpus=$(find "$build/font-corpus" -type f | wc -l)
echo "font fuzz: ${executions:-?} executions, no crash or leak" \
     "(max_len $max_len, ${#fonts[@]} seeds, $corpus corpus inputs)"
