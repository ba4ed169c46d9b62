#!/bin/sh
# The Debian package, unpacked into a scratch root: the command on the PATH
# starts the game from /usr/lib/tobrel-raroz (it draws a capture), the
# desktop entry validates and names the command and the icon, the icon is
# there at every size as a PNG of that size, the provenance manifest names
# the commit and lists every installed file with digests that check, the
# dependencies come from the binaries, and lintian reports no errors or
# warnings (its output is kept in LINTIAN_OUT).
#   deb_contents_test.sh DIST_DIR SOURCE_DIR LINTIAN_OUT
set -u
dist=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
lintian_out=$3
status=0
fail() { echo "FAIL: $*"; status=1; }
work=$(mktemp -d /tmp/kelvra_deb_XXXXXX)
trap 'rm -rf "$work"' EXIT

deb=$(ls "$dist"/tobrel-raroz_*_amd64.deb 2>/dev/null | head -n1)
[ -n "$deb" ] || { echo "FAIL: no .deb in $dist"; exit 1; }
scratch="$work/root"
dpkg-deb -x "$deb" "$scratch" || { echo "FAIL: dpkg-deb -x failed"; exit 1; }
dpkg-deb -e "$deb" "$work/control"

# The command, in /usr/games, starts the installed game.
[ -x "$scratch/usr/games/tobrel-raroz" ] || fail "no /usr/games/tobrel-raroz"
for f in tobrel_raroz kelvra_replay lib/libSDL3.so.0 lib/libSDL3_image.so.0 game_env.sh app/assets; do
    [ -e "$scratch/usr/lib/tobrel-raroz/$f" ] || fail "no /usr/lib/tobrel-raroz/$f"
done
mkdir -p "$work/home" "$work/elsewhere"
(cd "$work/elsewhere" && env -u XDG_DATA_HOME HOME="$work/home" SDL_VIDEO_DRIVER=dummy KELVRA_AUDIO=0 \
    KELVRA_RECORDING_PRESENTATION=1 KELVRA_RECORDING_WIDTH=640 KELVRA_RECORDING_HEIGHT=360 KELVRA_RECORDING_FPS=60 \
    KELVRA_SCREENSHOT_ONCE="$work/shot.png" KELVRA_SCREENSHOT_FRAME=20 KELVRA_EXIT_AFTER_SCREENSHOT=1 \
    KELVRA_PARITY_CAPTURE_STAGE=capture "$scratch/usr/games/tobrel-raroz" >"$work/log" 2>&1) ||
    { cat "$work/log"; fail "the command did not run the game"; }
[ -s "$work/shot.png" ] || fail "the command's game drew no capture"
grep -q "^Kelvra package provenance: path=$scratch/usr/lib/tobrel-raroz/app/kelvra_provenance.json manifest={" "$work/log" ||
    fail "the installed game did not log its manifest"

# The desktop entry and the icon.
desktop="$scratch/usr/share/applications/tobrel-raroz.desktop"
if [ -f "$desktop" ]; then
    out=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate failed"
    [ -z "$out" ] || { echo "$out"; fail "desktop-file-validate reported problems"; }
    grep -qx 'Exec=tobrel-raroz' "$desktop" || fail "the desktop entry does not run tobrel-raroz"
    grep -qx 'Icon=tobrel-raroz' "$desktop" || fail "the desktop entry names another icon"
else
    fail "no desktop entry"
fi
for size in 16 22 24 32 48 64 128 256; do
    png="$scratch/usr/share/icons/hicolor/${size}x${size}/apps/tobrel-raroz.png"
    dims=$(python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); print("%dx%d" % struct.unpack(">II", d[16:24]) if d[:8]==b"\x89PNG\r\n\x1a\n" else "not-png")' "$png" 2>/dev/null)
    [ "$dims" = "${size}x${size}" ] || fail "icon ${size}x${size} is '$dims'"
done
grep -q '<svg' "$scratch/usr/share/icons/hicolor/scalable/apps/tobrel-raroz.svg" 2>/dev/null || fail "no scalable icon"
[ -s "$scratch/usr/share/doc/tobrel-raroz/copyright" ] || fail "no copyright file"
for component in SDL3 SDL3_image nanosvg stb_truetype LilitaOne VarelaRound; do
    grep -q "$component" "$scratch/usr/share/doc/tobrel-raroz/copyright" || fail "the copyright file does not name $component"
