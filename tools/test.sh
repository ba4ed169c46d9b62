#!/usr/bin/env bash
# Sets everything up, builds with g++ and with clang++, and runs every test.
# Tests that need a real X11 display run under Xvfb.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

bash tools/setup.sh

jobs=${KELVRA_JOBS:-2}
run_suite() {  # build-dir compiler-c compiler-cxx
    local dir=$1
    echo "== building in $dir with $3"
    CC=$2 CXX=$3 cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$dir" -j"$jobs"
    echo "== testing in $dir"
    (cd "$dir" && xvfb-run -a -s "-screen 0 1920x1080x24" ctest --output-on-failure -j"$jobs" "${@:4}")
}

run_suite build gcc g++
# The clang++ build runs the same tests except the slow whole-program ones,
# which already compare the compilers against each other.
run_suite build-clang clang clang++ -LE slow
# A replay recorded by the g++ build must verify with the clang++ build: the
# build identity and the state digests do not depend on the compiler.
echo "== replay recorded by g++, verified by clang++"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
build/tools/kelvra_replay record --ticks 1200 --out "$work/cross.json" \
    --script tests/tools/fixtures/session.script --code "100CB01H^01S4021K346034" >/dev/null 2>&1
build-clang/tools/kelvra_replay verify "$work/cross.json" 2>"$work/verify.log" || {
    tail -5 "$work/verify.log"
    echo "== the clang++ build did not verify the g++ build's replay" >&2
    exit 1
}
grep "Kelvra replay receipt" "$work/verify.log"
echo "== all tests passed"
