#!/bin/sh
# Runs the window presentation tests on their own Xvfb screen (1600 x 1200)
# with openbox as the window manager, so that maximising, fullscreen and
# minimising really happen. Exits 77 (skipped) when Xvfb or openbox is
# missing.
#   window_manager_test.sh TEST_EXE [gtest arguments...]
set -u
for tool in xvfb-run Xvfb openbox; do
    command -v "$tool" >/dev/null 2>&1 || { echo "skipped: $tool is not installed"; exit 77; }
done
screen=1600x1200
if [ -z "${KELVRA_IN_XVFB:-}" ]; then
    KELVRA_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 ${screen}x24" "$0" "$@"
fi
tests=$1
shift

# The window manager gets a home of its own: no one's settings leak in.
home=$(mktemp -d /tmp/kelvra_wm_XXXXXX)
env -u XDG_CONFIG_HOME -u XDG_CACHE_HOME -u XDG_DATA_HOME HOME="$home" openbox >"$home/openbox.log" 2>&1 &
wm=$!

SDL_VIDEO_DRIVER=x11 KELVRA_TEST_SCREEN=$screen "$tests" "$@"
code=$?

kill "$wm" 2>/dev/null
wait "$wm" 2>/dev/null
if [ "$code" != 0 ]; then
    echo "--- openbox log"
    cat "$home/openbox.log"
fi
rm -rf "$home"
exit $code