done

# The manifest: the real commit, every installed file listed, the digests check.
manifest="$scratch/usr/lib/tobrel-raroz/app/kelvra_provenance.json"
commit=$(git -C "$src" rev-parse HEAD)
[ -z "$(git -C "$src" status --porcelain --untracked-files=no)" ] || commit="$commit-dirty"
python3 - "$manifest" "$scratch" "$commit" <<'PY' || fail "the manifest is incomplete"
import json, os, sys
manifest, root, commit = sys.argv[1:]
m = json.load(open(manifest))
assert m["commit"] == commit, (m["commit"], commit)
for key in ("source_sha256", "state_layout_sha256", "compiler_layout_sha256", "asset_manifest_sha256"):
    assert len(m["build_identity"][key]) == 64, key
assert any(c["language"] == "C++" and c["version"] for c in m["compilers"]), m["compilers"]
libs = {l["name"]: l for l in m["libraries"]}
assert libs["SDL3"]["in_package"] == "bundled" and libs["SDL3"]["version"], libs["SDL3"]
assert libs["SDL3_image"]["in_package"] == "bundled", libs["SDL3_image"]
assert all(l["version"] for l in m["libraries"]), m["libraries"]
listed = {f["path"] for f in m["files"]}
installed = set()
for d, _, names in os.walk(root):
    for n in names:
        installed.add(os.path.relpath(os.path.join(d, n), root))
installed.discard(os.path.relpath(manifest, root))
assert listed == installed, (sorted(listed ^ installed))
PY
"$scratch/usr/lib/tobrel-raroz/kelvra_replay" check-package || fail "the installed files do not match the manifest"
# A changed file is found.
cp "$scratch/usr/games/tobrel-raroz" "$work/launcher"
echo "# changed" >>"$scratch/usr/games/tobrel-raroz"
out=$("$scratch/usr/lib/tobrel-raroz/kelvra_replay" check-package)
[ $? = 1 ] && echo "$out" | grep -qx 'changed: usr/games/tobrel-raroz' || { echo "$out"; fail "check-package missed a changed file"; }
cp "$work/launcher" "$scratch/usr/games/tobrel-raroz"
# A removed file is found; a manifest that points outside its files root, or
# none at all, is refused.
mv "$scratch/usr/share/doc/tobrel-raroz/copyright" "$work/copyright"
out=$("$scratch/usr/lib/tobrel-raroz/kelvra_replay" check-package)
[ $? = 1 ] && echo "$out" | grep -qx 'missing: usr/share/doc/tobrel-raroz/copyright' ||
    { echo "$out"; fail "check-package missed a removed file"; }
mv "$work/copyright" "$scratch/usr/share/doc/tobrel-raroz/copyright"
sed 's|"path":"usr/games/tobrel-raroz"|"path":"../../etc/passwd"|' "$manifest" >"$work/escaping.json"
"$scratch/usr/lib/tobrel-raroz/kelvra_replay" check-package "$work/escaping.json" >/dev/null
[ $? = 2 ] || fail "check-package followed a path out of the package"
"$scratch/usr/lib/tobrel-raroz/kelvra_replay" check-package "$work/none.json" >/dev/null
[ $? = 2 ] || fail "check-package accepted a missing manifest"

# Dependencies from the binaries; the carried SDL is not one of them.
depends=$(sed -n 's/^Depends: //p' "$work/control/control")
echo "Depends: $depends"
case $depends in *libcjson1*libssl3*) ;; *) fail "Depends lacks the linked system libraries" ;; esac
case $depends in *libsdl3*) fail "Depends names SDL3, which the package carries" ;; esac

if command -v lintian >/dev/null 2>&1; then
    lintian --tag-display-limit 0 "$deb" >"$lintian_out" 2>&1
    cat "$lintian_out"
    ! grep -qE '^(E|W): ' "$lintian_out" || fail "lintian reports errors or warnings"
else
    echo "lintian is not installed: not run" | tee "$lintian_out"
fi
[ $status = 0 ] && echo "Debian package: command, desktop entry, icons, manifest and dependencies as they should be"
exit $status
