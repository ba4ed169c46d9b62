#!/usr/bin/env bash
# Sets everything up, builds with g++ and with clang++ (and with clang++ and
# the sanitizers), and runs every test. Tests that need a real X11 display
# run under Xvfb.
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

# The same tests once more, built with AddressSanitizer and Undefined-
# BehaviorSanitizer (clang++): a memory error, a leak or undefined behaviour
# fails the test that meets it. Libraries that SDL opens at run time (the GL,
# EGL and X11 drivers) are kept loaded to the end of each process
# (tests/sanitizers/keep_libraries_loaded.c), so that LeakSanitizer sees what
# they still hold; tests/sanitizers/lsan.supp may name leaks of theirs. The
# live X11 replay test stays out too: it needs a second of play at close to
# 60 frames a second, which a sanitized game drawing the scene does not
# reliably reach (25 frames in its 3.6 s of play on a loaded machine).
run_sanitized() {
    local dir=build-sanitize started=$SECONDS
    echo "== building in $dir with clang++, AddressSanitizer and UndefinedBehaviorSanitizer"
    CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVRA_SANITIZE=ON \
        -DKELVRA_BUILD_BENCH=OFF >/dev/null
    cmake --build "$dir" -j"$jobs"
    echo "== testing in $dir"
    (cd "$dir" && ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS="suppressions=$root/tests/sanitizers/lsan.supp" \
        UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        xvfb-run -a -s "-screen 0 1920x1080x24" env LD_PRELOAD="$PWD/tests/libkelvra_keep_libraries_loaded.so" \
        ctest --output-on-failure -j"$jobs" -LE slow -E '^replay_live_x11$')
    echo "== sanitizer build and tests took $((SECONDS - started)) s"
}
run_sanitized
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
