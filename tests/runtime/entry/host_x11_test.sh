#!/bin/sh
# End to end under a real X server: the game starts, logs its provenance,
# window, display-metrics and render contract lines, and ends with exit code
# 0 when Escape is pressed or its window is closed; a probe build whose tick
# returns 7 exits 7.
# Exits 77 (skipped) when Xvfb or xdotool is missing.
#   host_x11_test.sh GAME_EXE PROBE_EXE [CLOSE_WINDOW_EXE]
set -u
game=$1
probe=$2
closer=${3:-}
for tool in xvfb-run xdotool Xvfb; do
    command -v "$tool" >/dev/null 2>&1 || { echo "skipped: $tool is not installed"; exit 77; }
done
if [ -z "${KELVRA_IN_XVFB:-}" ]; then
    KELVRA_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1600x1000x24" "$0" "$@"
fi

# The commit the build names in its start line.
commit=$(sed -n 's/^#define KELVRA_BUILD_COMMIT "\(.*\)"$/\1/p' "$(dirname "$game")/../generated/build_commit.h")
[ -n "$commit" ] || { echo "FAIL: no build_commit.h beside $game"; exit 1; }

work=$(mktemp -d /tmp/kelvra_x11_XXXXXX)
# The run's directory goes however the script ends, also when it is stopped.
trap 'rm -rf "$work"' EXIT
trap 'exit 1' INT TERM
fail=0
# The game saves when it quits: its texts go to this run's own data home.
export HOME="$work" XDG_DATA_HOME="$work"
export SDL_VIDEO_DRIVER=x11
export KELVRA_CONSOLE_START_MINIMIZED=0
unset KELVRA_WINDOW_HIDDEN KELVRA_RECORDING_PRESENTATION KELVRA_ASSET_ROOT KELVRA_REPLAY_PATH

expect_line() {  # file, exact line
    if ! grep -qxF "$2" "$1"; then
        echo "FAIL: missing line: $2"
        fail=1
    fi
}
expect_prefix() {  # file, beginning of a line
    if ! grep -q "^$2" "$1"; then
        echo "FAIL: no line beginning: $2"
        fail=1
    fi
}

# Waits up to 20 s for the game's window; prints its id. The renderer may
# make the window again, so the search waits for the display-metrics line.
game_window() {
    i=0
    while [ $i -lt 100 ]; do
        if ! grep -q "^Kelvra display metrics" "$1"; then
            sleep 0.2
            i=$((i + 1))
            continue
        fi
        id=$(xdotool search --name '^Tobrel Raroz$' 2>/dev/null | head -n 1)
        if [ -n "$id" ]; then
            echo "$id"
            return 0
        fi
        sleep 0.2
        i=$((i + 1))
    done
    return 1
}

# Waits up to 20 s for the process to end; sets $code to its exit code.
# (Runs in this shell: only the parent can collect a child's status.)
wait_exit() {
    i=0
    while kill -0 "$1" 2>/dev/null && [ $i -lt 100 ]; do
        sleep 0.2
        i=$((i + 1))
    done
    if kill -0 "$1" 2>/dev/null; then
        kill -9 "$1"
        wait "$1" 2>/dev/null
        code=timeout
        return
    fi
    wait "$1"
    code=$?
}

run_and_stop() {  # name, how to stop: escape | close
    log="$work/$1.log"
    "$game" >"$log" 2>&1 &
    pid=$!
    if id=$(game_window "$log"); then
        # Let the start-up (images, fonts) finish and a few frames run.
        i=0
        while ! grep -q "^Kelvra render contract" "$log" && [ $i -lt 150 ]; do
            sleep 0.2
            i=$((i + 1))
        done
        sleep 0.5
        if [ "$2" = escape ]; then
            xdotool windowfocus --sync "$id"
            xdotool key Escape
        elif [ -n "$closer" ]; then
            "$closer" "$id"
        else
            echo "skipped: no X11 helper to close the window"
            kill "$pid"
            wait "$pid"
            rm -rf "$work"
            exit 77
        fi
    else
        echo "FAIL: the window never appeared ($1)"
        fail=1
    fi
    wait_exit $pid
    echo "--- $1 (exit $code)"
    cat "$log"
    if [ "$code" != 0 ]; then
        echo "FAIL: $1 exited with $code"
        fail=1
    fi
    expect_line "$log" "Kelvra provenance: production-monolith tag=direct-bound commit=$commit renderer=gfx_cmd schema=7"
    expect_prefix "$log" "Kelvra graphics initialized (SDL renderer): 1280x720 name="
    expect_prefix "$log" "Kelvra display metrics: logical=1280x720 "
    expect_prefix "$log" "Kelvra window presentation: mode=windowed logical=2000x900 "
    # The guest's frames reach the graphics layer and pass validation.
    expect_prefix "$log" "Kelvra render contract v8 trace=[0-9]* flags=3 "
    expect_line "$log" "Kelvra mobile runtime received a quit event before the frame"
    expect_line "$log" "Kelvra mobile loop stopped with status 1"
    expect_line "$log" "Kelvra graphics shutdown"
}

run_and_stop escape escape
expect_line "$work/escape.log" "Kelvra quit requested: Escape key"
run_and_stop close close
expect_line "$work/close.log" "Kelvra quit requested: SDL_EVENT_QUIT"

# An entry that returns 7.
KELVRA_PROBE_STAGE=tick "$probe" >"$work/probe.log" 2>&1
code=$?
echo "--- probe (exit $code)"
cat "$work/probe.log"
[ "$code" = 7 ] || { echo "FAIL: probe exited with $code"; fail=1; }
expect_line "$work/probe.log" "Kelvra mobile tick entry requested stop with code 7"
expect_line "$work/probe.log" "Kelvra mobile loop stopped with status 1"
expect_line "$work/probe.log" "Kelvra tick entry failed with code 7"

rm -rf "$work"
exit $fail
