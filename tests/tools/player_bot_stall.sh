#!/usr/bin/env bash
# A bot run that sees no goal for a stretch fails, says where it stood and
# leaves the state snapshot behind, readable by name.
#   player_bot_stall.sh KELVRA_BOT KELVRA_STATE
set -euo pipefail
bot=$1 state_tool=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Goal 1 ("Collect 25 hearts") takes far longer than 400 ticks.
set +e
"$bot" play --out "$work/game.json" --stall-ticks 400 --state-out "$work/stall.state" >"$work/play.out" 2>/dev/null
status=$?
set -e
[ "$status" -eq 1 ] || fail "a stalled run exited $status, expected 1"
grep -q "^kelvra_bot: stalled: no goal for 400 ticks" "$work/play.out" || fail "no stall line: $(cat "$work/play.out")"
grep -q "^kelvra_bot: state: goal 1," "$work/play.out" || fail "the dump does not show goal 1"
[ -s "$work/stall.state" ] || fail "no state snapshot"
"$state_tool" dump "$work/stall.state" >"$work/dump.txt" || fail "kelvra_state could not read the snapshot"
grep -Eq "app\.game\.goal\b.*\b1\b" "$work/dump.txt" || fail "the snapshot does not hold goal 1: $(grep app.game.goal "$work/dump.txt")"
echo "PASS: the stall was reported with its state"
