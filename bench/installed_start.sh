#!/usr/bin/env bash
# Start to the first drawn frame (bench/first_frame_time.py, a new player
# each time) of the installed game beside the built one, interleaved round
# by round so that both see the same machine:
#   installed  the package's command (its launcher applies game_env.sh)
#   play.sh    the build's executable as tools/play.sh starts it
#   bare       the build's executable without the settings
#
#   bench/installed_start.sh [BUILD_DIR] [ROUNDS] [INSTALLED_COMMAND]
#   (defaults: build, 9, /usr/games/tobrel-raroz)
#
# Under Xvfb with openbox when installed, on the software renderer. Prints
# every run and the medians in milliseconds.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
rounds=${2:-9}
installed=${3:-/usr/games/tobrel-raroz}
game=$build/runtime/tobrel_raroz
for f in "$game" "$installed"; do [ -x "$f" ] || { echo "missing $f" >&2; exit 2; }; done
if [ -z "${KELVRA_IN_XVFB:-}" ]; then
    KELVRA_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1920x1080x24" "$0" "$build" "$rounds" "$installed"
fi
if command -v openbox >/dev/null; then openbox >/dev/null 2>&1 & wm=$!; sleep 0.5; fi
export SDL_VIDEO_DRIVER=x11 SDL_RENDER_DRIVER=${SDL_RENDER_DRIVER:-software} KELVRA_AUDIO=0
one() {  # how: prints milliseconds
    case $1 in
        installed) python3 "$root/bench/first_frame_time.py" "$installed" 1 ;;
        play.sh) (cd "$root" && . tools/game_env.sh && python3 bench/first_frame_time.py "$game" 1) ;;
        bare) (cd "$root" && python3 bench/first_frame_time.py "$game" 1) ;;
    esac | sed -n 's/^median \([0-9]*\) ms.*/\1/p'
}
declare -A all
# The order turns every round: a start right after another one can find the
# memory that one freed still being put back together (huge pages), so no
# variant always comes first or after the same one.
orders=("installed play.sh bare" "play.sh bare installed" "bare installed play.sh")
for ((r = 1; r <= rounds; r++)); do
    for how in ${orders[$(( (r - 1) % 3 ))]}; do
        ms=$(one $how)
        all[$how]="${all[$how]:-} $ms"
        echo "round $r $how: $ms ms"
    done
done
[ -n "${wm:-}" ] && kill "$wm"
for how in installed play.sh bare; do
    median=$(printf '%s\n' ${all[$how]} | sort -n | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}')
    echo "$how: median $median ms, runs${all[$how]}"
done
