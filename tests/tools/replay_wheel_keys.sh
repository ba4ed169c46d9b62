#!/usr/bin/env bash
# A scripted session with the wheel and the keys: recorded, verified, and
# its final camera read back by name against the values worked out by hand
# in the script's comments.
#   replay_wheel_keys.sh KELVRA_REPLAY KELVRA_STATE SCRIPT
set -euo pipefail
tool=$1 state=$2 script=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
code="100CB01H^01S4021K346034"  # a restored game: no title sheet

"$tool" record --ticks 180 --out "$work/session.json" --script "$script" --code "$code" \
    --state-out "$work/recorded.state" >/dev/null 2>"$work/record.err" || fail "record exited $?"
"$tool" verify "$work/session.json" --state-out "$work/verified.state" 2>"$work/verify.err" ||
    fail "verify exited $?: $(tail -3 "$work/verify.err")"
grep -q "Kelvra replay receipt: code=replay_complete tick=180 interval_start=0 verified=1 completed=1" \
    "$work/verify.err" || fail "no complete receipt"
cmp -s "$work/recorded.state" "$work/verified.state" || fail "the verified replay ended in another state"

"$state" dump "$work/verified.state" >"$work/dump.txt"
near() {  # name, value: within 0.001
    local got
    got=$(sed -n "s/^$1 = //p" "$work/dump.txt")
    awk -v a="$got" -v b="$2" 'BEGIN { d = a - b; if (d < 0) d = -d; exit (a != "" && d < 0.001) ? 0 : 1 }' ||
        fail "expected $1 = $2, got: ${got:-nothing}"
}
near app.ui.zoom 1.15
near app.ui.zoom_target 1.15
near app.ui.cam_x 130.43478
near app.ui.cam_y 1308.6957
near app.ui.speed 3
near app.ui.scroll_dy 0

# A wheel line needs both amounts.
printf '5 wheel 1\n' >"$work/bad.script"
set +e
"$tool" run --ticks 10 --script "$work/bad.script" 2>"$work/bad.err"
status=$?
set -e
[ "$status" -eq 2 ] || fail "a wheel line with one amount exited $status"
grep -q "bad.script:1: expected" "$work/bad.err" || fail "no message for the bad line"
echo "wheel and keys replay: recorded, verified, final camera as worked out by hand"
