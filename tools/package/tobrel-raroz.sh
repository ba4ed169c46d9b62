#!/bin/sh
# Starts Tobrel Raroz from where it is installed or unpacked: the folder
# holding this script (the portable archive), or ../lib/tobrel-raroz beside
# it (the Debian package's /usr/games). The game finds its libraries and its
# assets relative to its own executable; this script adds the process
# settings the game starts fastest with (game_env.sh, installed with it).
self=$(readlink -f "$0")
here=$(dirname "$self")
if [ -x "$here/tobrel_raroz" ]; then
    game=$here
else
    game=$(dirname "$here")/lib/tobrel-raroz
fi
. "$game/game_env.sh"
exec "$game/tobrel_raroz" "$@"
