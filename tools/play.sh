#!/usr/bin/env bash
# Sets everything up, builds the game and starts it.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

bash tools/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"${KELVRA_JOBS:-2}" --target tobrel_raroz
source tools/game_env.sh
exec build/runtime/tobrel_raroz "$@"
