#!/usr/bin/env bash
# The player bot starts a new game and plays it with the pointer only until
# all ten goals are done, within a bounded number of ticks; its recording
# must then verify. The economy is checked against the rules' own prices.
#   player_bot_full_game.sh KELVRA_BOT [MAX_TICKS]
# Run from the source tree, so the game finds its assets.
set -euo pipefail
bot=$1 max_ticks=${2:-60000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

set +e
"$bot" play --out "$work/game.json" --max-ticks "$max_ticks" --stall-ticks 12000 \
    --state-out "$work/stall.state" >"$work/play.out" 2>"$work/play.err"
status=$?
set -e
grep "^kelvra_bot:" "$work/play.out"
[ "$status" -eq 0 ] || fail "the bot did not finish the game (exit $status)"

# One line per goal, in order, each at a tick no earlier than the one before.
previous=0
for goal in 0 1 2 3 4 5 6 7 8 9; do
    line=$(grep "^kelvra_bot: goal $goal \"" "$work/play.out") || fail "no line for goal $goal"
    tick=$(sed -E 's/.* at tick ([0-9]+) .*/\1/' <<<"$line")
    [ "$tick" -ge "$previous" ] || fail "goal $goal at tick $tick, before the previous goal ($previous)"
    previous=$tick
done

# Everything bought once: floors 4..8 cost 10+20+40+80+160, gerbils 3..6
# cost 20+40+80+160, the five locked toys 15+20+10+20+40: 715 hearts.
summary=$(grep "^kelvra_bot: played " "$work/play.out")
grep -q "goals 10 of 10" <<<"$summary" || fail "not every goal: $summary"
spent=$(sed -E 's/.*spent ([0-9]+).*/\1/' <<<"$summary")
earned=$(sed -E 's/.*hearts earned ([0-9]+).*/\1/' <<<"$summary")
left=$(sed -E 's/.*left ([0-9]+).*/\1/' <<<"$summary")
[ "$spent" -eq 715 ] || fail "spent $spent hearts, expected 715"
# 10 to start with, what the bubbles paid and the 285 of the goal rewards.
[ "$left" -eq $((10 + earned + 285 - spent)) ] || fail "hearts left $left, earned $earned, spent $spent do not add up"
grep -q "missed 0)" "$work/play.out" || fail "a press did not land on the widget the bot aimed at"

set +e
"$bot" verify "$work/game.json" 2>"$work/verify.err"
status=$?
set -e
[ "$status" -eq 0 ] || fail "the recording did not verify (exit $status): $(tail -3 "$work/verify.err")"
grep -q "Kelvra replay receipt: code=replay_complete .* verified=1 completed=1" "$work/verify.err" ||
    fail "no complete receipt: $(grep 'replay receipt' "$work/verify.err")"
echo "PASS: all ten goals, recording verified"
