#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test suite. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
scripts/build.sh
# The Release (-O3) game must compile too: its optimiser warns where RelWithDebInfo does not, and
# warnings are errors. Only the game, in a build folder of its own (ccache makes repeats cheap).
if [ ! -f build-release/CMakeCache.txt ]; then
  cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DROVANTA_TESTS=OFF -DROVANTA_BENCH=OFF
fi
cmake --build build-release -j "$(nproc 2>/dev/null || echo 2)" --target rovanta
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
jobs=$(nproc 2>/dev/null || echo 2)
cd build
ctest --output-on-failure -j "$jobs" --timeout 600
