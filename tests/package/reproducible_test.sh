#!/bin/sh
# The release packages are the same bytes however often and wherever they are
# made from one commit.
#   reproducible_test.sh DIST_DIR SOURCE_DIR BUILD_DIR [WINDOWS_BUILD_DIR]
# Quick form (CI): packages BUILD_DIR again, later and through another
# temporary folder, and compares with the packages in DIST_DIR; and the
# build's unstripped programs, debug data included, hold neither the source
# nor the build folder's path. WINDOWS_BUILD_DIR is the Windows build DIST's
# zip was made from, packaged again the same way.
# Full form (KELVRA_PACKAGE_FULL=1): two fresh clones of HEAD in two
# differently named folders, each set up and built optimised from nothing by
# tools/package.sh, one after the other; both packages must be equal. Prints
# the SHA-256 sums and the time of each build.
set -u
dist=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
build=$(cd "$3" && pwd)
windows_build=${4:-$src/build-win}
status=0
fail() { echo "FAIL: $*"; status=1; }
work=$(mktemp -d /tmp/kelvra_reproducible_XXXXXX)
trap 'rm -rf "$work"' EXIT

differing_files() {  # ARCHIVE_A ARCHIVE_B: which files differ, kept for a closer look
    keep=$(mktemp -d /tmp/kelvra_reproducible_diff_XXXXXX)
    mkdir -p "$keep/a" "$keep/b"
    tar -xzf "$1" -C "$keep/a" && tar -xzf "$2" -C "$keep/b"
    diff -rq "$keep/a" "$keep/b"
    echo "both unpacked in $keep"
}

same() {  # DIR_A DIR_B: every package of A equals B's
    found=0
    for a in "$1"/*.deb "$1"/*.tar.gz "$1"/*.zip; do
        [ -f "$a" ] || continue
        found=1
        b="$2/$(basename "$a")"
        sha256sum "$a" "$b"
        if ! cmp -s "$a" "$b"; then
            fail "$(basename "$a") differs between the two makes"
            case $a in *.tar.gz) differing_files "$a" "$b" ;; esac
        fi
    done
    [ $found = 1 ] || fail "no packages in $1"
}

if [ -n "${KELVRA_PACKAGE_FULL:-}" ]; then
    # One commit for both, even if the tree moves on while they build.
    head=$(git -C "$src" rev-parse HEAD) || exit 1
    for side in one "two/deeper"; do
        dir="$work/$side/tobrel"
        mkdir -p "$(dirname "$dir")"
        git clone -q --no-hardlinks "$src" "$dir" || exit 1
        git -C "$dir" checkout -q "$head"
        # The fonts come from tools/setup.sh, not from git.
        mkdir -p "$dir/assets/fonts" && cp "$src"/assets/fonts/*.ttf "$dir/assets/fonts/"
        start=$(date +%s)
        (cd "$dir" && bash tools/setup.sh >/dev/null && bash tools/package.sh --out "$dir/dist") >"$work/log" 2>&1 ||
            { tail -30 "$work/log"; exit 1; }
        echo "built and packaged in $side in $(( $(date +%s) - start )) s"
        sleep 2
    done
    same "$work/one/tobrel/dist" "$work/two/deeper/tobrel/dist"
else
    sleep 2
    TMPDIR="$work" bash "$src/tools/package.sh" --no-build --build "$build" --windows-build "$windows_build" \
        --out "$work/again" >"$work/log" 2>&1 ||
        { cat "$work/log"; exit 1; }
    same "$dist" "$work/again"
    for program in "$build/runtime/tobrel_raroz" "$build/tools/kelvra_replay"; do
        for path in "$src" "$build"; do
            ! grep -qaF "$path/" "$program" || fail "$program holds the path $path"
        done
    done
fi
[ $status = 0 ] && echo "packages: the same bytes from both makes"
exit $status
