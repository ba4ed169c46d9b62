#!/usr/bin/env bash
# The Windows resources of the shipped programs, read back from the .exe
# files: cross-builds tobrel_raroz, kelvra_replay and kelvra_state with
# mingw-w64 in WORK/build (the folder and options windows_build_and_replay
# uses, so the two share one build) and runs tools/windows/check_pe_resources.py
# on them: icon group 16..256 px, version resource with the project version,
# manifest with PerMonitorV2. Needs no Wine. Exits 77 (skipped) without
# mingw-w64 or without the Windows libraries tools/setup.sh prepares.
#   windows_resources_test.sh WORK
set -uo pipefail
src=$(cd "$(dirname "$0")/../.." && pwd)
work=$1
command -v x86_64-w64-mingw32-g++-posix >/dev/null 2>&1 || { echo "skipped: mingw-w64 is not installed"; exit 77; }
grep -qs KELVRA_WINDOWS_DEPS_PREFIX "$src/.local/deps.cmake" ||
    { echo "skipped: tools/setup.sh has not prepared the Windows libraries"; exit 77; }
mkdir -p "$work"
build="$work/build"
if ! cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$src/cmake/toolchain-mingw64.cmake" -DKELVRA_BUILD_BENCH=OFF \
    >"$work/resources-configure.log" 2>&1; then
    tail -30 "$work/resources-configure.log" >&2
    echo "FAIL: configuring the Windows build failed" >&2
    exit 1
fi
if ! cmake --build "$build" -j"${KELVRA_JOBS:-2}" --target tobrel_raroz kelvra_replay kelvra_state \
    >"$work/resources-build.log" 2>&1; then
    grep -E "error|Error" "$work/resources-build.log" | head -30 >&2
    echo "FAIL: the Windows build failed" >&2
    exit 1
fi
python3 "$src/tools/windows/check_pe_resources.py" "$src/CMakeLists.txt" "$build/runtime/tobrel_raroz.exe" \
    "$build/tools/kelvra_replay.exe" "$build/tools/kelvra_state.exe"
