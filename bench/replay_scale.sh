#!/usr/bin/env bash
# Replays at scale, through kelvra_replay as a user runs it (verify without
# SDL), each run timed and its peak memory taken with /usr/bin/time -v:
#   1. verifying a recording against plain headless ticking of the same
#      frame records (kelvra_plain_ticks: the same passes and render-contract
#      check, no state compared), in the same run; the opening of the file,
#      which both include, is also timed alone (ticks a second, times real
#      time, ratio);
#   2. peak memory of verifying recordings of other lengths;
#   3. peak memory of refusing a hostile file of nearly 256 MiB (one flat
#      array of zeros: well-formed JSON, refused for its content).
#   bench/replay_scale.sh [BUILD_DIR] [TICKS] [MEMORY_TICKS...]
#       (defaults: build, 216000, then 100000 1000000)
set -euo pipefail
build=${1:-build}
ticks=${2:-216000}
shift $(($# < 2 ? $# : 2))
memory_ticks=("$@")
[ ${#memory_ticks[@]} -gt 0 ] || memory_ticks=(100000 1000000)
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "$build" && pwd)
# The tools read the game's fonts and images from the working directory.
cd "$root"
tool="$build/tools/kelvra_replay"
script="$root/tests/tools/fixtures/session.script"
code="100CB01H^01S4021K346034"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

measure() {  # label, command... -> "label seconds peak_kb status"
    local label=$1 status
    shift
    set +e
    /usr/bin/time -v "$@" >/dev/null 2>"$work/$label.time"
    status=$?
    set -e
    local seconds kb
    seconds=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$work/$label.time" |
        awk -F: '{ s = 0; for (i = 1; i <= NF; i++) s = s * 60 + $i; print s }')
    kb=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/$label.time")
    echo "$label $seconds $kb $status"
}
record() {  # ticks file
    "$tool" record --ticks "$1" --out "$2" --script "$script" --code "$code" >/dev/null 2>&1
}

echo "== speed: $ticks ticks (real time is $((ticks / 60)) s at 60 Hz)"
record "$ticks" "$work/session.json"
plain_tool="$build/tools/kelvra_plain_ticks"
opened=$(measure opened "$plain_tool" "$work/session.json" 1)
plain=$(measure plain "$plain_tool" "$work/session.json" "$ticks")
verified=$(measure verified "$tool" verify "$work/session.json")
[ "$(echo "$verified" | cut -d' ' -f4)" = 0 ] || { echo "FAIL: the recording did not verify" >&2; exit 1; }
[ "$(echo "$plain" | cut -d' ' -f4)" = 0 ] || { echo "FAIL: plain ticking stopped early" >&2; exit 1; }
awk -v t="$ticks" -v o="$opened" -v p="$plain" -v v="$verified" -v bytes="$(stat -c %s "$work/session.json")" 'BEGIN {
    split(o, z, " "); split(p, a, " "); split(v, b, " ");
    printf "recording  %.1f MB\n", bytes / 1e6;
    printf "opening    %.2f s (file checks, main and the first tick), %d KB peak\n", z[2], z[3];
    printf "plain      %8.0f ticks/s = %6.0fx real time  (%.2f s, %d KB peak)\n", t / a[2], t / a[2] / 60, a[2], a[3];
    printf "verified   %8.0f ticks/s = %6.0fx real time  (%.2f s, %d KB peak)\n", t / b[2], t / b[2] / 60, b[2], b[3];
    printf "verification costs %.1f %% over plain ticking\n", (b[2] / a[2] - 1) * 100;
    if (a[2] > z[2]) printf "ticking alone: plain %.0f ticks/s, verified %.0f ticks/s\n", t / (a[2] - z[2]), t / (b[2] - z[2]);
}'
rm -f "$work/session.json"

echo "== memory of verification"
for n in "${memory_ticks[@]}"; do
    record "$n" "$work/long.json"
    size=$(stat -c %s "$work/long.json")
    result=$(measure "verify_$n" "$tool" verify "$work/long.json")
    echo "$result" | awk -v n="$n" -v size="$size" '{
        printf "%8d ticks: file %7.1f MB, peak %7.1f MB (%+.1f MB over the file), %.1f s, exit %d\n",
            n, size / 1048576, $3 / 1024, $3 / 1024 - size / 1048576, $2, $4 }'
    rm -f "$work/long.json"
done

echo "== a hostile file"
python3 - "$work/hostile.json" <<'PY'
import sys
limit = 268435456
count = (limit - 2) // 2
with open(sys.argv[1], "wb") as f:
    f.write(b"[")
    block = b"0," * (1 << 20)
    left = count - 1
    while left >= (1 << 20):
        f.write(block)
        left -= 1 << 20
    f.write(b"0," * left + b"0]")
PY
size=$(stat -c %s "$work/hostile.json")
result=$(measure hostile "$tool" verify "$work/hostile.json")
echo "$result" | awk -v size="$size" '{
    printf "flat array of zeros: file %.1f MB, peak %.1f MB, %.1f s, exit %d (refused: -1 is 255)\n",
        size / 1048576, $3 / 1024, $2, $4 }'
grep -h "Kelvra replay invalid\|Kelvra replay allocation" "$work/hostile.time" | head -1 || true
