#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test suite. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
# Checks of the tree itself, a second each: the lines changed since the merge base are laid out as
# .clang-format says (scripts/format-check.sh --fix mends them), and no folder includes a higher
# layer beyond the known list.
scripts/format-check.sh
scripts/module-graph.py --check
scripts/build.sh
# clang-tidy (.clang-tidy) on the .cpp changed since the base commit: about 6 CPU-seconds a file,
# so up to 30 files stay near 2 minutes on 2 cores. The whole tree (scripts/tidy.sh --all, about
# 25 CPU-minutes) and larger change sets are left to scripts/tidy.sh. ROVANTA_TIDY=0 skips it.
if [ "${ROVANTA_TIDY:-1}" != 0 ]; then
  TIDY_JOBS=$(nproc 2>/dev/null || echo 2) TIDY_MAX_FILES=30 scripts/tidy.sh
fi
# The Release (-O3) game must compile too: its optimiser warns where RelWithDebInfo does not, and
# warnings are errors. Only the game, in a build folder of its own (ccache makes repeats cheap).
if [ ! -f build-release/CMakeCache.txt ]; then
  cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DROVANTA_TESTS=OFF -DROVANTA_BENCH=OFF
fi
cmake --build build-release -j "$(nproc 2>/dev/null || echo 2)" --target rovanta
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
jobs=$(nproc 2>/dev/null || echo 2)
cd build
# A suite that fails is run once more and counts as failed only if it fails again; its first
# failure stays in the output. The browser play test failed 2 of 7 runs on one machine without a
# cause found yet (each time waiting for the garage after a run), so a single miss does not hide
# the rest of the results.
ctest --output-on-failure -j "$jobs" --timeout 600 --repeat until-pass:2
cd ..
# A short fuzz run (10 s per target) where clang's fuzzer runtime is installed.
if fuzz/run.sh --available; then
  fuzz/run.sh 10
else
  echo "test.sh: clang's fuzzer runtime is not installed; the fuzz run is skipped"
fi
