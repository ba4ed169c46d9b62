#!/usr/bin/env bash
# Idempotent setup for Tobrel Raroz on Debian 12 (bookworm):
#   1. system packages (toolchain, test libs, X11/GL dev libs, Xvfb, the
#      release packaging tools: lintian, desktop-file-utils, zip, patchelf), and
#      the aarch64 and i686 cross compilers with qemu-user and the two
#      targets' OpenSSL and cJSON (multiarch arm64 and i386), for the
#      cross-architecture determinism test
#   2. Debian 13 (trixie) apt sources, pinned low, reusing the configured mirror
#   3. nanosvg headers (libnanosvg-dev from trixie)
#   4. SDL3 + SDL3_image built from trixie's source packages into a cached prefix
#   5. UI fonts from the npm registry into assets/fonts/
#   6. the Windows cross build: mingw-w64 and wine64, and SDL3, SDL3_image,
#      cJSON and GoogleTest built for Windows into a cached prefix
#   7. .local/deps.cmake for the CMake build
# A second run only checks and takes seconds. Works from any cwd, with CI=true
# and no input. Environment:
#   KELVRA_DEPS_DIR  cache dir for the built deps, downloads and logs
#                    (default: $HOME/.cache/tobrel-raroz)
#   KELVRA_JOBS      parallel build jobs (default: 2)
set -euo pipefail

SCRIPT_DIR=$(cd -- "$(dirname -- "${BASH_SOURCE[0]}")" && pwd -P)
ROOT=$(cd -- "$SCRIPT_DIR/.." && pwd -P)
DEPS_DIR=${KELVRA_DEPS_DIR:-$HOME/.cache/tobrel-raroz}
JOBS=${KELVRA_JOBS:-2}
LOG="$DEPS_DIR/setup.log"
# Bump when the SDL build recipe below changes: it names the cached prefix, so
# a changed recipe builds into a new one.
SDL_RECIPE=2
# The same for the Windows prefix (SDL3, SDL3_image, cJSON, GoogleTest built
# with mingw-w64).
WINDOWS_RECIPE=1
TRIXIE_LIST=/etc/apt/sources.list.d/tobrel-raroz-trixie.sources
TRIXIE_PIN=/etc/apt/preferences.d/tobrel-raroz-trixie
START=$SECONDS

export DEBIAN_FRONTEND=noninteractive
export LC_ALL=C

mkdir -p "$DEPS_DIR"
DEPS_DIR=$(cd -- "$DEPS_DIR" && pwd -P)
LOG="$DEPS_DIR/setup.log"

# One setup at a time per deps dir.
exec 9>"$DEPS_DIR/.setup.lock"
flock 9
: >"$LOG"

say() { printf 'setup: %s\n' "$*"; }
die() { printf 'setup: ERROR: %s\n' "$*" >&2; exit 1; }

if [ "$(id -u)" -eq 0 ]; then
  SUDO=()
elif command -v sudo >/dev/null 2>&1; then
  SUDO=(sudo)
else
  die "must run as root (or with sudo available)"
fi
as_root() { "${SUDO[@]}" "$@"; }

# Run a command with its output going to the log; on failure show the tail.
quiet() {
  local desc=$1; shift
  printf '\n==== %s\n$ %s\n' "$desc" "$*" >>"$LOG"
  if ! "$@" >>"$LOG" 2>&1; then
    printf 'setup: FAILED: %s (log: %s)\n' "$desc" "$LOG" >&2
    tail -n 40 "$LOG" >&2
    exit 1
  fi
}

APT_GET=(apt-get -y -q -o Dpkg::Options::=--force-confdef -o Dpkg::Options::=--force-confold)

