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
echo "== all tests passed"
