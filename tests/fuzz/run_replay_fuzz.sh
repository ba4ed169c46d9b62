#!/usr/bin/env bash
# Fuzzes the opening (and, for accepted files, the driving) of replay files
# under libFuzzer with AddressSanitizer and UndefinedBehaviorSanitizer.
#
#   run_replay_fuzz.sh [SECONDS]     (default 60)
#
# Configures and builds the clang++ fuzzing build (build-fuzz beside the
# sources, or KELVRA_FUZZ_BUILD_DIR), records a few small valid replay files
# with this build's replay tool, derives a few malformed ones from them, and
# fuzzes for SECONDS from that corpus. Fails on any crash, sanitizer report,
# broken interface promise, leak or timeout; prints the executions run.
# Inputs that failed are kept in <build>/fuzz-artifacts, the fuzzer's log in
# <build>/replay_fuzz.log.
set -euo pipefail
seconds=${1:-60}
case $seconds in '' | *[!0-9]*) echo "usage: $0 [SECONDS]" >&2; exit 2 ;; esac
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${KELVRA_FUZZ_BUILD_DIR:-$root/build-fuzz}

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DKELVRA_FUZZ=ON \
    -DKELVRA_BUILD_TESTS=OFF -DKELVRA_BUILD_BENCH=OFF >"$build.configure.log" 2>&1 ||
    { cat "$build.configure.log" >&2; exit 1; }
rm -f "$build.configure.log"
cmake --build "$build" -j2 --target kelvra_replay_open_fuzz kelvra_replay >"$build/replay_fuzz_build.log" 2>&1 ||
    { tail -40 "$build/replay_fuzz_build.log" >&2; echo "FAIL: the fuzzing build did not build" >&2; exit 1; }
fuzzer=$build/tests/fuzz/kelvra_replay_open_fuzz
tool=$build/tools/kelvra_replay

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/seeds" "$work/corpus" "$build/fuzz-artifacts"

# Valid files: a new game (title sheet open) and restored games in which
# the colony runs, with pointer presses, drags and a held key.
record() {  # TICKS NAME [tool options]
    local ticks=$1 name=$2
    shift 2
    ASAN_OPTIONS=detect_leaks=0 "$tool" record --ticks "$ticks" --out "$work/seeds/$name.json" "$@" \
        >"$work/record.log" 2>&1 || { cat "$work/record.log" >&2; echo "FAIL: recording $name" >&2; exit 1; }
}
script=$root/tests/tools/fixtures/session.script
code="100CB01H^01S4021K346034"
# Most seeds are a few ticks long, so that most inputs the fuzzer derives
# open and drive quickly and it tries many of them a second.
record 1 new_game_1
record 2 restored_2 --code "$code" --script "$script"
record 5 restored_5 --code "$code" --script "$script"
record 10 new_game_10
record 20 restored_20 --code "$code" --script "$script"
record 300 restored_300 --code "$code" --script "$script"
record 600 restored_600 --code "$code" --script "$script"

# Malformed files, each broken in one way, from the short valid ones.
python3 - "$work/seeds" <<'PY'
import json, os, sys
seeds = sys.argv[1]
base = open(os.path.join(seeds, "restored_20.json")).read()
def write(name, text):
    open(os.path.join(seeds, name), "w").write(text)
def edited(name, edit):
    d = json.loads(base)
    edit(d)
    write(name, json.dumps(d, separators=(",", ":")))