NATIVE_ARCH=$(dpkg --print-architecture)
# Whether a package is installed: "name:arch" for that architecture, a plain
# name for the native one (or "all"), since with foreign architectures added
# a plain name also matches their copies of a multiarch library.
is_installed() {
  case "$1" in
    *:*) [ "$(dpkg-query -W -f='${db:Status-Abbrev}' "$1" 2>/dev/null)" = "ii " ] ;;
    *) dpkg-query -W -f='${db:Status-Abbrev}${Architecture}\n' "$1" 2>/dev/null |
         grep -qxE "ii ($NATIVE_ARCH|all)" ;;
  esac
}

write_if_changed() { # write_if_changed FILE CONTENT [root] -> returns 0 if written
  local file=$1 content=$2
  if [ -f "$file" ] && [ "$(cat "$file")" = "$content" ]; then
    return 1
  fi
  if [ "${3:-}" = root ]; then
    printf '%s\n' "$content" | as_root tee "$file" >/dev/null
  else
    mkdir -p "$(dirname "$file")"
    printf '%s\n' "$content" >"$file"
  fi
  return 0
}

# shellcheck disable=SC1091
. /etc/os-release
CODENAME=${VERSION_CODENAME:-}
[ "${ID:-}" = debian ] || die "this script supports Debian only (found ${ID:-unknown})"

# ---------------------------------------------------------------------------
# 1. Debian packages
# ---------------------------------------------------------------------------
PACKAGES=(
  g++ clang cmake ninja-build make pkg-config git dpkg-dev python3
  libgtest-dev libgmock-dev libbenchmark-dev libstb-dev libcjson-dev libssl-dev
  xvfb xdotool xauth openbox x11-utils x11-apps libclang-rt-14-dev
  libx11-dev libxext-dev libxrandr-dev libxcursor-dev libxi-dev libxfixes-dev
  libxss-dev libxtst-dev libxkbcommon-dev
  libgl-dev libegl-dev libgles-dev libdrm-dev libgbm-dev
  libwayland-dev libdecor-0-dev weston
  libasound2-dev libpulse-dev libpipewire-0.3-dev sox
  lintian desktop-file-utils zip patchelf
)
OPTIONAL_PACKAGES=(lld)
command -v npm >/dev/null 2>&1 || PACKAGES+=(nodejs npm)
# The Windows build (cmake/toolchain-mingw64.cmake) and wine64 to run it.
PACKAGES+=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix wine64)

# Cross builds of the parts without SDL (cmake/toolchain-*.cmake) and
# qemu-user to run them; the targets' libraries come from Debian's multiarch
# packages, so the two foreign architectures are added to dpkg first.
CROSS_ARCHES=(arm64 i386)
PACKAGES+=(g++-aarch64-linux-gnu g++-i686-linux-gnu qemu-user
  libssl-dev:arm64 libcjson-dev:arm64 libssl-dev:i386 libcjson-dev:i386)
arch_added=0
for a in "${CROSS_ARCHES[@]}"; do
  if ! dpkg --print-foreign-architectures | grep -qx "$a"; then
    as_root dpkg --add-architecture "$a"
    arch_added=1
  fi
done

missing=()
for p in "${PACKAGES[@]}"; do is_installed "$p" || missing+=("$p"); done
missing_opt=()
for p in "${OPTIONAL_PACKAGES[@]}"; do is_installed "$p" || missing_opt+=("$p"); done

