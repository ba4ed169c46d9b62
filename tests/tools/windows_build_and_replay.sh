#!/usr/bin/env bash
# The Windows build under Wine. Cross-builds the game, kelvra_replay,
# kelvra_state, kelvra_verify, kelvra_sim_digest and the Windows host tests
# with mingw-w64 (cmake/toolchain-mingw64.cmake, the prefix tools/setup.sh
# cached), installs the player's folder into a path with spaces, and under
# wine64 on its own Xvfb screen, with a Wine prefix of its own in WORK:
#   1. runs the Windows host tests (storage, paths, replay format, hashing);
#   2. cross-platform determinism: the simulation digest and the text widths
#      of both builds, a scripted session recorded by the native build and
#      verified by the Windows build, and a session recorded by the Windows
#      game verified by the native build; the final-state digests are
#      printed side by side;
#   3. captures frame 120 of a restored tower from the Windows game and from
#      the native game (both on the software renderer with the fixed
#      recording presentation) and compares them pixel by pixel;
#   4. starts the Windows game from another working directory in a window,
#      quits it with Escape and finds its save code in the Wine user's
#      AppData\Roaming\KelvraLang\tobrel_tower\tower.ascii;
#   5. a player whose names leave ASCII: the zip's folder copied to
#      C:\Spiele\Zoë Ünïcode Игры and the AppData folder moved (the Wine
#      user's shell-folder registry values) to C:\users\Zoë Игры\AppData\
#      Roaming, under a German (code page 1252) and a Russian (1251) locale,
#      made with localedef when the system lacks them: check-package passes
#      in the folder, the restored tower draws as the native game draws it,
#      a second copy is refused with its message box, Escape saves, and a
#      recording made there verifies from its path.
# Exits 77 (skipped) when mingw-w64, wine64 or the X tools are missing.
#   windows_build_and_replay.sh WORK NATIVE_GAME NATIVE_REPLAY NATIVE_VERIFY
set -uo pipefail
src=$(cd "$(dirname "$0")/../.." && pwd)
work=$1 game=$2 replay=$3 verify=$4
jobs=${KELVRA_JOBS:-2}
code="100CB01H^01S4021K346034"
started=$SECONDS
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }
stage() { echo "windows: $* ($((SECONDS - started)) s)"; }

wine=""
for candidate in "$(command -v wine64 2>/dev/null)" /usr/lib/wine/wine64 /usr/lib/x86_64-linux-gnu/wine/wine64; do
    if [ -n "$candidate" ] && [ -x "$candidate" ]; then wine=$candidate; break; fi
done
[ -n "$wine" ] || { echo "skipped: wine64 is not installed"; exit 77; }
for tool in x86_64-w64-mingw32-g++-posix Xvfb openbox xdotool python3; do
    command -v "$tool" >/dev/null 2>&1 || { echo "skipped: $tool is not installed"; exit 77; }
done
mkdir -p "$work"
work=$(cd "$work" && pwd)

# ---- the cross build -------------------------------------------------------
build="$work/build"
if ! cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$src/cmake/toolchain-mingw64.cmake" -DKELVRA_BUILD_BENCH=OFF \
    >"$work/configure.log" 2>&1; then
    tail -30 "$work/configure.log" >&2
    echo "FAIL: configuring the Windows build failed" >&2
    exit 1
fi
if ! cmake --build "$build" -j"$jobs" --target tobrel_raroz kelvra_replay kelvra_state kelvra_verify \
    kelvra_sim_digest kelvra_windows_tests >"$work/build.log" 2>&1; then
    grep -E "error|Error" "$work/build.log" | head -30 >&2
    echo "FAIL: the Windows build failed" >&2
    exit 1
fi
stage "built"
# The player's zip, made as a release makes it (tools/package.sh, which also
# packages the native build it is given), unpacked into a folder whose path
# has spaces: the rest of the test runs the game from there.
native_build=$(cd "$(dirname "$game")/.." && pwd)
rm -rf "$work/dist" "$work/stage"
if ! bash "$src/tools/package.sh" --no-build --build "$native_build" --windows-build "$build" --out "$work/dist" \
    >"$work/package.log" 2>&1; then
    tail -20 "$work/package.log" >&2
    echo "FAIL: tools/package.sh could not make the Windows zip" >&2
    exit 1
