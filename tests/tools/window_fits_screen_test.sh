#!/bin/sh
# The real game on small laptop screens: Xvfb at 1366 x 768 and 1280 x 720,
# each with openbox as the window manager and with none. The X server (not
# the game's log) must show the game's window, borders included, wholly on
# the screen, and the same a moment later (the presentation has settled:
# no loop of requests, no flicker between sizes). A click at the Build
# button's centre, found from the layout rules for the canvas the game
# settled on, must open the Build sheet. In the first case the wheel turns
# two notches up and Space switches fast forward before the click; the live
# session is recorded, verifies with kelvra_replay, and its final state
# shows the camera, the speed and the open sheet where the input left them.
# Exits 77 (skipped) when Xvfb, xdotool, openbox or xwininfo is missing.
#   window_fits_screen_test.sh GAME_EXE KELVRA_REPLAY KELVRA_STATE
set -u
for tool in xvfb-run Xvfb openbox xdotool xwininfo xprop python3; do
    command -v "$tool" >/dev/null 2>&1 || { echo "skipped: $tool is not installed"; exit 77; }
done
here=$(cd "$(dirname "$0")" && pwd)
self="$here/$(basename "$0")"
game=$1 replay_tool=$2 state_tool=$3

# One case on the X server this script was started on (see the end).
one_case() {  # screen WxH, window manager (openbox|none), drive the wheel and keys (1|0)
    screen=$1 wm=$2 drive=$3
    sw=${screen%x*} sh=${screen#*x}
    home=$(mktemp -d /tmp/kelvra_fit_XXXXXX)
    trap '[ -n "${KELVRA_KEEP_HOME:-}" ] || rm -rf "$home"' EXIT
    fail() {
        echo "FAIL ($screen, $wm): $*"
        [ -f "$home/game.log" ] && grep "^Kelvra window presentation\|^Kelvra display metrics" "$home/game.log" | tail -4
        [ -n "${pid:-}" ] && kill -9 "$pid" 2>/dev/null
        exit 1
    }
    if [ "$wm" = openbox ]; then
        env -u XDG_CONFIG_HOME -u XDG_CACHE_HOME -u XDG_DATA_HOME HOME="$home" openbox >"$home/openbox.log" 2>&1 &
        sleep 1
    fi
    # A restored tower, so that no title sheet stands in front of the Build
    # button.
    saves="$home/.local/share/KelvraLang/tobrel_tower"
    mkdir -p "$saves"
    printf '%s' '100CB01H^01S4021K346034' >"$saves/tower.ascii"
    env -u XDG_DATA_HOME -u KELVRA_WINDOW_HIDDEN -u KELVRA_RECORDING_PRESENTATION -u KELVRA_ASSET_ROOT \
        -u KELVRA_REPLAY_PATH HOME="$home" SDL_VIDEO_DRIVER=x11 KELVRA_CONSOLE_START_MINIMIZED=0 \
        KELVRA_RECORD_REPLAY="$home/live.json" "$game" >"$home/game.log" 2>&1 &
    pid=$!
    i=0
    while ! grep -q "^Kelvra render contract" "$home/game.log" && [ $i -lt 150 ]; do
        sleep 0.2
        i=$((i + 1))
    done
    id=$(xdotool search --name '^Tobrel Raroz$' 2>/dev/null | head -n 1)
    [ -n "$id" ] || fail "no window titled Tobrel Raroz"

    geometry() {  # x y w h left right top bottom, from the X server
        info=$(xwininfo -id "$id")
        x=$(printf '%s\n' "$info" | sed -n 's/.*Absolute upper-left X: *//p')
        y=$(printf '%s\n' "$info" | sed -n 's/.*Absolute upper-left Y: *//p')
        w=$(printf '%s\n' "$info" | sed -n 's/^ *Width: *//p')
        h=$(printf '%s\n' "$info" | sed -n 's/^ *Height: *//p')
        ext=$(xprop -id "$id" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= *//p' | tr -d ' ')
        [ -n "$ext" ] || ext=0,0,0,0
        echo "$x $y $w $h $(echo "$ext" | tr ',' ' ')"
    }
    presentations() { grep -c "^Kelvra window presentation" "$home/game.log"; }
    # Settled: the same geometry and no new presentation for 2 s in a row,
    # within 30 s (frames come slowly from the software renderer on a busy
    # machine); a loop of requests or sizes never settles.
    g1=$(geometry) n1=$(presentations) calm=0 i=0
    while [ $calm -lt 4 ] && [ $i -lt 60 ]; do
        sleep 0.5
        g2=$(geometry) n2=$(presentations)
        if [ "$g1" = "$g2" ] && [ "$n1" = "$n2" ]; then calm=$((calm + 1)); else calm=0; fi
        g1=$g2 n1=$n2 i=$((i + 1))
    done
    [ $calm -ge 4 ] || fail "the presentation never settled: $n2 presentations, window now $g2"
    # Input goes to the game's window through the X server's own input path
    # (XTEST), as a player's would.
    xdotool windowfocus --sync "$id" 2>/dev/null || xdotool windowfocus "$id"
    set -- $g2
    x=$1 y=$2 w=$3 h=$4 left=$5 right=$6 top=$7 bottom=$8
    if [ $((x - left)) -lt 0 ] || [ $((y - top)) -lt 0 ] || [ $((x + w + right)) -gt "$sw" ] ||
        [ $((y + h + bottom)) -gt "$sh" ]; then
        fail "window ${w}x${h} at ($x, $y) with borders l=$left r=$right t=$top b=$bottom is not inside ${sw}x${sh}"
    fi

    # The canvas the game settles on for a client area of w x h (900 high,
    # 900 x aspect wide within 1200..2400, rounded), letterboxed into the
    # window; the Build button is 150 pixels square, 20 from the bottom-right
    # corner of the canvas.
    set -- $(python3 -c "
import math
w, h = $w, $h
a = w / h
W = int(min(max(900 * a, 1200), 2400) + 0.5) if a >= 1 else 1000
H = 900 if a >= 1 else int(min(max(1000 / a, 900), 2400) + 0.5)
s = min(w / W, h / H)
vw, vh = max(1, math.floor(s * W + 0.5)), max(1, math.floor(s * H + 0.5))
vx, vy = math.floor((w - vw) / 2), math.floor((h - vh) / 2)
def win(lx, ly): return round(vx + lx * vw / W), round(vy + ly * vh / H)
print(W, H, *win(W - 95, H - 95), *win(W / 2, H / 2))")
    canvas_w=$1 canvas_h=$2 build_x=$3 build_y=$4 mid_x=$5 mid_y=$6

    if [ "$drive" = 1 ]; then
        xdotool mousemove --window "$id" "$mid_x" "$mid_y"
        sleep 0.3
        xdotool click 4
        sleep 0.3
        xdotool click 4
        sleep 1.5
        xdotool keydown space
        sleep 0.3
        xdotool keyup space
        sleep 0.5
    fi
    xdotool mousemove --window "$id" "$build_x" "$build_y"
    sleep 0.3
    xdotool mousedown 1
    sleep 0.2
    xdotool mouseup 1
    sleep 1
    xdotool key Escape
    i=0
    while kill -0 "$pid" 2>/dev/null && [ $i -lt 100 ]; do sleep 0.2; i=$((i + 1)); done
    kill -0 "$pid" 2>/dev/null && fail "the game did not stop on Escape"
    wait "$pid"
    code=$?
    pid=
    [ "$code" -eq 0 ] || fail "the game exited $code"

    "$replay_tool" verify "$home/live.json" --state-out "$home/end.state" >"$home/verify.out" 2>"$home/verify.err" ||
        fail "the live session did not verify: $(tail -3 "$home/verify.err")"
    "$state_tool" dump "$home/end.state" >"$home/dump.txt" || fail "kelvra_state dump failed"
    value() { sed -n "s/^$1 = //p" "$home/dump.txt"; }
    [ "$(value app.ui.w)" = "$canvas_w" ] || fail "canvas width $(value app.ui.w), expected $canvas_w"
    [ "$(value app.ui.sheet)" = 1 ] || fail "the click at ($build_x, $build_y) did not open the Build sheet"
    if [ "$drive" = 1 ]; then
        [ "$(value app.ui.speed)" = 3 ] || fail "Space did not switch to fast forward"
        # Resting on the ground, then two notches (200 canvas pixels) up.
        python3 -c "
import sys
zoom, world_h, h, cam_y = (float(v) for v in sys.argv[1:])
want = world_h + 40 - h / zoom - 200 / zoom
sys.exit(0 if abs(cam_y - want) < 0.05 else 1)" \
            "$(value app.ui.zoom)" "$(value app.tower.world_h)" "$(value app.ui.h)" "$(value app.ui.cam_y)" ||
            fail "camera at cam_y=$(value app.ui.cam_y), not two notches above the ground"
    fi
    echo "$screen $wm: window ${w}x${h} at ($x, $y), borders $left/$right/$top/$bottom; canvas ${canvas_w}x${canvas_h};" \
        "Build at ($build_x, $build_y) opened the sheet$([ "$drive" = 1 ] && echo "; wheel and Space recorded and verified")"
}

if [ "${1:-}" = --case ]; then
    shift
    game=$4 replay_tool=$5 state_tool=$6
    one_case "$1" "$2" "$3"
    exit 0
fi

status=0
for c in "1366x768 openbox 1" "1366x768 none 0" "1280x720 openbox 0" "1280x720 none 1"; do
    set -- $c
    xvfb-run -a -s "-screen 0 ${1}x24" sh "$self" --case "$1" "$2" "$3" "$game" "$replay_tool" "$state_tool" ||
        status=1
done
exit $status
