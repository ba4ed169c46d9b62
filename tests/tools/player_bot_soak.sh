#!/usr/bin/env bash
# A long seeded session: the bot, wandering more at random, finishes the game
# and keeps playing for PLAY_ON more ticks (300000 ticks are 83 minutes at
# 60 Hz, over four hours of colony time at triple speed); the recording of
# the whole session must verify.
#   player_bot_soak.sh KELVRA_BOT SEED PLAY_ON
set -euo pipefail
bot=$1 seed=$2 play_on=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

set +e
"$bot" play --out "$work/soak.json" --seed "$seed" --wander --play-on "$play_on" \
    --max-ticks $((play_on + 120000)) --stall-ticks 20000 >"$work/play.out" 2>"$work/play.err"
status=$?
set -e
grep "^kelvra_bot:" "$work/play.out"
[ "$status" -eq 0 ] || fail "the soak did not finish (exit $status): $(tail -3 "$work/play.err")"
grep -q "goals 10 of 10" "$work/play.out" || fail "not every goal"
set +e
"$bot" verify "$work/soak.json" 2>"$work/verify.err"
status=$?
set -e
[ "$status" -eq 0 ] || fail "the soak's recording did not verify (exit $status): $(tail -3 "$work/verify.err")"
echo "PASS: soak of seed $seed verified"
