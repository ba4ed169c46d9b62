#!/usr/bin/env bash
# Whole-program cost of verifying a replay, the way kelvra_replay verifies:
# the same scripted session is run plainly and verified from its recording,
# both through the real runtime without a window, each timed with
# /usr/bin/time -v.
#   bench/replay_verify_overhead.sh [BUILD_DIR] [TICKS]
set -euo pipefail
build=${1:-build}
ticks=${2:-100000}
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
tool="$build/tools/kelvra_replay"
script="$root/tests/tools/fixtures/session.script"
code="100CB01H^01S4021K346034"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$tool" record --ticks "$ticks" --out "$work/session.json" --script "$script" --code "$code" >/dev/null 2>&1
measure() {  # label, command...
    local label=$1
    shift
    /usr/bin/time -v "$@" >/dev/null 2>"$work/$label.time"
    local seconds kb
    seconds=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$work/$label.time" |
        awk -F: '{ s = 0; for (i = 1; i <= NF; i++) s = s * 60 + $i; print s }')
    kb=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/$label.time")
    echo "$label $seconds $kb"
}
plain=$(measure plain "$tool" run --ticks "$ticks" --script "$script" --code "$code")
verified=$(measure verified "$tool" verify "$work/session.json")
echo "recording: $(stat -c %s "$work/session.json") bytes for $ticks ticks"
awk -v t="$ticks" -v p="$plain" -v v="$verified" 'BEGIN {
    split(p, a, " "); split(v, b, " ");
    printf "plain     %8.0f ticks/s  (%.2f s, %d KB peak)\n", t / a[2], a[2], a[3];
    printf "verified  %8.0f ticks/s  (%.2f s, %d KB peak)\n", t / b[2], b[2], b[3];
    printf "verification overhead: %.1f %%\n", (b[2] / a[2] - 1) * 100;
}'