fi
zip_file=$(ls "$work"/dist/tobrel-raroz-*-windows-x86_64.zip 2>/dev/null | head -n 1)
[ -n "$zip_file" ] || { echo "FAIL: tools/package.sh made no Windows zip" >&2; exit 1; }
mkdir -p "$work/stage/My Games"
python3 -m zipfile -e "$zip_file" "$work/stage/My Games/" || { echo "FAIL: the zip does not unpack" >&2; exit 1; }
folder="$work/stage/My Games/$(basename "$zip_file" .zip)"
for f in tobrel_raroz.exe kelvra_replay.exe kelvra_state.exe SDL3.dll SDL3_image.dll \
    app/assets/fonts/VarelaRound-Regular.ttf app/kelvra_provenance.json; do
    [ -f "$folder/$f" ] || fail "the unpacked zip lacks $f"
done
windows_commit=$(sed -n 's/^#define KELVRA_BUILD_COMMIT "\(.*\)"$/\1/p' "$build/generated/build_commit.h")
echo "zip: $(basename "$zip_file"), $(stat -c %s "$zip_file") bytes, commit $windows_commit"
# The test programs beside the DLLs they need.
bin="$work/bin"
mkdir -p "$bin"
cp "$build"/tests/kelvra_windows_tests.exe "$build"/tools/kelvra_verify.exe "$build"/tools/kelvra_sim_digest.exe \
    "$folder"/*.dll "$bin"/

# ---- Wine on its own screen -------------------------------------------------
export WINEPREFIX="$work/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
# Wine keeps Windows file names as the Unix locale spells them: a UTF-8
# locale, so that names outside ASCII (a user called Zoë) can exist at all.
export LC_ALL=C.UTF-8
display=""
for n in $(seq 140 199); do
    if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then display=$n; break; fi
done
[ -n "$display" ] || { echo "FAIL: no free X display" >&2; exit 1; }
Xvfb ":$display" -screen 0 1600x900x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
wm=""
cleanup() {
    [ -n "$wm" ] && kill "$wm" 2>/dev/null
    WINEPREFIX="$work/wineprefix" timeout 20 "$(dirname "$wine")/wineserver" -k 2>/dev/null
    kill "$xvfb" 2>/dev/null
}
trap cleanup EXIT
export DISPLAY=":$display"
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done
run_wine() { "$wine" "$@"; }
zpath() { printf 'Z:%s' "$1"; }  # Wine's drive Z: is the Linux root
# The game's window once its graphics are up (its log says so), or nothing
# after a minute.
game_window() {  # LOG
    local id=""
    for _ in $(seq 120); do
        id=$(xdotool search --name '^Tobrel Raroz$' 2>/dev/null | head -n 1)
        [ -n "$id" ] && grep -q "Kelvra graphics initialized" "$1" && break
        sleep 0.5
    done
    printf '%s' "$id"
}
# Presses Escape in the game's window; true once the game has ended.
quit_with_escape() {  # WINDOW PID
    if [ -n "$1" ]; then
        xdotool windowactivate --sync "$1" >/dev/null 2>&1 || xdotool windowfocus --sync "$1" >/dev/null 2>&1
        xdotool key Escape
    fi
    for _ in $(seq 100); do kill -0 "$2" 2>/dev/null || return 0; sleep 0.2; done
    kill "$2" 2>/dev/null
    return 1
}
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    timeout 300 "$wine" wineboot -i >"$work/wineboot.log" 2>&1 || true
    stage "Wine prefix made"
fi
users="$WINEPREFIX/drive_c/users/$(id -un)"  # Wine names its user after the Unix one
appdata="$users/AppData/Roaming"
[ -d "$users" ] || { echo "FAIL: the Wine prefix has no user folder" >&2; exit 1; }
saves="$appdata/KelvraLang/tobrel_tower"
# The Windows path of the user shell folder AppData, set for the Wine user.
set_appdata() {  # WINDOWS_PATH (REG_EXPAND_SZ, may hold %USERPROFILE%)
    local key='HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer'
    run_wine reg add "$key\User Shell Folders" /v AppData /t REG_EXPAND_SZ /d "$1" /f >/dev/null 2>&1 &&
        run_wine reg add "$key\Shell Folders" /v AppData /t REG_SZ /d "${1//%USERPROFILE%/${2:-}}" /f >/dev/null 2>&1
}
# The user's own AppData folder, whatever an interrupted earlier run left.
set_appdata '%USERPROFILE%\AppData\Roaming' "C:\\users\\$(basename "$users")" ||
    fail "the AppData folder could not be set"

# ---- 1. the Windows host tests -------------------------------------------------
if (cd "$bin" && timeout 600 "$wine" kelvra_windows_tests.exe --gtest_brief=1) >"$work/tests.log" 2>&1; then
    grep -E "^\[  PASSED  \]" "$work/tests.log"
else
    grep -E "Failure|FAILED|error" "$work/tests.log" | head -40 >&2
    fail "the Windows host tests failed"
fi
stage "host tests ran"

# ---- 2. cross-platform determinism ---------------------------------------------
steps=20000
native_sim=$("$(dirname "$verify")/kelvra_sim_digest" "$steps" 2>/dev/null) || native_sim="(failed)"
windows_sim=$(run_wine "$bin/kelvra_sim_digest.exe" "$steps" 2>/dev/null | tr -d '\r') || windows_sim="(failed)"
native_widths=$("$verify" --text-widths --assets "$src" 2>/dev/null) || native_widths="(failed)"
windows_widths=$(run_wine "$bin/kelvra_verify.exe" --text-widths --assets "$(zpath "$src")" 2>/dev/null | tr -d '\r') ||
    windows_widths="(failed)"

# A scripted session of the native game, verified by both builds.
(cd "$src" && "$replay" record --ticks 1200 --out "$work/linux_session.json" \
    --script tests/tools/fixtures/session.script --code "$code" >/dev/null 2>"$work/record.log") ||
    fail "recording the native session failed: $(tail -2 "$work/record.log")"
native_on_linux=$("$verify" "$work/linux_session.json" --assets "$src" 2>"$work/verify-linux.log") ||
    native_on_linux="(not verified)"
native_on_windows=$(run_wine "$bin/kelvra_verify.exe" "$(zpath "$work/linux_session.json")" --assets "$(zpath "$src")" \
    2>"$work/verify-windows.log" | tr -d '\r') || native_on_windows="(not verified)"
run_wine "$folder/kelvra_replay.exe" verify "$(zpath "$work/linux_session.json")" >"$work/replay-exe.log" 2>&1
replay_exe=$?
[ "$replay_exe" = 0 ] || fail "kelvra_replay.exe verify exited $replay_exe: $(tail -2 "$work/replay-exe.log")"
grep -q "code=replay_complete tick=1200 .*verified=1 completed=1" "$work/replay-exe.log" ||
    fail "kelvra_replay.exe gave no complete receipt for the native session"
stage "native session verified on Windows"

# ---- 3. frame 120 of a restored tower, recorded, on both builds --------------------
mkdir -p "$saves"
printf '%s' "$code" >"$saves/tower.ascii"
rm -f "$work/windows_frame120.png" "$work/windows_session.json"
(cd "$work" && env SDL_VIDEO_DRIVER=dummy SDL_RENDER_DRIVER=software KELVRA_AUDIO=0 \
    KELVRA_RECORDING_PRESENTATION=1 KELVRA_RECORDING_WIDTH=1280 KELVRA_RECORDING_HEIGHT=720 \
    KELVRA_RECORDING_FPS=60 KELVRA_SCREENSHOT_ONCE="$(zpath "$work/windows_frame120.png")" \
    KELVRA_SCREENSHOT_FRAME=120 KELVRA_EXIT_AFTER_SCREENSHOT=1 KELVRA_PARITY_CAPTURE_STAGE=windows \
    KELVRA_RECORD_REPLAY="$(zpath "$work/windows_session.json")" \
    timeout 300 "$wine" "$folder/tobrel_raroz.exe") >"$work/windows_capture.log" 2>&1 ||
    fail "the Windows capture run exited $?: $(tail -3 "$work/windows_capture.log")"
grep -q "Kelvra parity capture: stage=windows" "$work/windows_capture.log" || fail "the Windows game logged no capture"
GAME=$game "$src/tools/capture.sh" "$work/native_frame120.png" 120 "$code" >"$work/native_capture.log" 2>&1 ||
    fail "the native capture failed: $(tail -3 "$work/native_capture.log")"
if [ -f "$work/windows_frame120.png" ] && [ -f "$work/native_frame120.png" ]; then
    python3 "$src/tests/tools/png_compare.py" "$work/native_frame120.png" "$work/windows_frame120.png" ||
        fail "frame 120 differs between the native and the Windows game"
fi
windows_on_linux=$("$verify" "$work/windows_session.json" --assets "$src" 2>"$work/verify-win-linux.log") ||
    windows_on_linux="(not verified)"
windows_on_windows=$(run_wine "$bin/kelvra_verify.exe" "$(zpath "$work/windows_session.json")" --assets "$(zpath "$src")" \
    2>/dev/null | tr -d '\r') || windows_on_windows="(not verified)"
"$replay" verify "$work/windows_session.json" >"$work/replay-native.log" 2>&1 ||
    fail "the native kelvra_replay did not verify the Windows session: $(tail -2 "$work/replay-native.log")"
stage "Windows session verified natively"

printf '%-34s %-66s %s\n' "" "native (Linux)" "Windows (Wine)"
printf '%-34s %-66s %s\n' "simulation after $steps steps" "$native_sim" "$windows_sim"
printf '%-34s %-66s %s\n' "guest text widths" "$native_widths" "$windows_widths"
printf '%-34s %-66s %s\n' "Linux-recorded session, final" "$native_on_linux" "$native_on_windows"
printf '%-34s %-66s %s\n' "Windows-recorded session, final" "$windows_on_linux" "$windows_on_windows"
[ "$native_sim" = "$windows_sim" ] && [ "${#native_sim}" = 64 ] || fail "the simulation digests differ"
[ "$native_widths" = "$windows_widths" ] && [ -n "$native_widths" ] || fail "the text widths differ"
[ "$native_on_linux" = "$native_on_windows" ] && [ "${#native_on_linux}" = 64 ] ||
    fail "the Linux-recorded session does not end alike"
[ "$windows_on_linux" = "$windows_on_windows" ] && [ "${#windows_on_linux}" = 64 ] ||
    fail "the Windows-recorded session does not end alike"

# ---- 4. a live game in a window, quit with Escape -----------------------------------
rm -rf "$saves"
openbox >"$work/openbox.log" 2>&1 &
wm=$!
sleep 1
elsewhere="$work/elsewhere"
mkdir -p "$elsewhere"
(cd "$elsewhere" && env KELVRA_AUDIO=0 SDL_RENDER_DRIVER=software "$wine" "$folder/tobrel_raroz.exe") \
    >"$work/live.log" 2>&1 &
live=$!
id=$(game_window "$work/live.log")
[ -n "$id" ] || fail "the Windows game showed no window titled Tobrel Raroz"
# The unpacked game names its build's commit and logs the zip's manifest.
grep -q "^Kelvra provenance: .* commit=$windows_commit " "$work/live.log" ||
    fail "the start line does not name commit $windows_commit: $(grep -m1 '^Kelvra provenance:' "$work/live.log")"
grep -q "^Kelvra package provenance: path=.*kelvra_provenance.json manifest={.*\"commit\": *\"$windows_commit\"" \
    "$work/live.log" || fail "no provenance line with the zip's manifest: $(grep -m1 'package provenance' "$work/live.log" | cut -c1-200)"
sleep 5
quit_with_escape "$id" "$live" || fail "the Windows game did not quit on Escape"
if [ -f "$saves/tower.ascii" ]; then
    saved=$(cat "$saves/tower.ascii")
    echo "save code in AppData\\Roaming\\KelvraLang\\tobrel_tower\\tower.ascii: $saved"
    "$replay" run --ticks 1 --code "$saved" >/dev/null 2>&1 || fail "the saved code does not start a game"
else
    fail "no save code in AppData\\Roaming\\KelvraLang\\tobrel_tower after Escape"
    tail -5 "$work/live.log" >&2
fi
[ -z "$(find "$elsewhere" -mindepth 1 | head -n 1)" ] || fail "the game wrote into its working directory"
stage "live game quit with Escape"

# ---- 5. names outside ASCII, under two ANSI code pages ---------------------------
# A locale for Wine to take its ANSI code page from: the system's when it has
# it, else compiled into the work folder (found through LOCPATH).
locale_env() {  # NAME (de_DE, ru_RU): prints the environment words, or fails
    local name=$1
    if locale -a 2>/dev/null | grep -qix "$name.utf-\?8"; then
        echo "LC_ALL=$name.UTF-8"
        return 0
    fi
    command -v localedef >/dev/null 2>&1 || return 1
    mkdir -p "$work/locales"
    [ -d "$work/locales/$name.UTF-8" ] || localedef -i "$name" -f UTF-8 "$work/locales/$name.UTF-8" \
        >"$work/localedef-$name.log" 2>&1 || return 1
    echo "LOCPATH=$work/locales LC_ALL=$name.UTF-8"
}
unicode_install='Zoë Ünïcode Игры'
unicode_user='Zoë Игры'
ufolder="$WINEPREFIX/drive_c/Spiele/$unicode_install"
uappdata="$WINEPREFIX/drive_c/users/$unicode_user/AppData/Roaming"
usaves="$uappdata/KelvraLang/tobrel_tower"
rm -rf "$WINEPREFIX/drive_c/Spiele" "$WINEPREFIX/drive_c/users/$unicode_user"
mkdir -p "$ufolder" "$uappdata"
cp -R "$folder/." "$ufolder/"
unicode_locale() {  # NAME CODE_PAGE
    local name=$1 page=$2 env_words log=$work/unicode-$1
    env_words=$(locale_env "$name") || { fail "no $name locale (localedef: $(tail -1 "$work/localedef-$name.log"))"; return; }
    timeout 20 "$(dirname "$wine")/wineserver" -k 2>/dev/null
    local -a lenv
    read -r -a lenv <<<"$env_words"
    local shown
    # Wine writes the ANSI code page it took from the locale into the registry.
    shown=$(env "${lenv[@]}" "$wine" reg query 'HKLM\System\CurrentControlSet\Control\Nls\CodePage' /v ACP \
        2>/dev/null | tr -d '\r' | grep ACP)
    case $shown in *" $page") ;; *) fail "$name: Wine's ANSI code page is not $page: $shown"; return ;; esac
    set_appdata "C:\\users\\$unicode_user\\AppData\\Roaming" || { fail "$name: the AppData folder was not moved"; return; }
    # The folder checks out against its manifest.
    (cd "$ufolder" && env "${lenv[@]}" "$wine" kelvra_replay.exe check-package) >"$log-check.log" 2>&1 ||
        fail "$name: check-package failed in $unicode_install: $(tr -d '\r' <"$log-check.log" | tail -2)"
    grep -q "package check: all [0-9]* listed files match" "$log-check.log" ||
        fail "$name: check-package gave no all-match line"
    # A restored tower, played in a window: a second copy is refused with
    # its message, Escape saves into the moved AppData folder.
    rm -rf "$usaves"
    mkdir -p "$usaves"
    printf '%s' "$code" >"$usaves/tower.ascii"
    touch -d @1000000000 "$usaves/tower.ascii"
    (cd "$elsewhere" && env "${lenv[@]}" KELVRA_AUDIO=0 SDL_RENDER_DRIVER=software "$wine" "$ufolder/tobrel_raroz.exe") \
        >"$log-live.log" 2>&1 &
    local live=$! id box=""
    id=$(game_window "$log-live.log")
    [ -n "$id" ] || fail "$name: the game in $unicode_install showed no window"
    grep -q "save folder not locked\|Saving failed\|failed to open" "$log-live.log" &&
        fail "$name: $(grep -m1 "save folder not locked\|Saving failed\|failed to open" "$log-live.log")"
    (cd "$elsewhere" && env "${lenv[@]}" KELVRA_AUDIO=0 SDL_RENDER_DRIVER=software "$wine" "$ufolder/tobrel_raroz.exe") \
        >"$log-second.log" 2>&1 &
    local second=$!
    for _ in $(seq 60); do
        box=$(xdotool search --name '^Tobrel Raroz is already running$' 2>/dev/null | head -n 1)
        [ -n "$box" ] && break
        sleep 0.5
    done
    [ -n "$box" ] || fail "$name: the second copy showed no message box"
    grep -q "save folder in use by another game path=C:\\\\users\\\\$unicode_user\\\\AppData" "$log-second.log" ||
        fail "$name: the second copy did not name the moved save folder: $(grep -m1 'save folder' "$log-second.log")"
    # The player reads it and presses Return (again when the box had not
    # taken the focus yet).
    for _ in $(seq 10); do
        kill -0 "$second" 2>/dev/null || break
        [ -n "$box" ] && { xdotool windowactivate --sync "$box" >/dev/null 2>&1; xdotool key Return; }
        for _ in $(seq 10); do kill -0 "$second" 2>/dev/null || break; sleep 0.2; done
    done
    kill -0 "$second" 2>/dev/null && { fail "$name: the second copy did not end"; kill "$second" 2>/dev/null; }
    sleep 3
    quit_with_escape "$id" "$live" || fail "$name: the game did not quit on Escape"
    local saved=""
    [ -f "$usaves/tower.ascii" ] && saved=$(cat "$usaves/tower.ascii")
    # The save holds the restored tower (its gerbils, floors and toys from
    # the 18th character on), written at the quit.
    [ "${saved:17}" = "${code:17}" ] ||
        fail "$name: the save after Escape is not the restored tower: '$saved' (restored from '$code')"
    [ "$(stat -c %Y "$usaves/tower.ascii" 2>/dev/null || echo 0)" -gt 1000000000 ] ||
        fail "$name: Escape did not write the save"
    # The next start restores it and draws it as the native game does; its
    # recording, named by a path in the folder, verifies from there.
    rm -f "$ufolder/frame120.png" "$ufolder/session.json"
    (cd "$elsewhere" && env "${lenv[@]}" SDL_VIDEO_DRIVER=dummy SDL_RENDER_DRIVER=software KELVRA_AUDIO=0 \
        KELVRA_RECORDING_PRESENTATION=1 KELVRA_RECORDING_WIDTH=1280 KELVRA_RECORDING_HEIGHT=720 \
        KELVRA_RECORDING_FPS=60 KELVRA_SCREENSHOT_ONCE="C:\\Spiele\\$unicode_install\\frame120.png" \
        KELVRA_SCREENSHOT_FRAME=120 KELVRA_EXIT_AFTER_SCREENSHOT=1 \
        KELVRA_RECORD_REPLAY="C:\\Spiele\\$unicode_install\\session.json" \
        timeout 300 "$wine" "$ufolder/tobrel_raroz.exe") >"$log-capture.log" 2>&1 ||
        fail "$name: the capture run exited $?: $(tail -3 "$log-capture.log")"
    GAME=$game "$src/tools/capture.sh" "$log-native.png" 120 "$saved" >"$log-native.log" 2>&1 ||
        fail "$name: the native capture failed: $(tail -3 "$log-native.log")"
    if [ -f "$ufolder/frame120.png" ] && [ -f "$log-native.png" ]; then
        python3 "$src/tests/tools/png_compare.py" "$log-native.png" "$ufolder/frame120.png" ||
            fail "$name: the restored tower in $unicode_install differs from the native one"
    else
        fail "$name: no capture of the restored tower"
    fi
    (cd "$elsewhere" && env "${lenv[@]}" "$wine" "$ufolder/kelvra_replay.exe" verify \
        "C:\\Spiele\\$unicode_install\\session.json") >"$log-verify.log" 2>&1 ||
        fail "$name: kelvra_replay.exe did not verify the recording by its path: $(tr -d '\r' <"$log-verify.log" | tail -2)"
    grep -q "code=replay_complete .*verified=1 completed=1" "$log-verify.log" ||
        fail "$name: no complete receipt for the recording in $unicode_install"
    stage "names outside ASCII under code page $page ($name)"
}
unicode_locale de_DE 1252
unicode_locale ru_RU 1251
set_appdata '%USERPROFILE%\AppData\Roaming' "C:\\users\\$(basename "$users")"
timeout 20 "$(dirname "$wine")/wineserver" -k 2>/dev/null

echo "windows_build_and_replay: $((SECONDS - started)) s"
[ "$failed" = 0 ] || exit 1
echo "windows_build_and_replay: passed"