if [ ${#missing[@]} -gt 0 ] || [ ${#missing_opt[@]} -gt 0 ] || [ "$arch_added" = 1 ]; then
  say "installing packages: ${missing[*]} ${missing_opt[*]}"
  quiet "apt-get update" as_root apt-get -q update
  if [ ${#missing[@]} -gt 0 ]; then
    quiet "apt-get install" as_root "${APT_GET[@]}" install --no-install-recommends "${missing[@]}"
  fi
  for p in "${missing_opt[@]}"; do
    if ! as_root "${APT_GET[@]}" install --no-install-recommends "$p" >>"$LOG" 2>&1; then
      say "optional package $p not installed (continuing)"
    fi
  done
else
  say "packages: all ${#PACKAGES[@]} present"
fi

# ---------------------------------------------------------------------------
# 2. Debian 13 (trixie) sources, pinned low
# ---------------------------------------------------------------------------
# Print the first URI of a deb entry for suite $1 from the configured sources.
mirror_uri() {
  local want=$1 f uri
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    uri=$(awk -v want="$want" '
      $1 == "deb" {
        i = 2
        if ($2 ~ /^\[/) { while (i <= NF && $i !~ /\]$/) i++; i++ }
        if ($(i + 1) == want) { print $i; exit }
      }' "$f")
    if [ -n "$uri" ]; then printf '%s\n' "$uri"; return 0; fi
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    [ "$f" = "$TRIXIE_LIST" ] && continue
    uri=$(awk -v want="$want" '
      function flush() {
        if (!found && (" " types " ") ~ / deb / && (" " suites " ") ~ (" " want " ") \
            && enabled != "no" && uris != "") {
          split(uris, u, " "); print u[1]; found = 1
        }
        types = suites = uris = enabled = ""
      }
      /^[ \t]*#/ { next }
      /^[ \t]*$/ { flush(); next }
      /^[A-Za-z-]+:/ {
        key = tolower(substr($0, 1, index($0, ":") - 1))
        val = substr($0, index($0, ":") + 1); gsub(/^[ \t]+|[ \t]+$/, "", val)
        if (key == "types") types = val
        else if (key == "suites") suites = val
        else if (key == "uris") uris = val
        else if (key == "enabled") enabled = tolower(val)
      }
      END { flush() }' "$f")
    if [ -n "$uri" ]; then printf '%s\n' "$uri"; return 0; fi
  done
  return 1
}

eval "$(apt-config shell APT_LISTS Dir::State::lists/d)"
APT_LISTS=${APT_LISTS:-/var/lib/apt/lists/}
trixie_lists_present() {
  compgen -G "${APT_LISTS%/}/*_dists_trixie_InRelease" >/dev/null &&
    compgen -G "${APT_LISTS%/}/*_dists_trixie_main_source_Sources*" >/dev/null &&
    compgen -G "${APT_LISTS%/}/*_dists_trixie_main_binary-*_Packages*" >/dev/null
}

if [ "$CODENAME" = trixie ]; then
  say "trixie sources: host is trixie already"
  if ! compgen -G "${APT_LISTS%/}/*_dists_trixie_main_source_Sources*" >/dev/null; then
    die "no deb-src entry for trixie configured; add one to build SDL3"
  fi
else
  uri=$(mirror_uri "$CODENAME") || die "cannot find the Debian mirror for '$CODENAME' in the apt sources"
  keyring=/usr/share/keyrings/debian-archive-keyring.gpg
  entry="# Added by tobrel-raroz tools/setup.sh: trixie main, for SDL3 sources and nanosvg.
Types: deb deb-src
URIs: $uri
Suites: trixie
Components: main"
  [ -f "$keyring" ] && entry+=$'\n'"Signed-By: $keyring"
  pin="# Added by tobrel-raroz tools/setup.sh: never prefer trixie over $CODENAME.
Package: *
Pin: release n=trixie
Pin-Priority: 50"
  changed=0
  write_if_changed "$TRIXIE_PIN" "$pin" root && changed=1
  write_if_changed "$TRIXIE_LIST" "$entry" root && changed=1
  if [ "$changed" = 1 ] || ! trixie_lists_present; then
    say "trixie sources: updating package lists (mirror taken from the $CODENAME entry)"
    quiet "apt-get update (trixie)" as_root apt-get -q update
    trixie_lists_present || die "apt-get update did not fetch the trixie lists"
  else
    say "trixie sources: configured (pinned at 50)"
  fi
fi

# ---------------------------------------------------------------------------
# 3. nanosvg (header-only) from trixie
# ---------------------------------------------------------------------------
NANOSVG_H=""
nanosvg_from_dpkg() { dpkg -L libnanosvg-dev 2>/dev/null | grep -m1 '/nanosvg\.h$' || true; }
if is_installed libnanosvg-dev; then
  NANOSVG_H=$(nanosvg_from_dpkg)
else
  NANOSVG_H=$(find "$DEPS_DIR"/nanosvg-* -name nanosvg.h -print -quit 2>/dev/null || true)
fi
if [ -z "$NANOSVG_H" ]; then
  sim=$(apt-get -s -o Debug::NoLocking=1 install --no-install-recommends libnanosvg-dev/trixie 2>&1) ||
    { printf '%s\n' "$sim" >>"$LOG"; die "apt-get -s install libnanosvg-dev/trixie failed (see $LOG)"; }
  printf '\n==== nanosvg simulation\n%s\n' "$sim" >>"$LOG"
  others=$(printf '%s\n' "$sim" | awk '/^(Inst|Remv|Purg) / && $2 != "libnanosvg-dev" { print $2 }')
  if [ -z "$others" ]; then
    say "nanosvg: installing libnanosvg-dev from trixie (nothing else changes)"
    quiet "apt-get install libnanosvg-dev/trixie" \
      as_root "${APT_GET[@]}" install --no-install-recommends libnanosvg-dev/trixie
    NANOSVG_H=$(nanosvg_from_dpkg)
  else
    say "nanosvg: apt would also change: $(echo "$others" | tr '\n' ' ')- extracting the .deb instead"
    dl=$(mktemp -d "$DEPS_DIR/nanosvg-dl.XXXXXX")
    (cd "$dl" && chmod 755 . && quiet "apt-get download libnanosvg-dev" apt-get -q download libnanosvg-dev/trixie)
    deb=$(find "$dl" -name 'libnanosvg-dev_*.deb' -print -quit)
    [ -n "$deb" ] || die "apt-get download produced no libnanosvg-dev .deb"
    ver=$(dpkg-deb -f "$deb" Version)
    dest="$DEPS_DIR/nanosvg-${ver#*:}"
    rm -rf "$dest"
    dpkg -x "$deb" "$dest"
    rm -rf "$dl"
    NANOSVG_H=$(find "$dest" -name nanosvg.h -print -quit)
  fi
fi
if [ -z "$NANOSVG_H" ] || [ ! -f "$NANOSVG_H" ]; then die "nanosvg.h not found after install"; fi
NANOSVG_DIR=$(dirname "$NANOSVG_H")
[ -f "$NANOSVG_DIR/nanosvgrast.h" ] || die "nanosvgrast.h missing next to $NANOSVG_H"
say "nanosvg: $NANOSVG_DIR"

# ---------------------------------------------------------------------------
# 4. SDL3 + SDL3_image from trixie's source packages
# ---------------------------------------------------------------------------
# Newest version of source package $1 known to apt.
src_version() {
  local best="" v
  for v in $(apt-cache showsrc --only-source "$1" 2>/dev/null |
             awk -v p="$1" '/^Package: /{pkg=$2} /^Version: /{if (pkg == p) print $2}'); do
    if [ -z "$best" ] || dpkg --compare-versions "$v" gt "$best"; then best=$v; fi
  done
  [ -n "$best" ] && printf '%s\n' "$best"
}
upstream_of() { # 1:3.2.20+ds-1 -> 3.2.20
  local v=${1#*:}
  v=${v%-*}
  printf '%s\n' "$v" | sed -E 's/[+~](ds|dfsg|repack).*$//'
}

# Building a cached prefix of dependencies: begun with a log of its own, a
# fresh prefix and a work folder; each source package fetched into the work
# folder; each CMake project configured, built and installed; ended with the
# stamp that marks the prefix complete.
prefix_cached() { # STAMP CONTENT: whether the prefix was built by this recipe
  [ -f "$1" ] && [ "$(cat "$1")" = "$2" ]
}
prefix_build_begin() { # PREFIX LOGFILE
  MAIN_LOG=$LOG
  LOG=$2
  : >"$LOG"
  rm -rf "$1"
  WORK=$(mktemp -d "$DEPS_DIR/build.XXXXXX")
  chmod 755 "$WORK"
}
fetch_source() { # PACKAGE VERSION -> prints the unpacked source folder
  mkdir -p "$WORK/$1"
  chmod 755 "$WORK/$1"
  # Inside $(...) a failure does not end the script by itself: exit with it.
  (cd "$WORK/$1" && quiet "apt-get source $1" apt-get -q source --only-source "$1=$2") || exit 1
  local src
  src=$(find "$WORK/$1" -mindepth 1 -maxdepth 1 -type d -print -quit)
  [ -f "$src/CMakeLists.txt" ] || die "unpacked $1 source not found in $WORK/$1"
  printf '%s\n' "$src"
}
cmake_install_project() { # DESC SOURCE BUILD_DIR CMAKE_ARGS...
  local desc=$1 src=$2 build=$3
  shift 3
  quiet "cmake configure $desc" cmake -S "$src" -B "$build" "$@"
  quiet "build $desc" cmake --build "$build" --parallel "$JOBS"
  quiet "install $desc" cmake --install "$build"
}
prefix_build_end() { # STAMP CONTENT
  printf '%s\n' "$2" >"$1"
  rm -rf "$WORK"
  LOG=$MAIN_LOG
}

SDL_SRC_VER=$(src_version libsdl3) || die "source package libsdl3 not found (trixie deb-src missing?)"
IMG_SRC_VER=$(src_version libsdl3-image) || die "source package libsdl3-image not found"
SDL_VER=$(upstream_of "$SDL_SRC_VER")
IMG_VER=$(upstream_of "$IMG_SRC_VER")
PREFIX="$DEPS_DIR/sdl3-${SDL_VER}_image-${IMG_VER}-r${SDL_RECIPE}"
STAMP="$PREFIX/.complete"
STAMP_CONTENT="libsdl3=$SDL_SRC_VER libsdl3-image=$IMG_SRC_VER recipe=$SDL_RECIPE"

if prefix_cached "$STAMP" "$STAMP_CONTENT"; then
  say "SDL3 $SDL_VER + SDL3_image $IMG_VER: cached in $PREFIX"
else
  say "SDL3 $SDL_VER + SDL3_image $IMG_VER: building into $PREFIX (log: $DEPS_DIR/build-sdl3-${SDL_VER}_image-${IMG_VER}-r${SDL_RECIPE}.log)"
  prefix_build_begin "$PREFIX" "$DEPS_DIR/build-sdl3-${SDL_VER}_image-${IMG_VER}-r${SDL_RECIPE}.log"  # log kept after the build
  say "  fetching sources (apt-get source)"
  SDL_SRC=$(fetch_source libsdl3 "$SDL_SRC_VER")
  IMG_SRC=$(fetch_source libsdl3-image "$IMG_SRC_VER")

  COMMON=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIX"
          -DCMAKE_INSTALL_LIBDIR=lib -DCMAKE_PREFIX_PATH="$PREFIX")

  say "  building SDL3 (-j$JOBS)"
  cmake_install_project SDL3 "$SDL_SRC" "$WORK/sdl-build" "${COMMON[@]}" \
    -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TEST_LIBRARY=ON \
    -DSDL_TESTS=OFF -DSDL_INSTALL_TESTS=OFF -DSDL_EXAMPLES=OFF \
    -DSDL_VIDEO=ON -DSDL_X11=ON -DSDL_OFFSCREEN=ON -DSDL_DUMMYVIDEO=ON \
    -DSDL_WAYLAND=ON -DSDL_WAYLAND_SHARED=ON \
    -DSDL_WAYLAND_LIBDECOR=ON -DSDL_WAYLAND_LIBDECOR_SHARED=ON \
    -DSDL_VULKAN=OFF -DSDL_RENDER_VULKAN=OFF \
    -DSDL_OPENGL=ON -DSDL_OPENGLES=ON -DSDL_RENDER=ON \
    -DSDL_AUDIO=ON -DSDL_PIPEWIRE=ON -DSDL_PIPEWIRE_SHARED=ON \
    -DSDL_PULSEAUDIO=ON -DSDL_PULSEAUDIO_SHARED=ON -DSDL_ALSA=ON -DSDL_ALSA_SHARED=ON \
    -DSDL_JACK=OFF -DSDL_SNDIO=OFF -DSDL_OSS=OFF -DSDL_DISKAUDIO=ON -DSDL_DUMMYAUDIO=ON

  say "  building SDL3_image (-j$JOBS)"
  cmake_install_project SDL3_image "$IMG_SRC" "$WORK/image-build" "${COMMON[@]}" \
    -DSDL3_DIR="$PREFIX/lib/cmake/SDL3" -DBUILD_SHARED_LIBS=ON \
    -DSDLIMAGE_VENDORED=OFF -DSDLIMAGE_BACKEND_STB=ON -DSDLIMAGE_DEPS_SHARED=OFF \
    -DSDLIMAGE_SAMPLES=OFF -DSDLIMAGE_TESTS=OFF \
    -DSDLIMAGE_PNG=ON -DSDLIMAGE_JPG=ON \
    -DSDLIMAGE_AVIF=OFF -DSDLIMAGE_JXL=OFF -DSDLIMAGE_TIF=OFF -DSDLIMAGE_WEBP=OFF

  [ -f "$PREFIX/lib/cmake/SDL3/SDL3Config.cmake" ] || die "SDL3 CMake config missing after install"
  [ -f "$PREFIX/lib/cmake/SDL3_image/SDL3_imageConfig.cmake" ] || die "SDL3_image CMake config missing after install"
  prefix_build_end "$STAMP" "$STAMP_CONTENT"
  say "  SDL3 + SDL3_image installed"
fi

# ---------------------------------------------------------------------------
# 4b. The Windows prefix: SDL3 and SDL3_image from the same trixie sources,
#     cJSON from its trixie source package and GoogleTest from the sources
#     Debian's libgtest-dev ships, all cross-built with mingw-w64
# ---------------------------------------------------------------------------
CJSON_SRC_VER=$(src_version cjson) || die "source package cjson not found (trixie deb-src missing?)"
GTEST_SRC=/usr/src/googletest
GTEST_VER=$(dpkg-query -W -f='${Version}' libgtest-dev)
[ -f "$GTEST_SRC/CMakeLists.txt" ] || die "GoogleTest sources missing in $GTEST_SRC (libgtest-dev)"
WIN_PREFIX="$DEPS_DIR/mingw64-sdl3-${SDL_VER}_image-${IMG_VER}-r${WINDOWS_RECIPE}"
WIN_STAMP="$WIN_PREFIX/.complete"
WIN_STAMP_CONTENT="libsdl3=$SDL_SRC_VER libsdl3-image=$IMG_SRC_VER cjson=$CJSON_SRC_VER googletest=$GTEST_VER recipe=$WINDOWS_RECIPE"

if prefix_cached "$WIN_STAMP" "$WIN_STAMP_CONTENT"; then
  say "Windows: SDL3 $SDL_VER, SDL3_image $IMG_VER, cJSON, GoogleTest cached in $WIN_PREFIX"
else
  say "Windows: building SDL3 $SDL_VER, SDL3_image $IMG_VER, cJSON, GoogleTest into $WIN_PREFIX (log: $DEPS_DIR/build-mingw64-r${WINDOWS_RECIPE}.log)"
  prefix_build_begin "$WIN_PREFIX" "$DEPS_DIR/build-mingw64-r${WINDOWS_RECIPE}.log"
  say "  fetching sources (apt-get source)"
  SDL_SRC=$(fetch_source libsdl3 "$SDL_SRC_VER")
  IMG_SRC=$(fetch_source libsdl3-image "$IMG_SRC_VER")
  CJSON_SRC=$(fetch_source cjson "$CJSON_SRC_VER")

  WIN=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$WIN_PREFIX"
       -DCMAKE_INSTALL_LIBDIR=lib -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchain-mingw64.cmake"
       -DKELVRA_WINDOWS_DEPS_PREFIX="$WIN_PREFIX")
  # Debian's SDL source has no precompiled Direct3D shaders: the Direct3D,
  # Vulkan and GPU renderers are left out; the game draws with OpenGL or
  # the software renderer.
  say "  SDL3 for Windows (-j$JOBS)"
  cmake_install_project "SDL3 (mingw)" "$SDL_SRC" "$WORK/sdl-build" "${WIN[@]}" \
    -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TEST_LIBRARY=OFF \
    -DSDL_TESTS=OFF -DSDL_INSTALL_TESTS=OFF -DSDL_EXAMPLES=OFF \
    -DSDL_RENDER_D3D=OFF -DSDL_RENDER_D3D11=OFF -DSDL_RENDER_D3D12=OFF -DSDL_GPU=OFF \
    -DSDL_VULKAN=OFF -DSDL_RENDER_VULKAN=OFF -DSDL_OPENGL=ON -DSDL_OPENGLES=ON -DSDL_RENDER=ON

  say "  SDL3_image for Windows"
  cmake_install_project "SDL3_image (mingw)" "$IMG_SRC" "$WORK/image-build" "${WIN[@]}" \
    -DSDL3_DIR="$WIN_PREFIX/lib/cmake/SDL3" -DBUILD_SHARED_LIBS=ON \
    -DSDLIMAGE_VENDORED=OFF -DSDLIMAGE_BACKEND_STB=ON -DSDLIMAGE_BACKEND_WIC=OFF -DSDLIMAGE_DEPS_SHARED=OFF \
    -DSDLIMAGE_SAMPLES=OFF -DSDLIMAGE_TESTS=OFF \
    -DSDLIMAGE_PNG=ON -DSDLIMAGE_JPG=ON \
    -DSDLIMAGE_AVIF=OFF -DSDLIMAGE_JXL=OFF -DSDLIMAGE_TIF=OFF -DSDLIMAGE_WEBP=OFF

  # cJSON and GoogleTest as static libraries: linked into the programs.
  say "  cJSON and GoogleTest for Windows"
  cmake_install_project "cJSON (mingw)" "$CJSON_SRC" "$WORK/cjson-build" "${WIN[@]}" \
    -DBUILD_SHARED_LIBS=OFF -DENABLE_CJSON_TEST=OFF -DENABLE_CJSON_UTILS=OFF -DENABLE_TARGET_EXPORT=ON
  cmake_install_project "GoogleTest (mingw)" "$GTEST_SRC" "$WORK/gtest-build" "${WIN[@]}" \
    -DBUILD_SHARED_LIBS=OFF -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON

  [ -f "$WIN_PREFIX/bin/SDL3.dll" ] || die "SDL3.dll missing after the Windows build"
  [ -f "$WIN_PREFIX/bin/SDL3_image.dll" ] || die "SDL3_image.dll missing after the Windows build"
  prefix_build_end "$WIN_STAMP" "$WIN_STAMP_CONTENT"
  say "  Windows prefix installed"
fi

# stb is header-only (Debian's libstb-dev): the Windows build sees it
# through the prefix, not through the Linux system headers.
[ -d /usr/include/stb ] || die "stb headers missing in /usr/include/stb (libstb-dev)"
[ -e "$WIN_PREFIX/include/stb" ] || ln -s /usr/include/stb "$WIN_PREFIX/include/stb"

# ---------------------------------------------------------------------------
# 5. Fonts from the npm registry
# ---------------------------------------------------------------------------
FONT_CACHE="$DEPS_DIR/fonts"
FONT_DIR="$ROOT/assets/fonts"
mkdir -p "$FONT_CACHE" "$FONT_DIR"

is_font() { # TrueType/OpenType magic
  local magic
  magic=$(head -c4 "$1" 2>/dev/null | od -An -tx1 | tr -d ' \n')
  case "$magic" in 00010000|74727565|4f54544f) return 0 ;; *) return 1 ;; esac
}

fetch_font() { # fetch_font NPM_PACKAGE NAME_REGEX TARGET_NAME
  local pkg=$1 re=$2 name=$3 cached="$FONT_CACHE/$3"
  if ! is_font "$cached"; then
    say "fonts: fetching $pkg (npm pack)"
    local tmp tgz member
    tmp=$(mktemp -d "$FONT_CACHE/pack.XXXXXX")
    (cd "$tmp" && quiet "npm pack $pkg" npm pack --silent --pack-destination "$tmp" "$pkg")
    tgz=$(find "$tmp" -maxdepth 1 -name '*.tgz' -print -quit)
    [ -n "$tgz" ] || die "npm pack $pkg produced no tarball"
    member=$(tar -tzf "$tgz" | grep -iE "$re" | grep -i 'regular' | grep -iE '\.ttf$' | head -n1 || true)
    [ -n "$member" ] || member=$(tar -tzf "$tgz" | grep -iE "$re" | grep -iE '\.ttf$' | head -n1 || true)
    [ -n "$member" ] || die "no .ttf matching '$re' in $pkg"
    tar -xzf "$tgz" -C "$tmp" "$member"
    is_font "$tmp/$member" || die "$member from $pkg is not a TrueType font"
    cp -f "$tmp/$member" "$cached.tmp" && mv -f "$cached.tmp" "$cached"
    rm -rf "$tmp"
  fi
  if ! cmp -s "$cached" "$FONT_DIR/$name"; then
    cp -f "$cached" "$FONT_DIR/$name"
  fi
}
fetch_font @expo-google-fonts/lilita-one 'lilita.?one' LilitaOne-Regular.ttf
fetch_font @expo-google-fonts/varela-round 'varela.?round' VarelaRound-Regular.ttf
say "fonts: assets/fonts/LilitaOne-Regular.ttf, assets/fonts/VarelaRound-Regular.ttf"

# ---------------------------------------------------------------------------
# 7. .gitignore and .local/deps.cmake
# ---------------------------------------------------------------------------
GITIGNORE="$ROOT/.gitignore"
ensure_ignored() {
  [ -f "$GITIGNORE" ] || : >"$GITIGNORE"
  grep -qxF -- "$1" "$GITIGNORE" && return 0
  if [ -s "$GITIGNORE" ] && [ -n "$(tail -c1 "$GITIGNORE")" ]; then echo >>"$GITIGNORE"; fi
  printf '%s\n' "$1" >>"$GITIGNORE"
}
ensure_ignored 'assets/fonts/*.ttf'
ensure_ignored '.local/'

DEPS_CMAKE="$ROOT/.local/deps.cmake"
deps_cmake="# Generated by tools/setup.sh; do not edit (rerun the script instead).
set(KELVRA_DEPS_PREFIX \"$PREFIX\")
list(PREPEND CMAKE_PREFIX_PATH \"$PREFIX\")
set(KELVRA_NANOSVG_INCLUDE_DIR \"$NANOSVG_DIR\")
set(KELVRA_WINDOWS_DEPS_PREFIX \"$WIN_PREFIX\")"
write_if_changed "$DEPS_CMAKE" "$deps_cmake" || true

say "done in $((SECONDS - START))s: SDL3 $SDL_VER, SDL3_image $IMG_VER in $PREFIX; Windows deps in $WIN_PREFIX; nanosvg in $NANOSVG_DIR; fonts in assets/fonts; .local/deps.cmake written"
