#!/usr/bin/env bash
# Fuzzes one of the small parsers under libFuzzer with AddressSanitizer and
# UndefinedBehaviorSanitizer: the save code reader (save_code) or the asset
# path resolver (asset_path).
#
#   run_parser_fuzz.sh save_code|asset_path [SECONDS] [RUNS]
#       (default 60 seconds, no run limit)
#
# Configures and builds the clang++ fuzzing build (build-fuzz beside the
# sources, or KELVRA_FUZZ_BUILD_DIR) and fuzzes from a few seeds until
# SECONDS have passed or RUNS inputs have been tried. Fails on any crash,
# sanitizer report, broken promise of the parser, leak or timeout; prints
# the executions run. Inputs that failed are kept in <build>/fuzz-artifacts,
# the fuzzer's log in <build>/<target>_fuzz.log; the corpus grown stays in
# <build>/<target>-corpus for the next run.
set -euo pipefail
usage() { echo "usage: $0 save_code|asset_path [SECONDS] [RUNS]" >&2; exit 2; }
target=${1:-}
seconds=${2:-60}
runs=${3:--1}
case $target in save_code | asset_path) ;; *) usage ;; esac
case $seconds in '' | *[!0-9]*) usage ;; esac
case $runs in -1) ;; '' | *[!0-9]*) usage ;; esac
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${KELVRA_FUZZ_BUILD_DIR:-$root/build-fuzz}

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DKELVRA_FUZZ=ON \
    -DKELVRA_BUILD_TESTS=OFF -DKELVRA_BUILD_BENCH=OFF >"$build.$target.configure.log" 2>&1 ||
    { cat "$build.$target.configure.log" >&2; exit 1; }
rm -f "$build.$target.configure.log"
cmake --build "$build" -j2 --target "kelvra_${target}_fuzz" >"$build/${target}_fuzz_build.log" 2>&1 ||
    { tail -40 "$build/${target}_fuzz_build.log" >&2; echo "FAIL: the fuzzing build did not build" >&2; exit 1; }
fuzzer=$build/tests/fuzz/kelvra_${target}_fuzz

seeds=$(mktemp -d)
trap 'rm -rf "$seeds"' EXIT
mkdir -p "$build/$target-corpus" "$build/fuzz-artifacts"
n=0
seed() { n=$((n + 1)); printf '%s' "$1" >"$seeds/$n"; }
if [ "$target" = save_code ]; then
    # Valid codes (a new game, a worked example, eight floors) and broken ones.
    for code in "1000:00000000001923603" "100CB01H^01S4021K346034" "1m2@0m2@0m2@anPo6801234567" \
        "2000:00000000001923603" "1000:0000000b001923603" "1000:00000000001929603" "1"; do
        seed "$code"
    done
    max_len=256
else
    # First byte: the output buffer size; then the guest path.
    for path in "assets/ui/roof.svg" "/assets/fonts/x.ttf" "assets/../../etc/passwd" "a\\b\\..\\c" \
        "C:/x" "http://x" "/assets" "./././a//b/" "/assetsx/y" "assets/a/../../b"; do
        seed "@$path"
        seed "$(printf '\014')$path"
    done
    max_len=4200
fi

set +e
UBSAN_OPTIONS=print_stacktrace=1 "$fuzzer" -max_total_time="$seconds" -runs="$runs" -max_len="$max_len" \
    -detect_leaks=1 -timeout=25 -print_final_stats=1 \
    -artifact_prefix="$build/fuzz-artifacts/" "$build/$target-corpus" "$seeds" >"$build/${target}_fuzz.log" 2>&1
status=$?
set -e
executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/${target}_fuzz.log" | tail -1)
if [ "$status" -ne 0 ]; then
    tail -60 "$build/${target}_fuzz.log" >&2
    echo "FAIL: the $target fuzzer stopped with status $status after ${executions:-?} executions" \
         "(inputs in $build/fuzz-artifacts)" >&2
    exit 1
fi
corpus=$(find "$build/$target-corpus" -type f | wc -l)
echo "$target fuzz: ${executions:-?} executions, no crash or leak ($n seeds, $corpus corpus inputs)"
