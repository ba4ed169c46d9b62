#!/bin/sh
# The portable archive as a player uses it: unpacked into a folder whose path
# has spaces, started by its launcher from another working directory under
# Xvfb with a fresh home holding a saved tower. The game must log the real
# commit and the package's provenance manifest, draw the restored tower (a
# capture of the unpacked game equals the one the build's own game makes of
# the same save), and save the game again when Escape ends it.
# Exits 77 (skipped) without Xvfb or xdotool.
#   portable_run_test.sh DIST_DIR SOURCE_DIR BUILD_GAME
set -u
dist=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
build_game=$(cd "$(dirname "$3")" && pwd)/$(basename "$3")
code='100CB01H^01S4021K346034'
for tool in xvfb-run xdotool Xvfb; do
    command -v "$tool" >/dev/null 2>&1 || { echo "skipped: $tool is not installed"; exit 77; }
done
if [ -z "${KELVRA_IN_XVFB:-}" ]; then
    KELVRA_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1600x1000x24" "$0" "$@"
fi
fail() { echo "FAIL: $*"; status=1; }
status=0
work=$(mktemp -d /tmp/kelvra_portable_XXXXXX)
trap 'rm -rf "$work"' EXIT

archive=$(ls "$dist"/tobrel-raroz-*-linux-x86_64.tar.gz 2>/dev/null | head -n1)
[ -n "$archive" ] || { echo "FAIL: no archive in $dist"; exit 1; }
place="$work/my games/tobrel raroz"
mkdir -p "$place" "$work/elsewhere" "$work/home"
tar -xzf "$archive" -C "$place" || { echo "FAIL: cannot unpack $archive"; exit 1; }
top="$place/$(basename "$archive" .tar.gz)"
[ -x "$top/tobrel-raroz" ] || { echo "FAIL: no launcher at the top of the archive"; exit 1; }

# The commit the build must name: git's HEAD, marked -dirty when tracked
# files differ from it.
commit=$(git -C "$src" rev-parse HEAD) || { echo "FAIL: no git history"; exit 1; }
[ -z "$(git -C "$src" status --porcelain --untracked-files=no)" ] || commit="$commit-dirty"

saves="$work/home/.local/share/KelvraLang/tobrel_tower"
mkdir -p "$saves"
printf '%s' "$code" >"$saves/tower.ascii"
touch -d '2001-01-01 00:00:00' "$saves/tower.ascii"

# Live play in an X window; the capture is taken at frame 90, then Escape.
cd "$work/elsewhere" || exit 1
env -u XDG_DATA_HOME -u KELVRA_ASSET_ROOT HOME="$work/home" SDL_VIDEO_DRIVER=x11 KELVRA_AUDIO=0 \
    KELVRA_SCREENSHOT_ONCE="$work/live.png" KELVRA_SCREENSHOT_FRAME=90 \
    "$top/tobrel-raroz" >"$work/log" 2>&1 &
pid=$!
i=0
while [ ! -s "$work/live.png" ] && [ $i -lt 600 ] && kill -0 $pid 2>/dev/null; do sleep 0.1; i=$((i + 1)); done
[ -s "$work/live.png" ] || fail "no capture from the live game"
window=$(xdotool search --sync --limit 1 --name '^Tobrel Raroz$' 2>/dev/null | head -n1)
if [ -n "$window" ]; then
    xdotool windowactivate --sync "$window" >/dev/null 2>&1
    xdotool key --window "$window" Escape
fi
i=0
while kill -0 $pid 2>/dev/null && [ $i -lt 200 ]; do sleep 0.1; i=$((i + 1)); done
if kill -0 $pid 2>/dev/null; then
    kill $pid
    fail "Escape did not end the game"
fi
wait $pid
code_exit=$?
cat "$work/log"
[ "$code_exit" = 0 ] || fail "the game exited with $code_exit"

grep -qxF "Kelvra provenance: production-monolith tag=direct-bound commit=$commit renderer=gfx_cmd schema=7" "$work/log" ||
    fail "no start line with commit=$commit"
manifest="$top/app/kelvra_provenance.json"
expected="Kelvra package provenance: path=$top/app/kelvra_provenance.json manifest=$(cat "$manifest")"
grep -qxF "$expected" "$work/log" || fail "the manifest was not logged from the unpacked folder"
grep -qF "\"commit\":\"$commit\"" "$manifest" || fail "the manifest does not name commit $commit"

# The save after Escape: rewritten now (not the 2001 file), one printable code.
if [ -f "$saves/tower.ascii" ] && [ "$saves/tower.ascii" -nt "$work/elsewhere" ]; then
    saved=$(cat "$saves/tower.ascii")
    case $saved in
        '' | *[!!-~]*) fail "the saved game is not a save code: '$saved'" ;;
        *) echo "saved game: $saved" ;;
    esac
else
    fail "the game did not save on Escape"
fi

# The same restored tower drawn by the unpacked game and by the build's own
# game, on the fixed recording presentation: the same picture.
GAME="$top/tobrel_raroz" sh "$src/tools/capture.sh" "$work/packaged.png" 60 "$code" 2>"$work/capture.log" ||
    { cat "$work/capture.log"; fail "the unpacked game made no capture"; }
GAME="$build_game" sh "$src/tools/capture.sh" "$work/built.png" 60 "$code" 2>/dev/null ||
    fail "the build's game made no capture"
cmp -s "$work/packaged.png" "$work/built.png" || fail "the unpacked game draws the restored tower differently"
python3 - "$work/packaged.png" "$work/live.png" <<'PY' || fail "a capture is not a drawn 1280x720-or-larger picture"
import struct, sys, zlib
# A small PNG reader (8-bit RGB or RGBA, not interlaced): the picture must be
# at least 1280 x 720 and show the scene (many colours), not a cleared window.
for path in sys.argv[1:]:
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    w, h, depth, colour = struct.unpack(">IIBB", data[16:26])
    assert depth == 8 and colour in (2, 6), (path, depth, colour)
    assert w >= 1280 and h >= 720, (path, w, h)
    bpp = 4 if colour == 6 else 3
    idat, pos = b"", 8
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        if kind == b"IDAT":
            idat += data[pos + 8:pos + 8 + n]
        pos += 12 + n
    raw = zlib.decompress(idat)
    stride = w * bpp
    prev = bytearray(stride)
    colours = set()
    for y in range(h):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if kind == 1: line[i] = (line[i] + a) & 255
            elif kind == 2: line[i] = (line[i] + b) & 255
            elif kind == 3: line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pred) & 255
        if y % 8 == 0:
            colours.update(bytes(line[x:x + 3]) for x in range(0, stride, bpp * 8))
        prev = line
    assert len(colours) > 200, (path, len(colours))
PY
[ $status = 0 ] && echo "portable archive: unpacked, started, logged, drew and saved"
exit $status
