#!/usr/bin/env bash
# A scripted session that pans and pinches the camera: recorded, verified,
# and its final state read back by name.
#   replay_pan_pinch.sh KELVRA_REPLAY KELVRA_STATE SCRIPT
set -euo pipefail
tool=$1 state=$2 script=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
code="100CB01H^01S4021K346034"  # a restored game: no title sheet

"$tool" record --ticks 120 --out "$work/session.json" --script "$script" --code "$code" \
    --state-out "$work/recorded.state" >"$work/record.out" 2>"$work/record.err" || fail "record exited $?"
"$tool" verify "$work/session.json" --state-out "$work/verified.state" 2>"$work/verify.err" ||
    fail "verify exited $?: $(tail -3 "$work/verify.err")"
grep -q "Kelvra replay receipt: code=replay_complete tick=120 interval_start=0 verified=1 completed=1" \
    "$work/verify.err" || fail "no complete receipt"

# The camera is part of the digested state.
"$state" layout | awk -F'\t' '$3 == "app.ui.cam_y" || $3 == "app.ui.zoom" { n++ } END { exit n == 2 ? 0 : 1 }' ||
    fail "the camera is not in the state layout"

# The same session unrecorded ends in the same state.
"$tool" run --ticks 120 --script "$script" --code "$code" --state-out "$work/run.state" >/dev/null 2>&1 ||
    fail "run exited $?"
cmp -s "$work/recorded.state" "$work/run.state" || fail "recording changed the session's final state"
cmp -s "$work/recorded.state" "$work/verified.state" || fail "the verified replay ended in another state"

"$state" dump "$work/run.state" >"$work/dump.txt"
expect() {  # name, value
    grep -qxF "$1 = $2" "$work/dump.txt" || fail "expected $1 = $2, got: $(grep "^$1 = " "$work/dump.txt")"
}
expect app.ui.zoom 1.5
expect app.ui.zoom_target 1.5
expect app.ui.cam_x 433.3333
expect app.ui.cam_y 1490
expect app.ui.pinch_d0 200
expect app.ui.pinch_wx 1000
expect app.ui.pinch_wy 1790
expect app.ui.pinching 0
expect app.ui.dragging 0
expect app.ui.pressed_world 0
expect app.ui.selected -1

# A script line naming a pointer outside 0..7 is refused.
printf '5 pointer 8 press\n' >"$work/bad.script"
set +e
"$tool" run --ticks 10 --script "$work/bad.script" 2>"$work/bad.err"
status=$?
set -e
[ "$status" -eq 2 ] || fail "a bad pointer number exited $status"
grep -q "bad.script:1: expected" "$work/bad.err" || fail "no message for the bad line"
echo "pan and pinch replay: recorded, verified, final camera as computed"
