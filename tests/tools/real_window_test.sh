#!/bin/sh
# The real game in a real window: on its own Xvfb screen with openbox as the
# window manager, the executable is started from the source tree as
# tools/play.sh starts it. xdotool clicks "Let's play!" where the layout puts
# it for the window's size, then taps where the first heart bubbles of a new
# game rise; an X11 screenshot must show the title sheet gone and the tower
# drawn; after Escape the stored save code must hold the new game with the
# tapped bubble. Exits 77 (skipped) when Xvfb, xdotool, openbox or xwd is
# missing.
#   real_window_test.sh GAME_EXE KELVRA_REPLAY KELVRA_STATE [SHOT_DIR]
set -u
for tool in xvfb-run Xvfb openbox xdotool xwd xwininfo python3; do
    command -v "$tool" >/dev/null 2>&1 || { echo "skipped: $tool is not installed"; exit 77; }
done
screen=2560x1440
if [ -z "${KELVRA_IN_XVFB:-}" ]; then
    KELVRA_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 ${screen}x24" "$0" "$@"
fi
game=$1 replay_tool=$2 state_tool=$3 shots=${4:-}
here=$(cd "$(dirname "$0")" && pwd)
image="python3 $here/xwd_image.py"
home=$(mktemp -d /tmp/kelvra_window_XXXXXX)
# The home goes however the script ends (kept on request for a look).
trap '[ -n "${KELVRA_KEEP_HOME:-}" ] || rm -rf "$home"' EXIT
trap 'exit 1' INT TERM
code=0
fail() {
    echo "FAIL: $*"
    code=1
}
env -u XDG_CONFIG_HOME -u XDG_CACHE_HOME -u XDG_DATA_HOME HOME="$home" openbox >"$home/openbox.log" 2>&1 &
wm=$!
sleep 1

wait_for_line() {  # log, pattern: up to 20 s
    i=0
    while [ $i -lt 100 ]; do
        grep -q "$2" "$1" && return 0
        sleep 0.2
        i=$((i + 1))
    done
    return 1
}

log="$home/game.log"
export SDL_VIDEO_DRIVER=x11
(. "$here/../../tools/game_env.sh" && exec env -u XDG_DATA_HOME HOME="$home" KELVRA_CONSOLE_START_MINIMIZED=0 "$game") >"$log" 2>&1 &
pid=$!
if ! wait_for_line "$log" "^Kelvra window presentation: mode=windowed logical="; then
    fail "the game never presented its window"
fi
sleep 3
id=$(xdotool search --name '^Tobrel Raroz$' 2>/dev/null | head -n 1)
[ -n "$id" ] || fail "no window titled Tobrel Raroz"

# Where the window is on the screen, and its logical canvas: the last
# display metrics the game logged (at start, or when its window changed).
X=$(xwininfo -id "$id" | sed -n 's/.*Absolute upper-left X: *//p')
Y=$(xwininfo -id "$id" | sed -n 's/.*Absolute upper-left Y: *//p')
WIDTH=$(xwininfo -id "$id" | sed -n 's/.*Width: *//p')
HEIGHT=$(xwininfo -id "$id" | sed -n 's/.*Height: *//p')
metrics=$(grep -E "^Kelvra (display metrics|window presentation): .*logical=" "$log" | tail -n 1)
logical=$(echo "$metrics" | sed -E 's/.*logical=([0-9]+x[0-9]+).*/\1/')
native=$(echo "$metrics" | sed -E 's/.* native=([0-9]+x[0-9]+).*/\1/')
echo "window $id at $X,$Y size ${WIDTH}x$HEIGHT; logical $logical, native $native"

