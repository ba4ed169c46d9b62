#!/usr/bin/env bash
# A recording made with the game's build and verified by a build whose
# simulation step counts two per step: the report names the slots that
# differ, from the state sidecar written beside the recording. A sidecar
# that is missing, of another build, of another recording, truncated or not
# a sidecar at all changes only the report's lines: the receipt and the exit
# code stay those of the divergence.
#   replay_sidecar.sh KELVRA_REPLAY KELVRA_REPLAY_DESYNC KELVRA_STATE SCRIPT TOBREL_RAROZ
set -euo pipefail
tool=$1 desync=$2 state=$3 script=$4 game=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
code="100CB01H^01S4021K346034"  # a restored game: no title sheet, one step per tick

# 600 ticks: checkpoints at 256 and 512, and a final tick that is not one.
"$tool" record --ticks 600 --out "$work/s.json" --script "$script" --code "$code" \
    --sidecar "$work/s.json.snapshots" >"$work/record.out" 2>"$work/record.err" || fail "record exited $?"
[ -f "$work/s.json.snapshots" ] || fail "no sidecar was written"
[ -z "$(ls "$work" | grep '\.tmp\.')" ] || fail "a temporary file was left: $(ls "$work")"

# The file, read with the format's own description: magic, identity, size,
# then a tick and a snapshot per record (256, 512 and the final 600).
python3 - "$work/s.json.snapshots" <<'PY' || fail "the sidecar does not follow its format"
import struct, sys
data = open(sys.argv[1], "rb").read()
magic = b"kelvra.state-snapshots.v1\0"
assert data.startswith(magic), data[:32]
at = len(magic)
(n,) = struct.unpack_from("<I", data, at); at += 4
identity = data[at:at + n].decode(); at += n
assert identity.startswith("kelvra_version=0.1.0\nrelease_id="), identity
assert "\nsource_sha256=" in identity and identity.endswith("\n"), identity
(size,) = struct.unpack_from("<Q", data, at); at += 8
assert size == 18556, size
ticks = []
while at < len(data):
    (t,) = struct.unpack_from("<Q", data, at)
    ticks.append(t)
    at += 8 + size
assert at == len(data) and ticks == [256, 512, 600], (ticks, at, len(data))
PY

# The build it was recorded with verifies it and reports nothing more.
"$tool" verify "$work/s.json" 2>"$work/same.err" || fail "the recording's own build exited $?"
grep -q "diverging" "$work/same.err" && fail "a verified replay reported diverging slots"

# Verifies with the desynchronised build; sets $status and $receipt.
verify_desync() {  # stderr file, arguments...
    local err=$1
    shift
    set +e
    "$desync" verify "$work/s.json" "$@" 2>"$err"
    status=$?
    set -e
    receipt=$(grep "^Kelvra replay receipt:" "$err" || true)
}

# Without a sidecar: the divergence as today, and how to get the slots named.
mv "$work/s.json.snapshots" "$work/kept.snapshots"
verify_desync "$work/none.err"
[ "$status" -eq 251 ] || fail "a divergence exited $status, expected -5"
base_receipt=$receipt
case "$base_receipt" in
    "Kelvra replay receipt: code=replay_diverged tick=256 interval_start=1 verified=0 completed=0 diagnostic=replay diverged within ticks 1..=256; detected at checkpoint 256 "*) ;;
    *) fail "unexpected receipt: $base_receipt" ;;
esac
grep -q "^Kelvra replay diverging slots unknown: no state sidecar at $work/s.json.snapshots; record the session with \`kelvra_replay record --sidecar PATH\`" \
    "$work/none.err" || fail "no advice without a sidecar: $(tail -2 "$work/none.err")"

# Found beside the recording, and named elsewhere with --sidecar. The
# desynchronised step counter doubles: after 256 steps it holds 512. It is
# the first scalar in layout order that the step changes (app.sim.* scalars
# before it are the count and the generator, which the counter does not
# feed), so it is listed first.
cp "$work/kept.snapshots" "$work/s.json.snapshots"
for where in beside named; do
    if [ "$where" = beside ]; then
        verify_desync "$work/$where.err"
        sidecar="$work/s.json.snapshots"
    else
        verify_desync "$work/$where.err" --sidecar "$work/kept.snapshots"
        sidecar="$work/kept.snapshots"
    fi
    [ "$status" -eq 251 ] || fail "$where: exited $status with a sidecar, expected -5"
    [ "$receipt" = "$base_receipt" ] || fail "$where: the receipt changed with a sidecar: $receipt"
    header=$(grep "^Kelvra replay diverging slots:" "$work/$where.err") || fail "$where: no slot report"
    [[ "$header" =~ ^Kelvra\ replay\ diverging\ slots:\ tick=256\ differing=([0-9]+)\ shown=([0-9]+)\ sidecar=(.*)$ ]] ||
        fail "$where: report header: $header"
    count=${BASH_REMATCH[1]} shown=${BASH_REMATCH[2]}
    [ "${BASH_REMATCH[3]}" = "$sidecar" ] || fail "$where: the header names ${BASH_REMATCH[3]}"
    listed=$(grep -c "^Kelvra replay diverging slot " "$work/$where.err")
    [ "$listed" -eq "$shown" ] || fail "$where: $listed lines listed, header says $shown"
    [ "$shown" -eq $((count < 8 ? count : 8)) ] || fail "$where: $shown shown of $count"
    [ "$(grep -m1 "^Kelvra replay diverging slot " "$work/$where.err")" = \
      "Kelvra replay diverging slot app.sim.tick: recorded 256, replayed 512" ] ||
        fail "$where: first slot: $(grep -m1 "^Kelvra replay diverging slot " "$work/$where.err")"
