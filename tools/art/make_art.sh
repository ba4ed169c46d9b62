#!/bin/bash
# Regenerates the artwork: SVG sources from the generator, then the PNG
# sheets baked through the game's own vector rasteriser.
#   bash tools/art/make_art.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
python3 tools/art/gen_art.py
cmake --build "$build" -j2 --target kelvra_art_bake >/dev/null
args=()
while read -r name w h; do
  args+=("tools/art/svg/$name.svg" "assets/$name.png" "$w" "$h")
done < tools/art/svg/bake.txt
"$build/tools/kelvra_art_bake" "${args[@]}"
