#!/bin/sh
# A live session under a real X server, recorded with KELVRA_RECORD_REPLAY:
# clicks and a drag with xdotool, then Escape. The game's own --replay then
# verifies the recording to the end. Exits 77 (skipped) without Xvfb/xdotool.
#   replay_live_x11_test.sh GAME_EXE
set -u
game=$1
for tool in xvfb-run xdotool Xvfb; do
    command -v "$tool" >/dev/null 2>&1 || { echo "skipped: $tool is not installed"; exit 77; }
done
if [ -z "${KELVRA_IN_XVFB:-}" ]; then
    KELVRA_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1600x1000x24" "$0" "$@"
fi

work=$(mktemp -d /tmp/kelvra_live_XXXXXX)
trap 'rm -rf "$work"' EXIT
export SDL_VIDEO_DRIVER=x11
export KELVRA_CONSOLE_START_MINIMIZED=0
export HOME="$work/home" XDG_DATA_HOME="$work/home"
mkdir -p "$HOME"
unset KELVRA_WINDOW_HIDDEN KELVRA_RECORDING_PRESENTATION KELVRA_ASSET_ROOT KELVRA_REPLAY_PATH
fail() { echo "FAIL: $*"; [ -f "$work/live.log" ] && tail -5 "$work/live.log"; exit 1; }

KELVRA_RECORD_REPLAY="$work/live.json" "$game" >"$work/live.log" 2>&1 &
pid=$!
i=0
id=
while [ $i -lt 100 ] && [ -z "$id" ]; do
    if grep -q "^Kelvra replay recording: path=" "$work/live.log"; then
        id=$(xdotool search --name '^Tobrel Raroz$' 2>/dev/null | head -n 1)
    fi
    [ -n "$id" ] || sleep 0.2
    i=$((i + 1))
done
[ -n "$id" ] || { kill -9 $pid; fail "the game window did not appear"; }
i=0
while ! grep -q "^Kelvra render contract" "$work/live.log" && [ $i -lt 150 ]; do
    sleep 0.2
    i=$((i + 1))
done
sleep 1
xdotool mousemove --window "$id" 200 150 click 1
sleep 0.3
xdotool mousemove --window "$id" 400 300 mousedown 1 mousemove --window "$id" 500 320 mouseup 1
sleep 0.3
xdotool key --window "$id" space
# Let at least a second of play pass even on a busy machine, where frames
# come slower than 60 a second (the software renderer beside the other
# tests of a parallel run, and the audio device opened after the first
# frame, have left a 2 s wait with fewer than 20 ticks).
sleep 4
xdotool key --window "$id" Escape
i=0
while kill -0 $pid 2>/dev/null && [ $i -lt 100 ]; do sleep 0.2; i=$((i + 1)); done
kill -0 $pid 2>/dev/null && { kill -9 $pid; fail "the game did not stop on Escape"; }
wait $pid
code=$?
[ "$code" -eq 0 ] || fail "the live session exited $code"
grep -q "^Kelvra replay recorded: path=$work/live.json ticks=" "$work/live.log" || fail "no recording written"
ticks=$(sed -n 's/^Kelvra replay recorded: .* ticks=\([0-9]*\)$/\1/p' "$work/live.log")
# The software renderer draws the whole scene on the CPU; on a busy machine
# a few seconds of play may be only a few dozen ticks, which is still a
# session with input in it to verify.
[ "${ticks:-0}" -ge 20 ] || fail "only ${ticks:-0} ticks were recorded"

"$game" --replay "$work/live.json" >"$work/replay.log" 2>&1
code=$?
[ "$code" -eq 0 ] || { tail -5 "$work/replay.log"; fail "--replay exited $code"; }
grep -q "^Kelvra replay receipt: code=replay_complete tick=$ticks interval_start=0 verified=1 completed=1 diagnostic=$" \
    "$work/replay.log" || fail "no complete receipt for $ticks ticks"
echo "live session of $ticks ticks recorded and verified"