done

# Every listed value is the recorded snapshot's, named as kelvra_state names
# the state after tick 256 of the same session.
"$tool" run --ticks 256 --script "$script" --code "$code" --state-out "$work/t256.state" >/dev/null 2>&1 ||
    fail "a plain run to tick 256 failed"
"$state" dump "$work/t256.state" >"$work/t256.dump"
python3 - "$work/beside.err" "$work/t256.dump" <<'PY' || fail "listed values differ from the recorded state"
import re, struct, sys
def f32(text):  # both texts name one single-precision value
    return struct.unpack("<f", struct.pack("<f", float(text)))[0]
dump = {}
for line in open(sys.argv[2]):
    name, value = line.rstrip("\n").split(" = ")
    # kelvra_state writes path.field[i]; the report writes path[i].field
    m = re.match(r"^(.*?)(?:\.([a-z_0-9]+))?\[(\d+)\]$", name)
    dump[name] = value
    if m:
        path, field, i = m.groups()
        dump[f"{path}[{i}]" + (f".{field}" if field else "")] = value
for line in open(sys.argv[1]):
    m = re.match(r"^Kelvra replay diverging slot (\S+): recorded (\S+), replayed (\S+)$", line.rstrip("\n"))
    if not m:
        continue
    name, recorded, replayed = m.groups()
    assert name in dump, name
    assert f32(recorded) == f32(dump[name]), (name, recorded, dump[name])
    assert recorded != replayed, line
PY

# Sidecars that cannot be used: the report says why, nothing else changes.
python3 - "$work/kept.snapshots" "$work" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
out = sys.argv[2]
at = data.index(b"source_sha256=") + len(b"source_sha256=")
other = bytearray(data)
other[at] = ord("0") if data[at] != ord("0") else ord("1")
open(out + "/other_build.snapshots", "wb").write(bytes(other))
open(out + "/truncated.snapshots", "wb").write(data[:-100])
open(out + "/header_only.snapshots", "wb").write(data[:40])
open(out + "/not_a_sidecar.snapshots", "wb").write(b"{\"schema_version\":3}" * 100)
PY
"$tool" record --ticks 300 --out "$work/other.json" --script "$script" \
    --sidecar "$work/other_recording.snapshots" >/dev/null 2>&1 || fail "a second recording failed"
for c in "other_build|belongs to another build (source_sha256 differs: sidecar " \
         "truncated|is truncated or damaged: " \
         "header_only|is truncated inside its header" \
         "not_a_sidecar|is not a state sidecar" \
         "other_recording|does not belong to this recording: its snapshot for tick 256 does not have the recorded digest"; do
    name=${c%%|*} text=${c#*|}
    verify_desync "$work/$name.err" --sidecar "$work/$name.snapshots"
    [ "$status" -eq 251 ] || fail "$name: exited $status, expected -5"
    [ "$receipt" = "$base_receipt" ] || fail "$name: the receipt changed: $receipt"
    grep -qF "Kelvra replay sidecar refused: $work/$name.snapshots $text" "$work/$name.err" ||
        fail "$name: no refusal: $(grep -i sidecar "$work/$name.err" | tail -2)"
    grep -q "^Kelvra replay diverging slot" "$work/$name.err" && fail "$name: slots listed from an unusable sidecar"
done
# The game records a sidecar beside its recording when KELVRA_RECORD_SNAPSHOTS
# is on: a live session of a restored game (so that the colony runs) stopped
# as a window manager would, shorter than a checkpoint, so that the final
# tick's snapshot is the one that names the slots.
home="$work/home"
mkdir -p "$home/KelvraLang/tobrel_tower"
printf '%s' "$code" >"$home/KelvraLang/tobrel_tower/tower.ascii"
SDL_VIDEO_DRIVER=dummy SDL_RENDER_DRIVER=software HOME=$home XDG_DATA_HOME=$home \
    KELVRA_RECORD_REPLAY="$work/live.json" KELVRA_RECORD_SNAPSHOTS=1 "$game" 2>"$work/live.err" &
pid=$!
i=0
while ! grep -q "^Kelvra render contract" "$work/live.err" && [ $i -lt 150 ]; do
    sleep 0.2
    i=$((i + 1))
done
sleep 1
kill -TERM $pid
wait $pid || fail "the live session exited $?"
grep -q "^Kelvra replay sidecar recorded: path=$work/live.json.snapshots$" "$work/live.err" ||
    fail "no sidecar line: $(grep -i replay "$work/live.err" | tail -3)"
ticks=$(sed -n 's/^Kelvra replay recorded: path=.* ticks=\([0-9]*\)$/\1/p' "$work/live.err")
[ -n "$ticks" ] && [ "$ticks" -lt 256 ] || fail "the live session ran ${ticks:-no} ticks"
"$tool" verify "$work/live.json" 2>/dev/null || fail "the live recording does not verify"
verify_live() { set +e; "$desync" verify "$work/live.json" 2>"$work/live_desync.err"; status=$?; set -e; }
verify_live
[ "$status" -eq 251 ] || fail "the live recording exited $status on the desynchronised build"
grep -q "^Kelvra replay diverging slot app.sim.tick: recorded $ticks, replayed $((2 * ticks))$" \
    "$work/live_desync.err" || fail "live: $(grep "diverging" "$work/live_desync.err" | head -3)"

echo "replay sidecar: slots named on the desynchronised build; missing and unusable sidecars reported, receipts unchanged"
