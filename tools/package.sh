#!/usr/bin/env bash
# Makes the release packages in dist/ (after tools/setup.sh):
#   tobrel-raroz_<version>_amd64.deb              for Debian 12 and later
#   tobrel-raroz-<version>-linux-x86_64.tar.gz    one folder that runs where it is unpacked
#   tobrel-raroz-<version>-windows-x86_64.zip     when a Windows build (build-win) is present,
#                                                 with README.txt and LICENSES.txt
# each with kelvra_provenance.json beside its assets.
#
#   bash tools/package.sh [--build DIR] [--out DIR] [--no-build] [--windows-build DIR]
#
#   --build DIR          the optimised Linux build to package (default build-rel;
#                        configured as a Release build when it does not exist)
#   --no-build           package what DIR holds, without building
#   --out DIR            where the packages go (default dist)
#   --windows-build DIR  the Windows build folder (default build-win; without
#                        --no-build it is configured and built when
#                        tools/setup.sh has prepared the Windows build); its
#                        `cmake --install` gives the zip's folder
#
# The packages are the same bytes wherever and whenever they are made from
# one commit: every time stamp is the commit's (SOURCE_DATE_EPOCH), build
# paths are kept out of the binaries (see CMakeLists.txt), files go in name
# order with owner root and fixed modes, and gzip, xz and zip store no names
# or times.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
here=$root/tools/package
build=$root/build-rel
out=$root/dist
windows_build=$root/build-win
do_build=1
while [ $# -gt 0 ]; do
    case $1 in
        --build) build=$2; shift 2 ;;
        --out) out=$2; shift 2 ;;
        --no-build) do_build=0; shift ;;
        --windows-build) windows_build=$2; shift 2 ;;
        *) echo "usage: $0 [--build DIR] [--out DIR] [--no-build] [--windows-build DIR]" >&2; exit 2 ;;
    esac
done

export LC_ALL=C TZ=UTC
umask 022
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct 2>/dev/null || true)
    [ -n "$SOURCE_DATE_EPOCH" ] || { echo "package: no git history: set SOURCE_DATE_EPOCH" >&2; exit 1; }
fi
export SOURCE_DATE_EPOCH
version=$(sed -n 's/^project(TobrelRaroz VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
[ -n "$version" ] || { echo "package: no version in CMakeLists.txt" >&2; exit 1; }
programs=(tobrel_raroz kelvra_replay kelvra_replay_session kelvra_state)

if [ "$do_build" = 1 ]; then
    if [ ! -f "$build/CMakeCache.txt" ]; then
        cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELVRA_BUILD_TESTS=OFF \
            -DKELVRA_BUILD_BENCH=OFF >/dev/null
    fi
    cmake --build "$build" -j"${KELVRA_JOBS:-2}" --target "${programs[@]}" kelvra_art_bake
    # The Windows build too, when tools/setup.sh has prepared its compilers
    # and libraries (the mingw-w64 cross build).
    if grep -qs KELVRA_WINDOWS_DEPS_PREFIX "$root/.local/deps.cmake" &&
        command -v x86_64-w64-mingw32-g++-posix >/dev/null; then
        if [ ! -f "$windows_build/CMakeCache.txt" ]; then
            cmake -S "$root" -B "$windows_build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
                -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw64.cmake" -DKELVRA_BUILD_TESTS=OFF \
                -DKELVRA_BUILD_BENCH=OFF >/dev/null
        fi
        cmake --build "$windows_build" -j"${KELVRA_JOBS:-2}" --target tobrel_raroz kelvra_replay kelvra_state
    fi
fi
build=$(cd "$build" && pwd)
commit=$(sed -n 's/^#define KELVRA_BUILD_COMMIT "\(.*\)"$/\1/p' "$build/generated/build_commit.h")
sdl_dir=$(sed -n 's/^SDL3_DIR:PATH=//p' "$build/CMakeCache.txt")
sdl_lib=$(cd "$sdl_dir/../.." && pwd)
game_exe=$build/runtime/tobrel_raroz
[ -x "$game_exe" ] || { echo "package: no game in $build (build it first)" >&2; exit 1; }
[ -n "$commit" ] || { echo "package: $build names no commit" >&2; exit 1; }
case $commit in *-dirty) echo "package: warning: the tree differs from commit ${commit%-dirty}" >&2 ;; esac

work=$(mktemp -d "${TMPDIR:-/tmp}/kelvra_package_XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"
out=$(cd "$out" && pwd)

program_path() {  # the built program by name
    case $1 in
        tobrel_raroz) echo "$build/runtime/tobrel_raroz" ;;
        *) echo "$build/tools/$1" ;;
    esac
}