write("trailing_value.json", base + "\n {}")
write("trailing_space.json", base + "\n \t\r\n")
write("truncated.json", base[: len(base) // 2])
write("duplicate_member.json", base[:-1] + ',"total_ticks":20}')
write("empty_object.json", "{}")
write("not_object.json", "[3]")
edited("schema_3_5.json", lambda d: d.update(schema_version=3.5))
edited("identity_capital.json", lambda d: d.update(Identity={}))
edited("ticks_short.json", lambda d: d.update(total_ticks=19))
edited("first_gap.json", lambda d: d["segments"][0].update(tick_gap=1))
edited("checkpoint_extra.json", lambda d: d["checkpoints"].append({"tick": 256, "state_sha256": "0" * 64}))
edited("final_tick.json", lambda d: d["final_state"].update(tick=19))
def redundant(d):
    # Segment 1 sets again a lane that segment 0 set, to the same value.
    first, second = d["segments"][0]["i32_changes"], d["segments"][1]["i32_changes"]
    taken = {c["slot"] for c in second}
    second.append(dict(next(c for c in first if c["slot"] not in taken)))
    second.sort(key=lambda c: c["slot"])
edited("redundant_change.json", redundant)
def zero_entry(d):
    v = d["initial_state"]["values"][0]["value"]
    v["bits"] = "0" * len(v["bits"])
edited("zero_initial.json", zero_entry)
edited("unknown_kind.json", lambda d: d["initial_state"]["values"][0]["location"].update(kind="vector"))
edited("descriptor_order.json", lambda d: d["identity"]["compatibility"]["observed_i32"].reverse())
edited("null_asset.json", lambda d: d["identity"]["compatibility"].update(asset_manifest_sha256=None))

# Recordings change the clock lanes every tick, so their segments never have
# a gap. This one drops the clock and tick lanes' changes and joins the quiet
# ticks into gaps: it still opens and begins (its checkpoints then differ).
doc = json.loads(open(os.path.join(seeds, "restored_300.json")).read())
clock_slots = {0, 4, 13}  # time_ms, tick_index, time_us
changes, covered = [], 0
for seg in doc["segments"]:
    start = covered + seg["tick_gap"] + 1
    covered += seg["tick_gap"] + seg["run_ticks"]
    i32 = [c for c in seg["i32_changes"] if c["slot"] not in clock_slots]
    if start == 1 or i32 or seg["f32_changes"]:
        changes.append((start, i32, seg["f32_changes"]))
segments, end = [], 0
for k, (start, i32, f32) in enumerate(changes):
    last = changes[k + 1][0] - 1 if k + 1 < len(changes) else covered
    run = 1 if k + 1 < len(changes) else last - start + 1
    segments.append({"tick_gap": start - end - 1, "run_ticks": run, "i32_changes": i32, "f32_changes": f32})
    end = start + run - 1
assert end == covered and any(s["tick_gap"] > 0 for s in segments)
doc["segments"] = segments
write("gapped_300.json", json.dumps(doc, separators=(",", ":")))
PY

# The valid recordings verify complete with this build, and the gapped one
# opens and begins (a divergence, -5, is reported only after that), so the
# fuzzer starts from files that reach every step.
verify() {  # FILE ACCEPTED_STATUSES...
    local file=$1 status
    shift
    set +e
    ASAN_OPTIONS=detect_leaks=0 "$tool" verify "$work/seeds/$file" >"$work/verify.log" 2>&1
    status=$?
    set -e
    for accepted in "$@"; do [ "$status" -eq "$accepted" ] && return 0; done
    tail -3 "$work/verify.log" >&2
    echo "FAIL: seed $file verified with status $status" >&2
    exit 1
}
for name in new_game_1 restored_2 restored_5 new_game_10 restored_20 restored_300 restored_600; do
    verify "$name.json" 0
done
verify gapped_300.json 0 251

max_len=0
for f in "$work/seeds"/*; do
    size=$(stat -c %s "$f")
    [ "$size" -gt "$max_len" ] && max_len=$size
done
max_len=$((max_len + 4096))

set +e
UBSAN_OPTIONS=print_stacktrace=1 "$fuzzer" -max_total_time="$seconds" -max_len="$max_len" -detect_leaks=1 \
    -timeout=25 -print_final_stats=1 -dict="$here/replay.dict" \
    -artifact_prefix="$build/fuzz-artifacts/" "$work/corpus" "$work/seeds" >"$build/replay_fuzz.log" 2>&1
status=$?
set -e
executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/replay_fuzz.log" | tail -1)
if [ "$status" -ne 0 ]; then
    tail -60 "$build/replay_fuzz.log" >&2
    echo "FAIL: the replay fuzzer stopped with status $status after ${executions:-?} executions" \
         "(inputs in $build/fuzz-artifacts)" >&2
    exit 1
fi
corpus=$(find "$work/corpus" -type f | wc -l)
echo "replay fuzz: ${executions:-?} executions in ${seconds} s, no crash or leak" \
     "(max_len $max_len, $(ls "$work/seeds" | wc -l) seeds, $corpus new corpus inputs)"
