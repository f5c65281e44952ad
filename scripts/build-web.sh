#!/usr/bin/env bash
# Builds the browser edition into build-web/: rovanta.html, .js, .wasm and the packed assets (.data).
#
# The C libraries the game links come from Debian's own source packages, built once with Debian's
# emscripten into build-web/deps (the toolchain's cache is frozen, so its ports cannot be used).
# A later run finds build-web/deps/.stamp-<name> and skips that library. Header-only libraries
# (nlohmann/json, {fmt}, date) are copied from the installed -dev packages.
#
#   scripts/build-web.sh            deps (once) and the game
#   scripts/build-web.sh --deps     only the deps
#   scripts/build-web.sh --check    exit 0 when the toolchain is installed and the deps are built
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
out=${ROVANTA_WEB_OUT:-$root/build-web}
deps="$out/deps"
src="$deps/src"
jobs=${ROVANTA_WEB_JOBS:-$(nproc 2>/dev/null || echo 2)}
mode=${1:-all}

LIBS=(sdl2 freetype sdl2ttf sdl2image box2d crypto headers)
if [ "$mode" = "--check" ]; then
  command -v em++ >/dev/null || exit 1
  for l in "${LIBS[@]}"; do [ -f "$deps/.stamp-$l" ] || exit 1; done
  exit 0
fi

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
# The toolchain, the source-package tools and the headers we copy. Idempotent.
need=()
for p in emscripten dpkg-dev nlohmann-json3-dev libfmt-dev libhowardhinnant-date-dev fonts-dejavu-core \
         python3 gzip; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
  echo "build-web: installing ${need[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${need[@]}"
fi
# emcc's optimiser runs on node and needs Debian's acorn module.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

# A private apt state with a deb-src entry for the machine's own suites, so fetching sources does
# not touch the system's apt lists (and never waits on another apt run's lock).
apt_src() {
  local adir="$deps/apt"
  mkdir -p "$adir/lists/partial" "$adir/cache/archives/partial" "$adir/sources.list.d"
  if [ ! -f "$adir/sources.list.d/debian-src.sources" ]; then
    local srcfile=/etc/apt/sources.list.d/debian.sources
    if [ -f "$srcfile" ]; then
      sed -e 's/^Types:.*/Types: deb-src/' "$srcfile" >"$adir/sources.list.d/debian-src.sources"
    else
      # one-line format: turn each "deb" line into "deb-src"
      grep -E '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' >"$adir/sources.list.d/debian-src.list"
    fi
  fi
  APT_OPTS=(-o "Dir::Etc::sourcelist=/dev/null" -o "Dir::Etc::sourceparts=$adir/sources.list.d"
            -o "Dir::State::Lists=$adir/lists" -o "Dir::Cache=$adir/cache" -o "Debug::NoLocking=1"
            -o "APT::Sandbox::User=root")
  if [ ! -f "$adir/.updated" ]; then
    apt-get "${APT_OPTS[@]}" update -qq
    touch "$adir/.updated"
  fi
}

# fetch PACKAGE -> prints the unpacked source directory
fetch() {
  local pkg=$1
  mkdir -p "$src"
  local dir
  dir=$(find "$src" -maxdepth 1 -mindepth 1 -type d -name "$2*" | head -n1)
  if [ -z "$dir" ]; then
    apt_src
    # The newest version first; a security update whose source the mirror lacks falls back to
    # the release's own version.
    local codename
    codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
    (cd "$src" && { apt-get "${APT_OPTS[@]}" source -qq --only-source "$pkg" >&2 ||
                    { [ -n "$codename" ] && apt-get "${APT_OPTS[@]}" source -qq --only-source "$pkg/$codename" >&2; }; })
    dir=$(find "$src" -maxdepth 1 -mindepth 1 -type d -name "$2*" | head -n1)
  fi
  [ -n "$dir" ] || { echo "build-web: source of $pkg not found" >&2; exit 1; }
  echo "$dir"
}

prefix="$deps/prefix"
mkdir -p "$prefix"
CMAKE_COMMON=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix"
              -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF)

build_cmake() {  # name srcdir args...
  local name=$1 dir=$2
  shift 2
  rm -rf "$deps/build-$name"
  emcmake cmake -S "$dir" -B "$deps/build-$name" "${CMAKE_COMMON[@]}" "$@" >"$deps/build-$name.log" 2>&1 ||
    { tail -n 30 "$deps/build-$name.log"; exit 1; }
  cmake --build "$deps/build-$name" -j "$jobs" >>"$deps/build-$name.log" 2>&1 &&
    cmake --install "$deps/build-$name" >>"$deps/build-$name.log" 2>&1 ||
    { tail -n 30 "$deps/build-$name.log"; exit 1; }
}