# Every file the packages share, as one folder: the programs, SDL3 and
# SDL3_image in lib/ (found through the programs' RUNPATH $ORIGIN/lib), the
# assets in app/ (the asset root beside the executable), the process
# settings the launcher reads. Binaries are stripped as Debian strips them.
game_folder() {  # DEST
    local dest=$1 p lib
    mkdir -p "$dest/lib" "$dest/app"
    for p in "${programs[@]}"; do
        install -m 0755 "$(program_path "$p")" "$dest/$p"
        strip --remove-section=.comment --remove-section=.note "$dest/$p"
        patchelf --set-rpath '$ORIGIN/lib' "$dest/$p"
    done
    for lib in libSDL3.so.0 libSDL3_image.so.0; do
        install -m 0644 "$(readlink -f "$sdl_lib/$lib")" "$dest/lib/$lib"
        strip --remove-section=.comment --remove-section=.note --strip-unneeded "$dest/lib/$lib"
        patchelf --set-rpath '$ORIGIN' "$dest/lib/$lib"
    done
    cp -R "$root/assets" "$dest/app/assets"
    install -m 0644 "$root/tools/game_env.sh" "$dest/game_env.sh"
}

# The icon at the sizes desktops ask for, drawn from tools/art/svg/icon.svg
# by the game's own rasteriser, and the SVG itself as the scalable one.
icons() {  # DEST (a share/icons/hicolor folder)
    local dest=$1 size args=()
    for size in 16 22 24 32 48 64 128 256; do
        mkdir -p "$dest/${size}x${size}/apps"
        args+=("$root/tools/art/svg/icon.svg" "$dest/${size}x${size}/apps/tobrel-raroz.png" "$size" "$size")
    done
    "$build/tools/kelvra_art_bake" "${args[@]}" >/dev/null
    mkdir -p "$dest/scalable/apps"
    install -m 0644 "$root/tools/art/svg/icon.svg" "$dest/scalable/apps/tobrel-raroz.svg"
}

# Fixed modes and times for a staged tree: folders and programs 0755, other
# files 0644, every time the commit's.
settle() {  # DIR
    find "$1" -type d -exec chmod 0755 {} +
    find "$1" -type f -exec chmod 0644 {} +
    find "$1" -type f \( -name 'tobrel_raroz' -o -name 'kelvra_*' -o -name 'tobrel-raroz' \
        -o -name '*.exe' -o -name '*.dll' \) ! -name '*.json' -exec chmod 0755 {} +
    find "$1" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
}

provenance() {  # STAGE MANIFEST FILES_ROOT KIND PLATFORM BUILD
    python3 "$here/provenance.py" --build "$6" --stage "$1" --manifest "$2" --files-root "$3" --package "$4" \
        --platform "$5" --version "$version" --commit "$commit" --date "$SOURCE_DATE_EPOCH"
}

# ---- the portable archive ---------------------------------------------------
tar_name=tobrel-raroz-$version-linux-x86_64
top=$work/tar/$tar_name
game_folder "$top"
install -m 0755 "$here/tobrel-raroz.sh" "$top/tobrel-raroz"
install -m 0644 "$here/README.txt" "$top/README.txt"
install -m 0644 "$here/copyright" "$top/COPYRIGHT.txt"
icons "$work/icons"
install -m 0644 "$work/icons/256x256/apps/tobrel-raroz.png" "$top/tobrel-raroz.png"
provenance "$top" app/kelvra_provenance.json . tar.gz linux-x86_64 "$build"
settle "$top"
tar -C "$work/tar" --sort=name --owner=0 --group=0 --numeric-owner --format=gnu \
    --mtime="@$SOURCE_DATE_EPOCH" -cf - "$tar_name" | gzip -9n >"$out/$tar_name.tar.gz"

# ---- the Debian package -----------------------------------------------------
deb=$work/deb
stage=$deb/debian/tobrel-raroz
game_folder "$stage/usr/lib/tobrel-raroz"
install -D -m 0755 "$here/tobrel-raroz.sh" "$stage/usr/games/tobrel-raroz"
install -D -m 0644 "$here/tobrel-raroz.desktop" "$stage/usr/share/applications/tobrel-raroz.desktop"
mkdir -p "$stage/usr/share/icons"
cp -R "$work/icons" "$stage/usr/share/icons/hicolor"
install -D -m 0644 "$here/copyright" "$stage/usr/share/doc/tobrel-raroz/copyright"
mkdir -p "$stage/usr/share/man/man6"
gzip -9n <"$here/tobrel-raroz.6" >"$stage/usr/share/man/man6/tobrel-raroz.6.gz"
changelog_date=$(date -u -R -d "@$SOURCE_DATE_EPOCH")
printf 'tobrel-raroz (%s) unstable; urgency=medium\n\n  * Release %s, from commit %s.\n\n -- %s  %s\n' \
    "$version" "$version" "$commit" "${KELVRA_MAINTAINER:-Tobrel Raroz developers <maintainers@tobrel-raroz.example>}" \
    "$changelog_date" | gzip -9n >"$stage/usr/share/doc/tobrel-raroz/changelog.gz"
provenance "$stage" usr/lib/tobrel-raroz/app/kelvra_provenance.json . deb linux-x86_64 "$build"
settle "$stage"

