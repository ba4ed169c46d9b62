#!/bin/bash
# One game per save folder, with real games on a real X server (Xvfb):
#  1. a first game (the probe build: the real host entry and guest, saving
#     every 90 ticks) starts on a saved game of 1234 hearts;
#  2. a second game started on the same folder shows its message box, which
#     the test answers with Return, and exits 0 within seconds without
#     having started its runtime (so without reading or writing the save);
#     with the hidden-window switch it exits the same way without a box;
#  3. the first game plays on and saves;
#  4. after a SIGKILL of the first game a new start takes the folder at once
#     and loads the first game's last save.
# Every wait has a time limit, so nothing here can hang the test.
# Usage: save_folder_lock_test.sh GAME PROBE. Exit 77 (skipped) without Xvfb,
# xdotool or xwininfo.
set -u
game=$1
probe=$2
for tool in Xvfb xdotool xwininfo; do
    command -v "$tool" >/dev/null || { echo "skipped: needs Xvfb, xdotool and xwininfo"; exit 77; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/kelvra_lock_XXXXXX")
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    for f in "$work"/*.log; do echo "--- $f"; cat "$f"; done
    exit 1
}

# Waits until FILE holds PATTERN at least COUNT times, for at most SECONDS.
wait_for() {
    local file=$1 pattern=$2 count=$3 seconds=$4
    local deadline=$((SECONDS + seconds))
    while ((SECONDS < deadline)); do
        local n
        n=$(grep -cF -- "$pattern" "$file" 2>/dev/null)
        ((${n:-0} >= count)) && return 0
        sleep 0.1
    done
    return 1
}

# A display of our own.
display=""
for n in $(seq 90 130); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1600x1000x24 -nolisten tcp >"$work/xvfb.out" 2>&1 &
    pids+=($!)
    for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
    if [ -e "/tmp/.X11-unix/X$n" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "skipped: no Xvfb display could be started"; exit 77; }

export DISPLAY=$display HOME=$work/home XDG_DATA_HOME=$work/home SDL_VIDEO_DRIVER=x11 SDL_AUDIO_DRIVER=dummy
for v in $(env | grep -o '^KELVRA_[A-Z_]*'); do unset "$v"; done
folder=$HOME/KelvraLang/tobrel_tower/
mkdir -p "$folder"
printf '%s' '100CB01H^01S4021K346034' >"$folder/tower.ascii"  # 1234 hearts

# 1. The first game.
KELVRA_PROBE_SAVE_EVERY=90 "$probe" >"$work/first.log" 2>&1 &
first=$!
pids+=($first)
wait_for "$work/first.log" "Kelvra probe main: code_length=23 hearts=1234" 1 60 || fail "the first game did not load the save"
wait_for "$work/first.log" "Kelvra render contract" 1 60 || fail "the first game draws no frame"

# 2. The second game: its message box is answered with Return.
start=$SECONDS
"$game" >"$work/second.log" 2>&1 &
second=$!
pids+=($second)
# The box is found by its title in the window tree (xdotool's own search
# does not list it), then answered by a key sent to it.
box=""
for _ in $(seq 200); do
    box=$(xwininfo -root -tree 2>/dev/null | awk '/"Tobrel Raroz is already running"/ {print $1; exit}')
    [ -n "$box" ] && break
    kill -0 "$second" 2>/dev/null || break
    sleep 0.1
done
[ -n "$box" ] || fail "the second game showed no message box"
xdotool key --window "$box" Return
for _ in $(seq 100); do kill -0 "$second" 2>/dev/null || break; sleep 0.1; done
kill -0 "$second" 2>/dev/null && fail "the second game is still running after its message box was answered"
wait "$second"
code=$?
((code == 0)) || fail "the second game exited with $code"
echo "second game: message box shown and answered, exit 0 after $((SECONDS - start)) s"
grep -qxF "Kelvra storage: save folder in use by another game path=$folder" "$work/second.log" ||
    fail "the second game's line naming the folder is missing"
grep -qE "Kelvra (provenance|graphics initialized)|Kelvra storage: (write|set aside)" "$work/second.log" &&
    fail "the second game started its runtime or touched the save"

# The same with the hidden-window switch: no box, the line, exit 0.
KELVRA_WINDOW_HIDDEN=1 timeout 20 "$game" >"$work/hidden.log" 2>&1
code=$?
((code == 0)) || fail "the hidden second game exited with $code"
grep -qxF "Kelvra storage: save folder in use by another game path=$folder" "$work/hidden.log" ||
    fail "the hidden second game's line is missing"

# 3. The first game plays on and saves.
saved=$(grep -cF "Kelvra probe saved: code=" "$work/first.log")
wait_for "$work/first.log" "Kelvra probe saved: code=" $((saved + 1)) 60 || fail "the first game saves no more"
kill -0 "$first" 2>/dev/null || fail "the first game stopped"

# 4. SIGKILL, then a new start takes the folder at once.
kill -9 "$first"
wait "$first" 2>/dev/null
last=$(cat "$folder/tower.ascii")
[ ${#last} -eq 23 ] || fail "the save after the kill is not a whole code: '$last'"
KELVRA_PROBE_SAVE_EVERY=90 KELVRA_WINDOW_HIDDEN=1 "$probe" >"$work/third.log" 2>&1 &
third=$!
pids+=($third)
wait_for "$work/third.log" "Kelvra probe main: code_length=23" 1 30 || fail "a new start after the kill did not load"
grep -qF "save folder in use" "$work/third.log" && fail "the killed game's lock outlived it"
kill -TERM "$third"
for _ in $(seq 100); do kill -0 "$third" 2>/dev/null || break; sleep 0.1; done
wait "$third"
code=$?
((code == 0)) || fail "the third game exited with $code"
ls -a "$folder" | grep -q "\.tmp" && fail "temporary files were left: $(ls -a "$folder")"
ls "$folder" | grep -qE "unreadable|rejected" && fail "a save was set aside: $(ls "$folder")"
echo "ok: second game refused (box and hidden), first saved on, new start after SIGKILL loaded '$last'"
