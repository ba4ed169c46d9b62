#!/usr/bin/env bash
# Determinism across builds and CPUs: builds kelvra_sim_digest and
# kelvra_verify with g++ -O0, g++ -O2, clang++ -O2 and clang++ -O3
# -march=native, runs each, and fails unless all print the same SHA-256 of
# the simulation state after 20 000 steps and the same digest of the guest's
# text widths.
#
# With --arch RECORDER, also cross-builds both for aarch64 and i686
# (cmake/toolchain-*.cmake, no SDL), runs them under qemu-user (i686
# natively when the kernel runs 32-bit programs), and checks that a session
# recorded with RECORDER (a native kelvra_replay) verifies on every build,
# ending in the same state.
#
#   cross_build.sh [--arch RECORDER] [work-dir]     (default: a new temporary directory)
set -euo pipefail
src=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
recorder=""
if [[ ${1:-} == --arch ]]; then
    recorder=${2:?"--arch needs the path of a native kelvra_replay"}
    shift 2
fi
work=${1:-$(mktemp -d)}
jobs=${KELVRA_JOBS:-2}
steps=20000
mkdir -p "$work"
work=$(cd "$work" && pwd)

build() {  # name build-type flags [cmake arguments...]
    local name=$1 type=$2 flags=$3
    shift 3
    local dir="$work/det-$name" upper
    upper=$(echo "$type" | tr '[:lower:]' '[:upper:]')
    if ! cmake -S "$src" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "-DCMAKE_CXX_FLAGS_$upper=$flags" \
        -DKELVRA_BUILD_TESTS=OFF -DKELVRA_BUILD_BENCH=OFF "$@" >"$work/$name-configure.log" 2>&1; then
        cat "$work/$name-configure.log" >&2
        echo "cross_build: configuring the $name build failed" >&2
        return 1
    fi
    if ! cmake --build "$dir" -j"$jobs" --target kelvra_sim_digest kelvra_verify >"$work/$name-build.log" 2>&1; then
        cat "$work/$name-build.log" >&2
        echo "cross_build: the $name build failed" >&2
        return 1
    fi
}

names=() runners=()
add() {  # name runner build-type flags [cmake arguments...]
    local name=$1 runner=$2
    shift 2
    local started=$SECONDS
    build "$name" "$@"
    names+=("$name")
    runners+=("$runner")
    echo "cross_build: built $name in $((SECONDS - started)) s" >&2
}

add gcc-O0 "" Debug "-O0" -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++
add gcc-O2 "" Release "-O2" -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++
add clang-O2 "" Release "-O2" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
add clang-O3-native "" Release "-O3 -march=native" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
if [[ -n $recorder ]]; then
    add aarch64 "qemu-aarch64 -L /usr/aarch64-linux-gnu" Release "-O2" \
        -DCMAKE_TOOLCHAIN_FILE="$src/cmake/toolchain-aarch64.cmake" -DKELVRA_HEADLESS_ONLY=ON
    add i686 "qemu-i386 -L /usr/i686-linux-gnu" Release "-O2" \
        -DCMAKE_TOOLCHAIN_FILE="$src/cmake/toolchain-i686.cmake" -DKELVRA_HEADLESS_ONLY=ON
    # An x86-64 kernel with 32-bit support runs it without the emulator.
    if "$work/det-i686/tools/kelvra_sim_digest" 1 >/dev/null 2>&1; then runners[${#runners[@]} - 1]=""; fi
    # The recording: a scripted session of the native game, 1200 ticks with
    # taps, a pan and a purchase, from a save code.
    (cd "$src" && "$recorder" record --ticks 1200 --out "$work/session.json" \
        --script tests/tools/fixtures/session.script --code "100CB01H^01S4021K346034" \
        --state-out "$work/session.state" >/dev/null 2>"$work/record.log") ||
        { tail -5 "$work/record.log" >&2; echo "cross_build: recording the session failed" >&2; exit 1; }
fi

run() {  # index program [arguments...]
    local i=$1 program=$2
    shift 2
    # shellcheck disable=SC2086
    ${runners[$i]} "$work/det-${names[$i]}/tools/$program" "$@"
}

failed=0
sims=() widths=() replays=() seconds=()
for i in "${!names[@]}"; do
    started=$SECONDS
    sims[i]=$(run "$i" kelvra_sim_digest "$steps") || sims[i]="(failed)"
    widths[i]=$(run "$i" kelvra_verify --text-widths --assets "$src" 2>/dev/null) || widths[i]="(failed)"
    replays[i]="-"
    if [[ -n $recorder ]]; then
        replays[i]=$(run "$i" kelvra_verify "$work/session.json" --assets "$src" 2>"$work/verify-${names[i]}.log") ||
            { replays[i]="(not verified)"; tail -1 "$work/verify-${names[i]}.log" >&2; }
    fi
    seconds[i]=$((SECONDS - started))
done

printf '%-16s %-64s %-64s %-64s %s\n' build "simulation state after $steps steps" "guest text widths" \
    "final state of the verified recording" seconds
for i in "${!names[@]}"; do
    printf '%-16s %-64s %-64s %-64s %s\n' "${names[i]}" "${sims[i]}" "${widths[i]}" "${replays[i]}" "${seconds[i]}"
done

for i in "${!names[@]}"; do
    [[ ${sims[i]} =~ ^[0-9a-f]{64}$ && ${sims[i]} == "${sims[0]}" ]] ||
        { echo "cross_build: the simulation state of ${names[i]} differs" >&2; failed=1; }
    [[ ${widths[i]} =~ ^[0-9a-f]{64}$ && ${widths[i]} == "${widths[0]}" ]] ||
        { echo "cross_build: the text widths of ${names[i]} differ" >&2; failed=1; }
done
if [[ -n $recorder ]]; then
    recorded=$(sha256sum "$work/session.state" | cut -c1-64)
    for i in "${!names[@]}"; do
        [[ ${replays[i]} == "$recorded" ]] ||
            { echo "cross_build: ${names[i]} did not verify the native recording to its final state" >&2; failed=1; }
    done
fi
if [[ -n $recorder ]]; then
    # AArch64 has fused multiply-add, which GCC uses wherever it may
    # contract; one fused operation in the guest or the text measurement
    # changes the digests above (it did, before contraction was turned off).
    fused=$(find "$work/det-aarch64/app" "$work/det-aarch64/runtime/verify" -name '*.o' -print0 |
        xargs -0 aarch64-linux-gnu-objdump -d | grep -cE $'\t(fmadd|fmsub|fnmadd|fnmsub|fmla|fmls)\s' || true)
    [[ $fused == 0 ]] || { echo "cross_build: $fused fused multiply-adds in the aarch64 guest" >&2; failed=1; }
fi
[[ $failed == 0 ]] || exit 1
echo "cross_build: identical"
