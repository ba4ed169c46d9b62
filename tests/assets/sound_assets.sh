#!/usr/bin/env bash
# The sounds: the generator writes exactly the committed files again, and
# every file is a 16-bit mono WAV of the length and rate sox reads from it.
#   sound_assets.sh SOURCE_DIR
set -euo pipefail
src=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

python3 "$src/tools/sound/gen_sounds.py" "$work" >/dev/null
for f in "$src"/assets/sounds/*.wav; do
  name=$(basename "$f")
  [ -f "$work/$name" ] || fail "the generator no longer writes $name"
  cmp -s "$f" "$work/$name" || fail "$name differs from what the generator writes"
done
[ "$(ls "$work" | wc -l)" = "$(ls "$src"/assets/sounds/*.wav | wc -l)" ] || fail "the generator writes sounds that are not committed"

# Every sound at 48 kHz; the loops last exactly one second, the tune 32
# beats at 112.5 a minute.
while read -r name rate seconds; do
  info=$(soxi "$src/assets/sounds/$name.wav")
  grep -q "Channels *: 1" <<<"$info" || fail "$name is not mono"
  grep -q "Sample Rate *: $rate" <<<"$info" || fail "$name is not at $rate Hz"
  grep -q "Precision *: 16-bit" <<<"$info" || fail "$name is not 16-bit"
  d=$(soxi -D "$src/assets/sounds/$name.wav")
  [ -z "$seconds" ] || python3 -c "import sys; sys.exit(abs($d - $seconds) > 1e-6)" || fail "$name lasts $d s"
done <<'LIST'
pop 48000
chime 48000
purchase 48000
goal 48000
refill 48000
squeak 48000
sheet_open 48000
sheet_close 48000
click 48000
wheel_loop 48000 1.0
sand_loop 48000 1.0
tune 48000 17.066666666
LIST
echo ok
