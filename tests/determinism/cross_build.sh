#!/usr/bin/env bash
# Determinism across builds: builds kelvra_sim_digest with g++ -O0, g++ -O2
# and clang++ -O2, runs each, and fails unless all three print the same
# SHA-256 of the simulation state.
#
#   cross_build.sh [work-dir]     (default: a new temporary directory)
set -euo pipefail
src=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
work=${1:-$(mktemp -d)}
jobs=${KELVRA_JOBS:-2}
mkdir -p "$work"

digest_of() {  # name c-compiler c++-compiler build-type flags
    local name=$1 cc=$2 cxx=$3 type=$4 flags=$5
    local dir="$work/det-$name"
    local upper
    upper=$(echo "$type" | tr '[:lower:]' '[:upper:]')
    if ! cmake -S "$src" -B "$dir" -G Ninja \
        -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" \
        -DCMAKE_BUILD_TYPE="$type" "-DCMAKE_CXX_FLAGS_$upper=$flags" \
        -DKELVRA_BUILD_TESTS=OFF -DKELVRA_BUILD_BENCH=OFF >"$work/$name-configure.log" 2>&1; then
        cat "$work/$name-configure.log" >&2
        echo "cross_build: configuring the $name build failed" >&2
        return 1
    fi
    if ! cmake --build "$dir" -j"$jobs" --target kelvra_sim_digest >"$work/$name-build.log" 2>&1; then
        cat "$work/$name-build.log" >&2
        echo "cross_build: the $name build failed" >&2
        return 1
    fi
    "$dir/tools/kelvra_sim_digest"
}

gcc_o0=$(digest_of gcc-O0 gcc g++ Debug "-O0")
gcc_o2=$(digest_of gcc-O2 gcc g++ Release "-O2")
clang_o2=$(digest_of clang-O2 clang clang++ Release "-O2")
echo "g++ -O0     $gcc_o0"
echo "g++ -O2     $gcc_o2"
echo "clang++ -O2 $clang_o2"
if [[ -z "$gcc_o0" || "$gcc_o0" != "$gcc_o2" || "$gcc_o0" != "$clang_o2" ]]; then
    echo "cross_build: the simulation state differs between builds" >&2
    exit 1
fi
echo "cross_build: identical"