stamp() { touch "$deps/.stamp-$1"; echo "build-web: $1 built"; }
t0=$(date +%s)

if [ ! -f "$deps/.stamp-sdl2" ]; then
  d=$(fetch libsdl2 libsdl2-)
  build_cmake sdl2 "$d" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
  stamp sdl2
fi
if [ ! -f "$deps/.stamp-freetype" ]; then
  d=$(fetch freetype freetype-)
  build_cmake freetype "$d" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
  stamp freetype
fi
if [ ! -f "$deps/.stamp-sdl2ttf" ]; then
  d=$(fetch libsdl2-ttf libsdl2-ttf-)
  build_cmake sdl2ttf "$d" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF \
    -DSDL2_DIR="$prefix/lib/cmake/SDL2" -Dfreetype_DIR="$prefix/lib/cmake/freetype"
  stamp sdl2ttf
fi
if [ ! -f "$deps/.stamp-sdl2image" ]; then
  # PNG out (screenshots) through its bundled miniz, PNG and JPEG in through stb: no further libraries.
  d=$(fetch libsdl2-image libsdl2-image-)
  build_cmake sdl2image "$d" -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_TESTS=OFF \
    -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF \
    -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2_DIR="$prefix/lib/cmake/SDL2"
  stamp sdl2image
fi
if [ ! -f "$deps/.stamp-box2d" ]; then
  d=$(fetch box2d box2d-)
  build_cmake box2d "$d" -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF
  stamp box2d
fi
if [ ! -f "$deps/.stamp-crypto" ]; then
  # Only libcrypto, for the record digests' SHA-256: no assembler, no threads, no sockets.
  d=$(fetch openssl openssl-)
  rm -rf "$deps/build-crypto"
  cp -a "$d" "$deps/build-crypto"
  (
    set -e
    cd "$deps/build-crypto"
    emconfigure ./Configure linux-generic32 no-asm no-threads no-shared no-dso no-sock no-engine \
      no-tests no-module no-afalgeng no-ui-console --prefix="$prefix" --libdir=lib \
      >"$deps/build-crypto.log" 2>&1
    # Configure picks up a cross prefix from emconfigure's environment; the emcc names are complete.
    sed -i 's/^CROSS_COMPILE=.*/CROSS_COMPILE=/' Makefile
    emmake make -j "$jobs" build_generated libcrypto.a >>"$deps/build-crypto.log" 2>&1
    mkdir -p "$prefix/lib" "$prefix/include"
    cp libcrypto.a "$prefix/lib/"
    cp -r include/openssl "$prefix/include/"
  ) || { tail -n 30 "$deps/build-crypto.log"; exit 1; }
  stamp crypto
fi
# Header-only pieces, as installed by their Debian -dev packages.
if [ ! -f "$deps/.stamp-headers" ]; then
  mkdir -p "$prefix/include"
  cp -r /usr/include/nlohmann /usr/include/fmt /usr/include/date "$prefix/include/"
  stamp headers
fi
echo "build-web: deps ready in $(( $(date +%s) - t0 )) s"
[ "$mode" = "--deps" ] && exit 0

# The game: a web-only CMake project over the same sources.
if [ ! -f "$out/game/build.ninja" ]; then
  emcmake cmake -S "$root/cmake/web" -B "$out/game" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DROVANTA_WEB_DEPS="$prefix" -DROVANTA_WEB_OUT="$out"
fi
cmake --build "$out/game" -j "$jobs"
# Compressed copies beside the files: rovanta-cloud sends them to browsers that accept gzip.
for f in rovanta.wasm rovanta.data rovanta.js; do
  if [ ! -f "$out/$f.gz" ] || [ "$out/$f" -nt "$out/$f.gz" ]; then
    gzip -9 -n -c "$out/$f" >"$out/$f.gz.tmp" && mv "$out/$f.gz.tmp" "$out/$f.gz"
  fi
done
echo "build-web: $out/rovanta.html (wasm $(stat -c %s "$out/rovanta.wasm") B, gzip $(stat -c %s "$out/rovanta.wasm.gz") B;" \
  "data $(stat -c %s "$out/rovanta.data") B, gzip $(stat -c %s "$out/rovanta.data.gz") B)"
