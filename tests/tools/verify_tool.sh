#!/usr/bin/env bash
# kelvra_verify (no SDL) against the game's own replay mode (kelvra_replay
# verify): a recorded session verifies with both, to the state the recorder
# ended with; a recording with a wrong checkpoint, a wrong final digest or a
# foreign identity fails in both with the same receipt and exit code.
# Plain ticking (kelvra_plain_ticks) plays the wrong checkpoint to its end,
# since it compares no state, but still refuses the foreign identity.
#
#   verify_tool.sh KELVRA_REPLAY KELVRA_VERIFY SOURCE_DIR KELVRA_PLAIN_TICKS
set -euo pipefail
replay=$1 verify=$2 src=$3 plain=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$src"  # the asset root of kelvra_replay run from the build tree
fail() { echo "verify_tool: $*" >&2; exit 1; }

"$replay" record --ticks 600 --out "$work/s.json" --script tests/tools/fixtures/session.script \
    --code "100CB01H^01S4021K346034" --state-out "$work/end.state" >/dev/null 2>"$work/record.log" ||
    { tail -5 "$work/record.log"; fail "recording failed"; }

receipt() { grep -o 'Kelvra replay receipt: .*' "$1" || echo "no receipt"; }

# Runs both verifiers on FILE; checks they exit with CODE and print the same
# receipt, which must contain WORDS.
both() {  # file code words
    local file=$1 code=$2 words=$3 got
    set +e
    "$replay" verify "$file" >/dev/null 2>"$work/replay.log"
    got=$?
    "$verify" "$file" --assets "$src" >"$work/verify.out" 2>"$work/verify.log"
    local got_verify=$?
    set -e
    [[ $got == "$code" ]] || fail "kelvra_replay verify exited $got on $file, expected $code"
    [[ $got_verify == "$code" ]] || { cat "$work/verify.log" >&2; fail "kelvra_verify exited $got_verify on $file, expected $code"; }
    [[ "$(receipt "$work/replay.log")" == "$(receipt "$work/verify.log")" ]] ||
        fail "receipts differ: $(receipt "$work/replay.log") / $(receipt "$work/verify.log")"
    grep -qF -- "$words" "$work/verify.log" || fail "receipt lacks '$words': $(receipt "$work/verify.log")"
    echo "  $(basename "$file"): exit $code, $(receipt "$work/verify.log" | cut -c1-110)"
}

echo "recorded 600 ticks"
both "$work/s.json" 0 "code=replay_complete tick=600"
# The final state printed is the one the recorder ended with.
[[ "$(cat "$work/verify.out")" == "$(sha256sum "$work/end.state" | cut -c1-64)" ]] ||
    fail "final state digest $(cat "$work/verify.out") is not the recorder's"

# Altered copies: the first checkpoint (tick 256), the final digest, the
# release tag of the identity.
python3 - "$work" <<'PY'
import json, sys
work = sys.argv[1]
doc = json.load(open(f"{work}/s.json"))
def flip(h):
    return ("0" if h[0] != "0" else "1") + h[1:]
def write(name, change):
    d = json.loads(json.dumps(doc))
    change(d)
    json.dump(d, open(f"{work}/{name}.json", "w"))
write("checkpoint", lambda d: d["checkpoints"][0].update(state_sha256=flip(d["checkpoints"][0]["state_sha256"])))
write("final", lambda d: d["final_state"].update(state_sha256=flip(d["final_state"]["state_sha256"])))
write("identity", lambda d: d["identity"]["compatibility"].update(release_id="another-build"))
PY
both "$work/checkpoint.json" 251 "code=replay_diverged tick=256 interval_start=1"
both "$work/final.json" 251 "code=replay_diverged tick=600 interval_start=513"
both "$work/identity.json" 255 "code=identity_mismatch"

"$plain" "$work/checkpoint.json" 600 2>"$work/plain.log" || { cat "$work/plain.log" >&2; fail "plain ticking stopped on the wrong checkpoint"; }
set +e
"$plain" "$work/identity.json" 600 2>"$work/plain.log"
got=$?
set -e
[[ $got == 1 ]] || fail "plain ticking of a foreign identity exited $got, expected 1"
grep -q "identity" "$work/plain.log" || fail "plain ticking did not name the identity: $(tail -2 "$work/plain.log")"
echo "  plain ticking: wrong checkpoint played to tick 600, foreign identity refused"

widths=$("$verify" --text-widths --assets "$src" 2>/dev/null)
[[ $widths =~ ^[0-9a-f]{64}$ ]] || fail "no text widths digest: '$widths'"
echo "verify_tool: kelvra_verify agrees with kelvra_replay verify"
