#!/usr/bin/env bash
# The frame budget of the game, measured side by side in one run:
#   - one presented 1280 x 720 frame (the whole tower; the start view; the
#     whole tower with sixteen bubbles and the Build sheet open, batched and
#     with one renderer call per quad) on SDL's software renderer and on its
#     OpenGL renderer (Mesa under Xvfb), as a share of the 16.67 ms frame;
#   - the time from starting the game to its first presented frame, with
#     every image and font loaded and prepared for the window it is drawn
#     in, for a new player (empty data home), on each renderer (median of 5
#     starts, under openbox), with the executable started bare and as
#     tools/play.sh starts it;
#   - the start to the first drawn frame and the peak memory (/usr/bin/time
#     -v) at density 1 (started maximised on a 1920 x 1080 X11 screen, then
#     the game's 2000 x 900 window) and at density 2 (the same on a Wayland
#     display of 2560 x 1440 pixels at scale 2: a headless weston; SDL 3.2's
#     X11 driver sizes windows in pixels whatever SDL_VIDEO_X11_SCALING_FACTOR
#     says, so X11 gives no density 2 here), as tools/play.sh starts the
#     game (density 1 on the software renderer, density 2 on SDL's default
#     renderer, OpenGL: the software one has no Wayland surface), median of 5;
#     with BEFORE_BUILD_DIR, that build (with the assets of its own source
#     tree) takes turns with this one, start by start.
#
#   bench/frame_budget.sh [BUILD_DIR] [BEFORE_BUILD_DIR]      (default: build)
#
# With FRAME_BUDGET_PARTS=start only the last part runs (it needs only the
# game, not the benchmark executable).
#
# Needs xvfb-run. Prints a table; nothing is checked against the goals here.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
before=${2:+$(cd "$2" && pwd)}
bench=$build/bench/kelvra_scene_bench
game=$build/runtime/tobrel_raroz
parts=${FRAME_BUDGET_PARTS:-all}
needed=$game
[ "$parts" = start ] || needed="$bench $game"
for f in $needed; do [ -x "$f" ] || { echo "missing $f (build it first)" >&2; exit 2; }; done
command -v xvfb-run >/dev/null || { echo "xvfb-run is needed" >&2; exit 2; }

export KELVRA_ASSET_ROOT=$root
under_x() { xvfb-run -a -s "-screen 0 1920x1080x24" "$@"; }

if [ "$parts" != start ]; then
echo "== one presented frame, 1280 x 720 window (budget_% = share of 16.67 ms)"
for renderer in software opengl; do
    echo "-- $renderer"
    SDL_VIDEO_DRIVER=x11 SDL_RENDER_DRIVER=$renderer under_x "$bench" --benchmark_filter=Presented \
        --benchmark_min_time=2 --benchmark_repetitions=3 --benchmark_report_aggregates_only=true 2>/dev/null |
        grep '^BM_.*_median' || echo "(the benchmark stopped early)"
done

# With a window manager (openbox, when installed): without one, SDL waits
# about a second for each window change to be acknowledged, which no window
# manager-less desktop ever does.
echo "== start to the first drawn frame (median of 5, new player)"
# Twice on each renderer: the executable started bare, and as tools/play.sh
# starts it (with the process settings of tools/game_env.sh).
for renderer in software opengl; do
    for how in bare play.sh; do
        SDL_VIDEO_DRIVER=x11 SDL_RENDER_DRIVER=$renderer under_x sh -c '
            [ "$3" = play.sh ] && . "$4/tools/game_env.sh"
            if command -v openbox >/dev/null; then openbox >/dev/null 2>&1 & wm=$!; sleep 0.5; fi
            python3 "$1" "$2" 5; status=$?
            [ -n "${wm:-}" ] && kill "$wm"
            exit $status' sh "$root/bench/first_frame_time.py" "$game" "$how" "$root" | sed "s/^/$renderer, $how: /"
    done
done

fi

# The source tree (and so the asset root) a build was configured from.
source_of() { sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$1/CMakeCache.txt"; }
games="after=$game:$root"
if [ -n "$before" ]; then
    [ -x "$before/runtime/tobrel_raroz" ] || { echo "missing $before/runtime/tobrel_raroz" >&2; exit 2; }
    games="before=$before/runtime/tobrel_raroz:$(source_of "$before") $games"
fi
echo "== start to the first drawn frame and peak memory, as tools/play.sh starts the game (median of 5)"
# The games take turns, each started as tools/play.sh starts it; openbox
# runs as the window manager when it is there (X11).
start_cost='
    root=$1; shift
    if [ -n "${DISPLAY:-}" ] && command -v openbox >/dev/null; then openbox >/dev/null 2>&1 & wm=$!; sleep 0.5; fi
    . "$root/tools/game_env.sh"
    python3 "$root/bench/start_cost.py" 5 "$@"; status=$?
    [ -n "${wm:-}" ] && kill "$wm"
    exit $status'
# Density 1: X11.
# shellcheck disable=SC2086
SDL_VIDEO_DRIVER=x11 SDL_RENDER_DRIVER=software xvfb-run -a -s "-screen 0 1920x1080x24" \
    sh -c "$start_cost" sh "$root" $games | sed "s/^/density 1, /" || true
# Density 2: a headless Wayland compositor with a scale-2 output.
if command -v weston >/dev/null; then
    runtime=$(mktemp -d /tmp/kelvra_bench_wayland_XXXXXX)
    chmod 0700 "$runtime"
    env -u DISPLAY XDG_RUNTIME_DIR="$runtime" weston --backend=headless-backend.so --use-pixman --width=1280 \
        --height=720 --scale=2 --socket=bench --no-config --idle-time=0 >"$runtime/weston.log" 2>&1 &
    weston=$!
    sleep 2
    # shellcheck disable=SC2086
    # SDL's software renderer has no Wayland window surface: SDL's default
    # renderer runs (OpenGL on Mesa's software rasteriser).
    env -u DISPLAY -u SDL_VIDEO_DRIVER -u SDL_RENDER_DRIVER XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY=bench \
        sh -c "$start_cost" sh "$root" $games | sed "s/^/density 2, /" || true
    kill "$weston"
    wait "$weston" 2>/dev/null || true
    rm -rf "$runtime"
else
    echo "density 2: weston is not installed"
fi
