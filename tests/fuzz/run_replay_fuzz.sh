#!/usr/bin/env bash
# Fuzzes the opening (and, for accepted files, the driving) of replay files
# under libFuzzer with AddressSanitizer and UndefinedBehaviorSanitizer.
#
#   run_replay_fuzz.sh [SECONDS]     (default 60)
#
# Configures and builds the clang++ fuzzing build (build-fuzz beside the
# sources, or KELVRA_FUZZ_BUILD_DIR), records a few small valid replay files
# against the fuzzer's own small build (tests/fuzz/replay_fuzz_build.h),
# derives a few malformed ones from them, and fuzzes for SECONDS from that
# corpus. Fails on any crash, sanitizer report, broken interface promise,
# leak or timeout; prints the executions run and the executions a second.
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
cmake --build "$build" -j2 --target kelvra_replay_open_fuzz kelvra_replay_fuzz_seeds >"$build/replay_fuzz_build.log" 2>&1 ||
    { tail -40 "$build/replay_fuzz_build.log" >&2; echo "FAIL: the fuzzing build did not build" >&2; exit 1; }
fuzzer=$build/tests/fuzz/kelvra_replay_open_fuzz

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/seeds" "$work/corpus" "$build/fuzz-artifacts"

# Valid files of 1 to 600 ticks, each opened and verified complete against
# the fuzzing build before it is written.
"$build/tests/fuzz/kelvra_replay_fuzz_seeds" "$work/seeds" >"$work/seeds.log" 2>&1 ||
    { cat "$work/seeds.log" >&2; echo "FAIL: recording the seeds" >&2; exit 1; }

# Malformed files, each broken in one way, from a short valid one.
python3 - "$work/seeds" <<'PY'
import json, os, sys
seeds = sys.argv[1]
base = open(os.path.join(seeds, "busy_20.json")).read()
def write(name, text):
    open(os.path.join(seeds, name), "w").write(text)
def edited(name, edit):
    d = json.loads(base)
    edit(d)
    write(name, json.dumps(d, separators=(",", ":")))
write("trailing_value.json", base + "\n {}")
write("trailing_space.json", base + "\n \t\r\n")
write("truncated.json", base[: len(base) // 2])
write("duplicate_member.json", base[:-1] + ',"total_ticks":%d}' % json.loads(base)["total_ticks"])
write("empty_object.json", "{}")
write("not_object.json", "[3]")
edited("schema_3_5.json", lambda d: d.update(schema_version=3.5))
edited("identity_capital.json", lambda d: d.update(Identity={}))
edited("ticks_short.json", lambda d: d.update(total_ticks=d["total_ticks"] - 1))
edited("first_gap.json", lambda d: d["segments"][0].update(tick_gap=1))
edited("checkpoint_extra.json", lambda d: d["checkpoints"].append({"tick": 256, "state_sha256": "0" * 64}))
edited("final_tick.json", lambda d: d["final_state"].update(tick=d["final_state"]["tick"] - 1))
def redundant(d):
    # Segment 1 sets again a lane that segment 0 set, to the same value.
    first, second = d["segments"][0]["i32_changes"], d["segments"][1]["i32_changes"]
    values = {c["slot"]: c["value"] for c in first}
    change = next(c for c in second if c["slot"] in values)
    change["value"] = values[change["slot"]]
edited("redundant_change.json", redundant)
def zero_entry(d):
    v = d["initial_state"]["values"][0]["value"]
    v["bits"] = "0" * len(v["bits"])
edited("zero_initial.json", zero_entry)
edited("unknown_kind.json", lambda d: d["initial_state"]["values"][0]["location"].update(kind="vector"))
edited("descriptor_order.json", lambda d: d["identity"]["compatibility"]["observed_i32"].reverse())
edited("null_asset.json", lambda d: d["identity"]["compatibility"].update(asset_manifest_sha256=None))

# The recorder writes quiet ticks as runs of a segment; the same lanes can
# also be written as a one-tick run followed by a gap before the next
# segment. This one is written that way and still verifies complete.
doc = json.loads(open(os.path.join(seeds, "gaps_300.json")).read())
segs = doc["segments"]
for k in range(len(segs) - 1):
    segs[k + 1]["tick_gap"] += segs[k]["run_ticks"] - 1
    segs[k]["run_ticks"] = 1
assert any(s["tick_gap"] > 0 for s in segs)
write("gapped_300.json", json.dumps(doc, separators=(",", ":")))
PY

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
per_second=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$build/replay_fuzz.log" | tail -1)
if [ "$status" -ne 0 ]; then
    tail -60 "$build/replay_fuzz.log" >&2
    echo "FAIL: the replay fuzzer stopped with status $status after ${executions:-?} executions" \
         "(inputs in $build/fuzz-artifacts)" >&2
    exit 1
fi
corpus=$(find "$work/corpus" -type f | wc -l)
echo "replay fuzz: ${executions:-?} executions in ${seconds} s (${per_second:-?} a second), no crash or leak" \
     "(max_len $max_len, $(ls "$work/seeds" | wc -l) seeds, $corpus new corpus inputs)"
