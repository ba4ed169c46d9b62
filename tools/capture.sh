#!/bin/sh
# Shows the game as a picture: starts it (a new game, or the game of a save
# code), lets it present FRAMES frames and writes the last one as a PNG, then
# the game quits in order. No display needed: the game runs on SDL's dummy
# video driver with the fixed recording presentation (a hidden window of
# WIDTHxHEIGHT, the clock taken from the presented frames), so the same
# arguments give the same picture.
#
#   tools/capture.sh OUT.png [FRAMES] [SAVE_CODE]
#
#   FRAMES     presented frame to capture, default 30 (a new game shows its
#              title sheet; with a save code the tower is in view)
#   SAVE_CODE  a save code as the game stores it (the content of tower.ascii)
#
# Environment: CAPTURE_SIZE (default 1280x720), GAME (default
# build/runtime/tobrel_raroz beside this script's folder). The game's log goes
# to standard error; the exit status is the game's, or 1 when no picture was
# written.
set -u
[ $# -ge 1 ] || { echo "usage: $0 OUT.png [FRAMES] [SAVE_CODE]" >&2; exit 2; }
here=$(cd "$(dirname "$0")/.." && pwd)
game=${GAME:-$here/build/runtime/tobrel_raroz}
out=$1
frames=${2:-30}
code=${3:-}
size=${CAPTURE_SIZE:-1280x720}
width=${size%x*}
height=${size#*x}
case $out in /*) ;; *) out=$(pwd)/$out ;; esac
[ -x "$game" ] || { echo "no game at $game (build it first)" >&2; exit 1; }

# A data home of its own: the player's saved game is neither read nor
# overwritten.
home=$(mktemp -d "${TMPDIR:-/tmp}/kelvra_capture_XXXXXX") || exit 1
trap 'rm -rf "$home"' EXIT
if [ -n "$code" ]; then
    mkdir -p "$home/KelvraLang/tobrel_tower"
    printf '%s' "$code" >"$home/KelvraLang/tobrel_tower/tower.ascii"
fi
rm -f "$out"
HOME=$home XDG_DATA_HOME=$home SDL_VIDEO_DRIVER=dummy KELVRA_AUDIO=0 \
KELVRA_RECORDING_PRESENTATION=1 KELVRA_RECORDING_WIDTH=$width KELVRA_RECORDING_HEIGHT=$height \
KELVRA_RECORDING_FPS=60 KELVRA_SCREENSHOT_ONCE=$out KELVRA_SCREENSHOT_FRAME=$frames \
KELVRA_EXIT_AFTER_SCREENSHOT=1 KELVRA_PARITY_CAPTURE_STAGE=capture \
    "$game"
status=$?
[ -f "$out" ] || { echo "no picture was written" >&2; exit 1; }
exit $status