# Logical point -> screen point through the letterboxed logical presentation.
to_screen() {  # lx ly -> "sx sy"
    python3 - "$1" "$2" "$logical" "$native" "$X" "$Y" <<'PY'
import sys
lx, ly = float(sys.argv[1]), float(sys.argv[2])
lw, lh = (float(v) for v in sys.argv[3].split("x"))
nw, nh = (float(v) for v in sys.argv[4].split("x"))
x0, y0 = int(sys.argv[5]), int(sys.argv[6])
s = min(nw / lw, nh / lh)
print(int(x0 + (nw - lw * s) / 2 + lx * s), int(y0 + (nh - lh * s) / 2 + ly * s))
PY
}
# The layout of the title sheet for a canvas W x H (no safe-area insets on a
# desktop window): the root inset by 20, the panel of min(W, 1480) x
# min(H, 840) centred in it, its content inset by 32, 24, 32, 32; "Let's
# play!" is the 400-wide button at the content's bottom, min(96, rest) tall,
# below the 88 header and five tip rows of 64, all 16 apart.
play=$(python3 - "$logical" <<'PY'
import sys
w, h = (float(v) for v in sys.argv[1].split("x"))
pw, ph = min(w, 1480), min(h, 840)
px, py = 20 + (w - 40 - pw) / 2, 20 + (h - 40 - ph) / 2
cx, cy, cw, ch = px + 32, py + 24, pw - 64, ph - 56
bh = min(96, ch - 104 - 5 * 80)
print(cx + cw / 2, cy + ch - bh / 2)
PY
)
# The first bubbles of a new game rise from the gerbil on the wheel in room 1
# to world (1085, 1980.5); the camera rests on the bottom of the 2500-unit
# tower at the base zoom.
bubble=$(python3 - "$logical" <<'PY'
import sys
w, h = (float(v) for v in sys.argv[1].split("x"))
zoom = max(w / 2000, 0.35)
vw, vh = w / zoom, h / zoom
cam_x = (2000 - vw) / 2 if vw >= 2000 else 0
cam_y = 2500 + 40 - vh
print((1085 - cam_x) * zoom, (1980.5 - cam_y) * zoom)
PY
)
xwd -root -silent >"$home/title.xwd"
set -- $(to_screen $play)
echo "Let's play! at logical $play, screen $1,$2"
xdotool mousemove --sync "$1" "$2"
sleep 0.3
xdotool click 1
sleep 1
set -- $(to_screen $bubble)
echo "bubbles at logical $bubble, screen $1,$2"
xdotool mousemove --sync "$1" "$2"
# The first bubbles of this colony rise there some 1000 to 1500 simulation
# steps after the start (longer than 60 Hz would take when the software
# renderer is slow); tap the spot twice a second, as an impatient player
# would, until the autosave has written the tapped bubble (at most 300 s).
save=
i=0
while [ $i -lt 600 ] && [ -z "$save" ]; do
    xdotool click 1
    sleep 0.5
    i=$((i + 1))
    [ $((i % 10)) = 0 ] && save=$(find "$home" -path '*KelvraLang/tobrel_tower/tower*' -type f | head -n 1)
done
echo "tapped $i times"
xdotool mousemove --sync 5 5
sleep 0.5
xwd -root -silent >"$home/play.xwd"
xdotool windowfocus --sync "$id" 2>/dev/null
xdotool key Escape
i=0
while kill -0 "$pid" 2>/dev/null && [ $i -lt 100 ]; do
    sleep 0.2
    i=$((i + 1))
done
kill -9 "$pid" 2>/dev/null
wait "$pid"
game_code=$?
[ "$game_code" = 0 ] || fail "the game exited with $game_code"
grep -qxF "Kelvra mobile loop stopped with status 1" "$log" || fail "no orderly stop"

if [ -n "$shots" ]; then
    mkdir -p "$shots"
    $image png "$home/title.xwd" "$shots/window_title.png"
    $image png "$home/play.xwd" "$shots/window_play.png"
fi
# Title sheet gone: the dimmed backdrop over the strip left of the panel is
# lifted, so the strip is brighter than with the sheet open.
set -- $(to_screen 0 0)
left=$1 top=$2
before=$($image mean "$home/title.xwd" "$left" "$((top + 200))" 200 400)
after=$($image mean "$home/play.xwd" "$left" "$((top + 200))" 200 400)
echo "left strip brightness: $before with the title sheet, $after after"
python3 -c "import sys; sys.exit(0 if $after > $before + 25 else 1)" || fail "the title sheet is still there"
# The tower drawn: many colours, and not the plain light-blue clear.
colours=$($image colours "$home/play.xwd")
clear=$($image fraction "$home/play.xwd" 204 230 247 3)
echo "screenshot: $colours colour buckets, light-blue clear share $clear"
[ "$colours" -gt 150 ] || fail "too few colours for the tower: $colours"
python3 -c "import sys; sys.exit(0 if $clear < 0.2 else 1)" || fail "the screen is mostly the plain clear colour"

# The save code: printable ASCII under KelvraLang/tobrel_tower/tower.
if [ -z "$save" ]; then
    fail "no save file"
else
    saved=$(cat "$save")
    echo "save code: $saved"
    "$replay_tool" run --ticks 1 --code "$saved" --state-out "$home/saved.state" >/dev/null 2>&1 ||
        fail "the save code does not start a game"
    "$state_tool" dump "$home/saved.state" >"$home/saved.txt"
    grep -qx "app.tower.section_count = 3" "$home/saved.txt" || fail "the saved game is not the new three-floor game"
    grep -qx "app.sim.count = 2" "$home/saved.txt" || fail "the saved game does not have the two first gerbils"
    taps=$(sed -n 's/^app.game.taps = //p' "$home/saved.txt")
    [ "${taps:-0}" -ge 1 ] || fail "the saved game holds no tapped bubble"
    echo "saved game: $(grep -E '^app.game.(hearts|taps|goal) =' "$home/saved.txt" | tr '\n' ' ')"
fi

kill "$wm" 2>/dev/null
wait "$wm" 2>/dev/null
if [ "$code" != 0 ]; then
    echo "--- game log"
    grep "^Kelvra" "$log"
fi
[ -n "${KELVRA_KEEP_HOME:-}" ] || rm -rf "$home"
[ "$code" = 0 ] && echo "PASS: played in a real window"
exit $code
