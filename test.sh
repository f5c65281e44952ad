#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test suite. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
scripts/build.sh
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
jobs=$(nproc 2>/dev/null || echo 2)
# Checks of the tree itself: laid out as .clang-format says on the lines changed since the merge
# base, and no folder including a higher layer beyond the known list. They run before the suites
# but only fail the run after them.
checks=0
scripts/format-check.sh || checks=1
scripts/module-graph.py --check || checks=1
cd build
ctest --output-on-failure -j "$jobs" --timeout 600
exit "$checks"
