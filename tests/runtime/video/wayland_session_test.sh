#!/bin/sh
# The real game on a Wayland desktop: a headless weston (software rendering,
# one output of 2560 x 1440 pixels at scale 2, as a dense laptop screen; the
# headless backend takes the size in the output's own units) and no X server
# at all. The game is started as a player would start it, with
# SDL's own choice of video driver, on a restored tower; it must choose the
# Wayland driver, present frames at the output's density (drawable twice the
# window), prepare every sprite without enlarging a source, and capture a
# frame that shows the tower.
# Exits 77 (skipped) only when weston is not installed or cannot start here;
# the reason is printed.
#   wayland_session_test.sh GAME_EXE
set -u
game=$1
command -v weston >/dev/null 2>&1 || { echo "skipped: weston is not installed"; exit 77; }
command -v python3 >/dev/null 2>&1 || { echo "skipped: python3 is not installed"; exit 77; }
work=$(mktemp -d /tmp/kelvra_wayland_XXXXXX)
wpid=
cleanup() {
    [ -n "$wpid" ] && kill "$wpid" 2>/dev/null && wait "$wpid" 2>/dev/null
    [ -n "${KELVRA_KEEP_HOME:-}" ] || rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM
code=0
fail() {
    echo "FAIL: $*"
    code=1
}

# Wayland wants its runtime folder private to the user.
runtime=$work/runtime
mkdir -m 0700 "$runtime"
socket=kelvra-wayland
env -u DISPLAY -u WAYLAND_DISPLAY XDG_RUNTIME_DIR="$runtime" \
    weston --backend=headless-backend.so --use-pixman --width=1280 --height=720 --scale=2 \
    --socket="$socket" --no-config --idle-time=0 >"$work/weston.log" 2>&1 &
wpid=$!
i=0
while [ ! -S "$runtime/$socket" ] && [ $i -lt 100 ] && kill -0 "$wpid" 2>/dev/null; do
    sleep 0.1
    i=$((i + 1))
done
if [ ! -S "$runtime/$socket" ]; then
    echo "skipped: weston did not start its headless compositor:"
    tail -5 "$work/weston.log"
    exit 77
fi

home=$work/home
mkdir -p "$home/KelvraLang/tobrel_tower"
printf '%s' "100CB01H^01S4021K346034" >"$home/KelvraLang/tobrel_tower/tower.ascii"  # four floors, three gerbils
shot=$work/shot.bmp
log=$work/game.log
env -u DISPLAY -u SDL_VIDEO_DRIVER -u SDL_RENDER_DRIVER -u KELVRA_WINDOW_HIDDEN \
    -u KELVRA_RECORDING_PRESENTATION XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY="$socket" HOME="$home" \
    XDG_DATA_HOME="$home" KELVRA_GFX_LOG_SPRITES=1 \
    SDL_AUDIO_DRIVER=dummy KELVRA_CONSOLE_START_MINIMIZED=0 KELVRA_SCREENSHOT_ONCE="$shot" \
    KELVRA_SCREENSHOT_FRAME=40 KELVRA_EXIT_AFTER_SCREENSHOT=1 KELVRA_PARITY_CAPTURE_STAGE=wayland \
    timeout 120 "$game" >"$log" 2>&1
status=$?
[ "$status" -eq 0 ] || fail "the game exited $status"
grep -q "^Kelvra first frame presented: .* video=wayland" "$log" ||
    fail "no frame presented on the Wayland driver: $(grep '^Kelvra first frame' "$log")"
grep -q "^Kelvra parity capture: stage=wayland path=$shot frame=40 " "$log" || fail "no capture line"
grep -q "underprovisioned" "$log" && fail "a sprite source was enlarged: $(grep -m1 underprovisioned "$log")"
# The game's 2000 x 900 window fits the output (1280 x 720 in the output's
# units), and the renderer draws twice as many pixels each way; then the
# game's canvas request maximises it, again at density 2.
grep -q "^Kelvra window presentation: mode=windowed logical=2000x900 native=1280x720 drawable=2560x1440 " "$log" ||
    fail "the window is not drawn at density 2: $(grep '^Kelvra window presentation' "$log")"
# Each sheet of the gerbils and toys is decoded once before the first frame,
# for the window the game asked for (not first for the window as created).
before_first=$(sed '/^Kelvra first frame presented/q' "$log")
for sheet in parts_0 parts_1 parts_2 parts_3 parts_4 parts_5 toys_0 toys_1; do
    n=$(echo "$before_first" | grep -c "^Kelvra resource preparation: kind=sprite .*/assets/$sheet\.png ")
    [ "$n" -eq 1 ] || fail "$sheet.png was prepared $n times before the first frame"
done
echo "$before_first" | sed -n '/mode=windowed logical=2000x900/,$p' | grep -q "event=initial .*/assets/parts_0\.png " ||
    fail "the sheets were prepared before the game's window was set up"
last=$(grep "^Kelvra window presentation: mode=maximized " "$log" | tail -1)
drawable=$(echo "$last" | sed -n 's/.* native=\([0-9]*\)x\([0-9]*\) drawable=\([0-9]*\)x\([0-9]*\) .*/\1 \2 \3 \4/p')
set -- $drawable
if [ $# -ne 4 ] || [ "$3" -ne $(($1 * 2)) ] || [ "$4" -ne $(($2 * 2)) ]; then
    fail "the maximised window is not drawn at density 2: $last"
    set -- 0 0 0 0
fi
python3 - "$shot" "$3" "$4" <<'PY' || fail "the capture does not show the tower"
import struct, sys
data = open(sys.argv[1], "rb").read()
assert data[:2] == b"BM", "not a BMP file"
offset, = struct.unpack_from("<I", data, 10)
width, height, planes, bits = struct.unpack_from("<iiHH", data, 18)
assert bits == 32, bits
h = abs(height)
print("capture %dx%d" % (width, h))
# The capture is the letterboxed viewport of the maximised window's drawable
# (the canvas is a whole number of logical pixels, so it can be one drawable
# pixel narrower or shorter).
dw, dh = int(sys.argv[2]), int(sys.argv[3])
assert dw - 2 <= width <= dw and dh - 2 <= h <= dh, (width, h, dw, dh)
colours = set()
for y in range(0, h, 3):
    row = offset + y * width * 4
    for x in range(0, width, 3):
        colours.add(data[row + 4 * x:row + 4 * x + 3])
# A plain background is one colour; the tower with its wallpapers, toys,
# gerbils and interface is thousands.
print("distinct colours %d" % len(colours))
assert len(colours) > 2000, len(colours)
PY
if [ $code -ne 0 ]; then
    echo "--- game log"
    grep -v "^Kelvra resource preparation" "$log" | tail -40
    echo "--- weston log"
    tail -10 "$work/weston.log"
fi
exit $code
