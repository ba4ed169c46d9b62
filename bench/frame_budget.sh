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
#     tools/play.sh starts it.
#
#   bench/frame_budget.sh [BUILD_DIR]      (default: build)
#
# Needs xvfb-run. Prints a table; nothing is checked against the goals here.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
bench=$build/bench/kelvra_scene_bench
game=$build/runtime/tobrel_raroz
for f in "$bench" "$game"; do [ -x "$f" ] || { echo "missing $f (build it first)" >&2; exit 2; }; done
command -v xvfb-run >/dev/null || { echo "xvfb-run is needed" >&2; exit 2; }

export KELVRA_ASSET_ROOT=$root
under_x() { xvfb-run -a -s "-screen 0 1920x1080x24" "$@"; }

echo "== one presented frame, 1280 x 720 window (budget_% = share of 16.67 ms)"
for renderer in software opengl; do
    echo "-- $renderer"
    SDL_VIDEO_DRIVER=x11 SDL_RENDER_DRIVER=$renderer under_x "$bench" --benchmark_filter=Presented \
        --benchmark_min_time=2 --benchmark_repetitions=3 --benchmark_report_aggregates_only=true 2>/dev/null |
        grep '^BM_.*_median'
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
