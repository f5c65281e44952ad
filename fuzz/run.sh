#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan + UBSan) and runs each for a while.
#   fuzz/run.sh [SECONDS] [TARGET...]   (default 60 s each; targets: record level server)
#   record  the save-record codec (every byte stream decoded as each save record)
#   level   the level and data-file loaders (whole level file, terrain rules, placement, ground, random tables,
#           profile settings)
#   server  the backend's request handling: head checks, routes and access rules, in-process on SQLite
# Objects and corpora are kept in build/fuzz; ccache is used when installed. Prints libFuzzer's own
# summary per target, whose last "#N" line is the number of inputs run. Exits non-zero when a
# target does not build or finds a fault.
set -euo pipefail
trap 'echo "fuzz: failed (line $LINENO)" >&2' ERR
cd "$(dirname "$0")/.."
# --available: exit 0 when clang and its fuzzer runtime can build a fuzzer here, 1 otherwise.
if [ "${1:-}" = --available ]; then
  command -v "${CXX_FUZZ:-clang++}" >/dev/null 2>&1 || exit 1
  probe=$(mktemp -d)
  echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' >"$probe/p.cpp"
  "${CXX_FUZZ:-clang++}" -fsanitize=fuzzer "$probe/p.cpp" -o "$probe/p" >/dev/null 2>&1 && ok=0 || ok=1
  rm -rf "$probe"
  exit $ok
fi
seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(record level server)
CXX=${CXX_FUZZ:-$(command -v clang++ || true)}
if [ -z "$CXX" ]; then
  echo "fuzz: clang++ not found (install clang); the randomized codec test in tests/platform/serial still runs" >&2
  exit 1
fi
launcher=()
command -v ccache >/dev/null && launcher=(ccache)
jobs=${FUZZ_JOBS:-$(nproc 2>/dev/null || echo 2)}
out=build/fuzz
mkdir -p "$out/obj"
common=(-std=c++20 -O1 -g -Isrc -I. -DROVANTA_SOURCE_DIR="\"$PWD\"" -DROVANTA_VERSION="\"fuzz\""
        -Wall -Wextra -Werror -Wno-missing-field-initializers -fsanitize=address,undefined
        -fno-sanitize-recover=undefined)
# The HTTP library's build options change its class layout: take them from its pkg-config file.
read -r -a httplib_flags <<<"$(pkg-config --cflags cpp-httplib 2>/dev/null || true)"
read -r -a sdl_flags <<<"$(pkg-config --cflags sdl2 2>/dev/null || true)"

# compile SOURCE...: one object per source (in parallel), instrumented for coverage.
compile() {
  printf '%s\n' "$@" | xargs -P "$jobs" -I{} sh -c '
    src=$1; shift
    obj="'"$out"'/obj/$(echo "$src" | tr / _).o"
    if [ ! -f "$obj" ] || [ "$src" -nt "$obj" ] || [ -n "$(find src server -name "*.h" -newer "$obj" -print -quit)" ]; then
      "$@" -c "$src" -o "$obj"
    fi' _ {} "${launcher[@]}" "$CXX" "${common[@]}" "${httplib_flags[@]}" "${sdl_flags[@]}" \
      -I/usr/include/postgresql -fsanitize=fuzzer-no-link
}
objs() { for s in "$@"; do echo "$out/obj/$(echo "$s" | tr / _).o"; done; }

# build NAME MAIN_SOURCE LIBS -- SOURCE...  (a fuzzer; FUZZ_MAIN=0 for a plain program)
build() {
  local name=$1 main=$2 libs=$3 driver=-fsanitize=fuzzer
  shift 4
  [ "${FUZZ_MAIN:-1}" = 1 ] || driver=
  compile "$main" "$@"
  # shellcheck disable=SC2046,SC2086
  "$CXX" "${common[@]}" $driver $(objs "$main" "$@") $libs -o "$out/$name"
}

# What the record and level targets share: the engine core, the digest and the profile settings.
shared_srcs=(src/platform/core/*.cpp src/platform/serial/digest.cpp src/profile/profile_settings.cpp)
game_libs="-lcrypto -lfmt -lSDL2"
record_srcs=(src/platform/serial/record_codec.cpp src/profile/records.cpp src/profile/digests.cpp "${shared_srcs[@]}")
level_srcs=(src/terrain/level_terrain.cpp src/terrain/random_counter.cpp src/terrain/prefab_rule.cpp
            src/terrain/prefab_pool.cpp src/track/placement_data.cpp src/track/level_definition.cpp
            "${shared_srcs[@]}")
mapfile -t server_srcs < <(ls server/*.cpp | grep -v '^server/main.cpp$')

# fuzz NAME MAX_LEN LIBS -- SOURCE...: builds the target fuzz/NAME.cpp and runs it on its corpus
# and the seeds already copied to $out/seeds-NAME.
fuzz() {
  local name=$1 max=$2 libs=$3
  shift 3
  build "$name" "fuzz/$name.cpp" "$libs" "$@"
  run "$name" "$max"
}

run() {
  local name=$1
  mkdir -p "$out/corpus-$name" "$out/seeds-$name"
  echo "== fuzz $name: ${seconds}s"
  ASAN_OPTIONS=detect_leaks=1 "$out/$name" -max_total_time="$seconds" -max_len="$2" -print_final_stats=1 \
    -timeout=10 -artifact_prefix="$out/" "$out/corpus-$name" "$out/seeds-$name" 2>&1 | grep -v -e '^#[0-9].*\(NEW\|REDUCE\|pulse\)' -e 'NEW_FUNC' || return 1
}

for t in "${targets[@]}"; do
  case $t in
    record)
      FUZZ_MAIN=0 build make_seeds fuzz/make_seeds.cpp "$game_libs" -- "${record_srcs[@]}"
      mkdir -p "$out/seeds-record_fuzz"
      "$out/make_seeds" "$out/seeds-record_fuzz"
      fuzz record_fuzz 70000 "$game_libs" -- "${record_srcs[@]}" ;;
    level)
      mkdir -p "$out/seeds-level_fuzz"
      cp assets/levels/*.json assets/terrain/*.json assets/profile.json "$out/seeds-level_fuzz/"
      fuzz level_fuzz 200000 "$game_libs" -- "${level_srcs[@]}" ;;
    server)
      mkdir -p "$out/seeds-server_fuzz"
      cp fuzz/server_seeds/* "$out/seeds-server_fuzz/"
      fuzz server_fuzz 20000 "-lcpp-httplib -lsqlite3 -lpq -lcrypto -lfmt -lpthread" -- "${server_srcs[@]}" ;;
    *) echo "fuzz: unknown target $t (record, level, server)" >&2; exit 2 ;;
  esac
done
