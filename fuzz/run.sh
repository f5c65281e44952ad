#!/usr/bin/env bash
# Builds the record codec's libFuzzer target with clang (ASan + UBSan) and runs it.
#   fuzz/run.sh [SECONDS]   (default 60; the corpus is kept in build/fuzz/corpus)
# Prints libFuzzer's own summary, whose last "#N" line is the number of inputs run.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
CXX=${CXX_FUZZ:-$(command -v clang++ || true)}
if [ -z "$CXX" ]; then
  echo "fuzz: clang++ not found (install clang); the randomized codec test in tests/platform/serial still runs" >&2
  exit 1
fi
out=build/fuzz
mkdir -p "$out/corpus" "$out/seeds"
srcs=(src/platform/serial/*.cpp src/platform/core/log.cpp src/platform/core/files.cpp src/platform/core/object.cpp
      src/profile/records.cpp src/profile/digests.cpp src/profile/profile_settings.cpp)
flags=(-std=c++20 -O1 -g -Isrc -DROVANTA_SOURCE_DIR="\"$PWD\"" -DROVANTA_VERSION="\"fuzz\""
       -Wall -Wextra -Werror -Wno-missing-field-initializers)
"$CXX" "${flags[@]}" -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  fuzz/record_fuzz.cpp "${srcs[@]}" -lcrypto -lfmt -o "$out/record_fuzz"
"$CXX" "${flags[@]}" fuzz/make_seeds.cpp "${srcs[@]}" -lcrypto -lfmt -o "$out/make_seeds"
"$out/make_seeds" "$out/seeds"
ASAN_OPTIONS=detect_leaks=1 "$out/record_fuzz" -max_total_time="$seconds" -max_len=70000 \
  -print_final_stats=1 "$out/corpus" "$out/seeds"
