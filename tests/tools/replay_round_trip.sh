#!/usr/bin/env bash
# Records a scripted session in which the colony runs, verifies it, alters
# one recorded lane and expects the divergence to be found, and checks that
# verifying never touches the player's saved game.
#   replay_round_trip.sh KELVRA_REPLAY TOBREL_RAROZ SCRIPT
set -euo pipefail
tool=$1 game=$2 script=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# 2400 ticks from a restored game (no title sheet), so the simulation runs.
"$tool" record --ticks 2400 --out "$work/session.json" --script "$script" \
    --code "100CB01H^01S4021K346034" >"$work/record.out" 2>"$work/record.err" || fail "record exited $?"
grep -q "simulation steps: 2400" "$work/record.out" || fail "the simulation did not run: $(cat "$work/record.out")"
"$tool" run --ticks 30 --script "$script" --code "100CB01H^01S4021K346034" 2>/dev/null |
    grep -q "^kelvra_replay: ran 30 ticks; simulation steps: 30$" || fail "a plain run did not run 30 steps"

# The player's own saved game, which no replay may read or write.
home="$work/home"
mkdir -p "$home/KelvraLang/tobrel_tower"
printf '1000:00000000001923603' >"$home/KelvraLang/tobrel_tower/tower.ascii"
touch -d '2020-01-01 00:00:00' "$home/KelvraLang/tobrel_tower/tower.ascii"
before=$(stat -c '%s %Y %i' "$home/KelvraLang/tobrel_tower/tower.ascii")

set +e
HOME=$home XDG_DATA_HOME=$home "$tool" verify "$work/session.json" 2>"$work/verify.err"
status=$?
set -e
[ "$status" -eq 0 ] || fail "verify exited $status: $(tail -3 "$work/verify.err")"
grep -q "Kelvra replay receipt: code=replay_complete tick=2400 interval_start=0 verified=1 completed=1 diagnostic=" \
    "$work/verify.err" || fail "no complete receipt"

# The game executable verifies a shorter recording (it replays at 60 ticks a second).
"$tool" record --ticks 300 --out "$work/short.json" --script "$script" \
    --code "100CB01H^01S4021K346034" >/dev/null 2>&1 || fail "short record exited $?"
set +e
HOME=$home XDG_DATA_HOME=$home SDL_VIDEO_DRIVER=dummy SDL_RENDER_DRIVER=software \
    "$game" --replay "$work/short.json" 2>"$work/game.err"
status=$?
set -e
[ "$status" -eq 0 ] || fail "tobrel_raroz --replay exited $status: $(tail -3 "$work/game.err")"
grep -q "code=replay_complete tick=300" "$work/game.err" || fail "tobrel_raroz gave no complete receipt"

after=$(stat -c '%s %Y %i' "$home/KelvraLang/tobrel_tower/tower.ascii")
[ "$before" = "$after" ] || fail "the saved game changed: $before -> $after"
[ "$(cat "$home/KelvraLang/tobrel_tower/tower.ascii")" = "1000:00000000001923603" ] || fail "saved game content changed"
[ -z "$(ls "$home/KelvraLang/tobrel_tower" | grep -v '^tower.ascii$')" ] || fail "files appeared beside the saved game"

# One recorded lane change altered: the key released at tick 340 stays held
# instead, so the state after tick 512 no longer matches, and the divergence
# is placed after the checkpoint at 256 that still matched.
python3 - "$work/session.json" "$work/altered.json" <<'PY'
import json, sys
doc = json.load(open(sys.argv[1]))
key_slot = 20 + 4  # observed i32 slot of scancode 4 (A)
covered, altered = 0, False
for segment in doc["segments"]:
    start = covered + segment["tick_gap"] + 1
    covered += segment["tick_gap"] + segment["run_ticks"]
    for change in segment["i32_changes"]:
        if start == 340 and change["slot"] == key_slot and change["value"] == 0:
            change["value"] = 2
            altered = True