# Dependencies from the binaries: the libraries they link, except the two
# the package carries; then what SDL opens at run time (X11 and GL for the
# window, sound servers for the sound).
mkdir -p "$deb/debian"
printf 'Source: tobrel-raroz\n\nPackage: tobrel-raroz\nArchitecture: amd64\n' >"$deb/debian/control"
shlibs=$(cd "$deb" && dpkg-shlibdeps -O -xtobrel-raroz -l"$stage/usr/lib/tobrel-raroz/lib" \
    "${programs[@]/#/$stage/usr/lib/tobrel-raroz/}" "$stage"/usr/lib/tobrel-raroz/lib/*.so.0 2>"$work/shlibdeps.log" |
    sed -n 's/^shlibs:Depends=//p') || { cat "$work/shlibdeps.log" >&2; exit 1; }
[ -n "$shlibs" ] || { echo "package: dpkg-shlibdeps found no dependencies" >&2; cat "$work/shlibdeps.log" >&2; exit 1; }
depends="$shlibs, libx11-6, libxext6, libxcursor1, libxi6, libxrandr2, libxfixes3, libxss1, libgl1, libegl1"
mkdir -p "$stage/DEBIAN"
installed_size=$(du -sk --apparent-size "$stage/usr" | cut -f1)
cat >"$stage/DEBIAN/control" <<EOF
Package: tobrel-raroz
Version: $version
Architecture: amd64
Maintainer: ${KELVRA_MAINTAINER:-Tobrel Raroz developers <maintainers@tobrel-raroz.example>}
Installed-Size: $installed_size
Depends: $depends
Recommends: libpulse0 | libpipewire-0.3-0 | libasound2
Suggests: libwayland-client0, libwayland-egl1, libwayland-cursor0, libxkbcommon0, libdecor-0-0
Section: games
Priority: optional
Description: casual game: a tower of gerbils to look after
 Tobrel Raroz shows a cut-away tower of rooms where a small colony of
 gerbils lives. Each floor holds one toy: a wheel, a tunnel, a chew block,
 a hut, a ball, a sand bath, a seed dish or a seesaw. The gerbils get
 hungry, tired and bored, pick what to do, climb the tubes between floors
 and play. Tap the heart bubbles they let out and spend the hearts on new
 floors, toys and more gerbils.
 .
 The game carries the SDL3 and SDL3_image it was built with, and a
 provenance manifest (what it was built from, with the SHA-256 of every
 file) that it logs at start.
EOF
(cd "$stage" && find usr -type f | sort | xargs md5sum) >"$stage/DEBIAN/md5sums"
chmod 0644 "$stage/DEBIAN/control" "$stage/DEBIAN/md5sums"
chmod 0755 "$stage/DEBIAN"
touch -h -d "@$SOURCE_DATE_EPOCH" "$stage/DEBIAN" "$stage/DEBIAN/control" "$stage/DEBIAN/md5sums"
dpkg-deb --root-owner-group -Zxz --threads-max=1 --build "$stage" "$out/tobrel-raroz_${version}_amd64.deb" >/dev/null

# ---- the Windows zip ----------------------------------------------------------
zip_name=tobrel-raroz-$version-windows-x86_64
if [ -f "$windows_build/CMakeCache.txt" ]; then
    windows_build=$(cd "$windows_build" && pwd)
    wtop=$work/zip/$zip_name
    cmake --install "$windows_build" --prefix "$wtop" >/dev/null
    [ -d "$wtop/app" ] || { echo "package: the Windows install has no app folder" >&2; exit 1; }
    # What a player reads first, with Windows line ends: README.txt (the
    # keys from README.md's Controls table) and LICENSES.txt (the Windows
    # files' paragraphs with the licence texts shared with the Linux
    # packages' copyright file).
    python3 "$here/windows_readme.py" "$here/README-windows.txt" "$root/README.md" "$wtop/README.txt"
    python3 "$here/windows_licenses.py" "$here/copyright" "$here/copyright-windows" "$wtop/LICENSES.txt"
    # The Windows build names its own commit (the same one when both builds
    # are of this tree).
    windows_commit=$(sed -n 's/^#define KELVRA_BUILD_COMMIT "\(.*\)"$/\1/p' \
        "$windows_build/generated/build_commit.h" 2>/dev/null || true)
    commit=${windows_commit:-$commit} provenance "$wtop" app/kelvra_provenance.json . zip windows-x86_64 "$windows_build"
    settle "$wtop"
    rm -f "$out/$zip_name.zip"
    (cd "$work/zip" && find "$zip_name" -print | sort | zip -X -9 -q -@ "$out/$zip_name.zip")
    echo "package: $out/$zip_name.zip"
else
    echo "package: no Windows build in $windows_build: no zip"
fi
echo "package: $out/tobrel-raroz_${version}_amd64.deb"
echo "package: $out/$tar_name.tar.gz"
(cd "$out" && sha256sum "tobrel-raroz_${version}_amd64.deb" "$tar_name.tar.gz" \
    $( [ -f "$zip_name.zip" ] && [ -f "$windows_build/CMakeCache.txt" ] && echo "$zip_name.zip"))
