#!/bin/sh
# Runs the window presentation tests on their own Xvfb screen (1600 x 1200)
# with openbox as the window manager, so that maximising, fullscreen and
# minimising really happen; then the game itself. Exits 77 (skipped)
# when Xvfb, xdotool or openbox is missing.
#   window_manager_test.sh TEST_EXE GAME_EXE
set -u
for tool in xvfb-run Xvfb openbox xdotool; do
    command -v "$tool" >/dev/null 2>&1 || { echo "skipped: $tool is not installed"; exit 77; }
done
screen=1600x1200
if [ -z "${KELVRA_IN_XVFB:-}" ]; then
    KELVRA_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 ${screen}x24" "$0" "$@"
fi
tests=$1
game=$2

# The window manager and the game get a home of their own: no one's
# settings leak in and no one's stored game is touched.
home=$(mktemp -d /tmp/kelvra_wm_XXXXXX)
# The home goes however the script ends, also when it is stopped.
trap 'rm -rf "$home"' EXIT
trap 'exit 1' INT TERM
env -u XDG_CONFIG_HOME -u XDG_CACHE_HOME -u XDG_DATA_HOME HOME="$home" openbox >"$home/openbox.log" 2>&1 &
wm=$!

export SDL_VIDEO_DRIVER=x11
KELVRA_TEST_SCREEN=$screen "$tests"
code=$?

fail() {
    echo "FAIL: $*"
    code=1
}
# Waits up to 20 s for a line of the log that matches the pattern.
wait_for_line() {  # log, pattern
    i=0
    while [ $i -lt 100 ]; do
        grep -q "$2" "$1" && return 0
        sleep 0.2
        i=$((i + 1))
    done
    return 1
}
# The game: under a window manager it starts maximised (as wide as the
# screen, 1600 / 1280 = 1.25), then its main asks for 2000 x 900 windowed,
# which is kept within the screen: 900 high and at most 1600 wide (less
# openbox's side borders, 0 or 1 pixel each depending on when the window
# manager has framed the window); Escape ends it in order.
log="$home/game.log"
# Its stored texts go to the temporary home.
env -u XDG_DATA_HOME HOME="$home" KELVRA_CONSOLE_START_MINIMIZED=0 "$game" >"$log" 2>&1 &
pid=$!
if wait_for_line "$log" "^Kelvra window presentation: mode=windowed logical=2000x900 native=[0-9]*x900 "; then
    windowed_w=$(sed -n 's/^Kelvra window presentation: mode=windowed logical=2000x900 native=\([0-9]*\)x900 .*/\1/p' "$log" |
        head -n 1)
    [ "$windowed_w" -ge 1590 ] && [ "$windowed_w" -le 1600 ] ||
        fail "the 2000x900 request made a window ${windowed_w} wide on a 1600-wide screen"
    grep -q "^Kelvra display metrics: logical=1280x720 native=1600x[0-9]* drawable=1600x[0-9]* scale=1.250 " "$log" ||
        fail "the game did not start maximised"
    id=$(xdotool search --name '^Tobrel Raroz$' 2>/dev/null | head -n 1)
    xdotool windowfocus --sync "$id"
    xdotool key Escape
else
    fail "the game never presented its 2000x900 request in a window 900 high"
fi
i=0
while kill -0 "$pid" 2>/dev/null && [ $i -lt 100 ]; do
    sleep 0.2
    i=$((i + 1))
done
kill -9 "$pid" 2>/dev/null
wait "$pid"
game_code=$?
echo "--- game (exit $game_code)"
grep "^Kelvra" "$log"
[ "$game_code" = 0 ] || fail "the game exited with $game_code"
grep -qxF "Kelvra mobile loop stopped with status 1" "$log" || fail "no orderly stop"

kill "$wm" 2>/dev/null
wait "$wm" 2>/dev/null
if [ "$code" != 0 ]; then
    echo "--- openbox log"
    cat "$home/openbox.log" 2>/dev/null
fi
rm -rf "$home"
exit $code