assert altered, "the key release at tick 340 is not in the recording"
json.dump(doc, open(sys.argv[2], "w"), separators=(",", ":"))
PY
set +e
"$tool" verify "$work/altered.json" 2>"$work/altered.err"
status=$?
set -e
[ "$status" -eq 251 ] || fail "an altered file exited $status, expected -5"
grep -q "Kelvra replay replay_diverged at tick 512: replay diverged within ticks 257..=512; detected at checkpoint 512" \
    "$work/altered.err" || fail "no divergence report: $(tail -3 "$work/altered.err")"

# Runs the game without a window until it has drawn its first frames, stops
# it as a window manager would (SIGTERM becomes a quit event), and sets
# $status.
run_then_quit() {  # stderr file, arguments...
    local err=$1
    shift
    SDL_VIDEO_DRIVER=dummy SDL_RENDER_DRIVER=software HOME=$home XDG_DATA_HOME=$home "$game" "$@" 2>"$err" &
    local pid=$!
    local i=0
    while ! grep -q "^Kelvra render contract" "$err" && [ $i -lt 150 ]; do
        sleep 0.2
        i=$((i + 1))
    done
    sleep 1
    kill -TERM $pid
    set +e
    wait $pid
    status=$?
    set -e
}

# A replay stopped by a quit event before its last tick is incomplete: -6.
run_then_quit "$work/stopped.err" --replay "$work/session.json"
[ "$status" -eq 250 ] || fail "a replay stopped early exited $status, expected -6"
grep -q "^Kelvra replay replay_incomplete at tick [0-9]*: recording ended before final-state verification$" \
    "$work/stopped.err" || fail "no incomplete report: $(tail -3 "$work/stopped.err")"

# A recording that cannot be written is reported and does not change how
# play ends.
KELVRA_RECORD_REPLAY="$work/no/such/dir/x.json" run_then_quit "$work/unwritable.err"
[ "$status" -eq 0 ] || fail "play with an unwritable recording exited $status"
grep -qx "Kelvra replay recording failed: cannot record to $work/no/such/dir/x.json: No such file or directory" \
    "$work/unwritable.err" || fail "no recording failure line: $(tail -3 "$work/unwritable.err")"

# The live recorder writes over nothing but a regular file: a directory, a
# FIFO, links (live and dangling) and a device are refused when play starts,
# with the path and the reason, and are left as they were.
mkdir "$work/targets" "$work/targets/dir"
mkfifo "$work/targets/fifo"
printf 'VICTIM' >"$work/targets/victim"
ln -s victim "$work/targets/live-link"
ln -s nothing "$work/targets/dangling-link"
cases=("dir:Is a directory" "fifo:Is a FIFO" "live-link:Is a symbolic link" "dangling-link:Is a symbolic link")
if [ "$(id -u)" -eq 0 ] && mknod "$work/targets/device" c 1 3 2>/dev/null; then
    cases+=("device:Is a device")
fi
for c in "${cases[@]}"; do
    name=${c%%:*} reason=${c#*:}
    before=$(stat -c '%F %i' "$work/targets/$name")
    KELVRA_RECORD_REPLAY="$work/targets/$name" run_then_quit "$work/target.err"
    [ "$status" -eq 0 ] || fail "play recording to $name exited $status"
    grep -qx "Kelvra replay recording failed: cannot record to $work/targets/$name: $reason" "$work/target.err" ||
        fail "$name: no refusal line: $(grep "recording" "$work/target.err")"
    [ "$(stat -c '%F %i' "$work/targets/$name")" = "$before" ] || fail "$name was replaced"
done
[ "$(cat "$work/targets/victim")" = VICTIM ] || fail "the recording was written through a link"
[ -z "$(ls "$work/targets" | grep -v -x -e dir -e fifo -e victim -e live-link -e dangling-link -e device)" ] ||
    fail "files were left beside the refused targets: $(ls "$work/targets")"
echo "replay round trip: recorded, verified twice, divergence found, stopped early, saved game untouched"
