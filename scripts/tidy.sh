#!/usr/bin/env bash
# Runs clang-tidy (.clang-tidy) over the C++ sources changed since the base commit
# (scripts/check-base.sh), or over the files named, or over every source with --all.
# Needs build/compile_commands.json (any configured build). Exits 1 when clang-tidy warns.
#   scripts/tidy.sh [--all | FILE...]
set -euo pipefail
cd "$(dirname "$0")/.."
db=${ROVANTA_BUILD:-build}
[ -f "$db/compile_commands.json" ] || { echo "tidy: configure $db first (scripts/build.sh)" >&2; exit 2; }
if [ "${1:-}" = "--all" ]; then
  mapfile -t files < <(git ls-files 'src/*.cpp' 'server/*.cpp' 'tools/*.cpp')
elif [ $# -gt 0 ]; then
  files=("$@")
else
  base=$(scripts/check-base.sh)
  mapfile -t files < <( (git diff --name-only --diff-filter=d "$base" -- 'src/*.cpp' 'server/*.cpp' 'tools/*.cpp';
    git ls-files --others --exclude-standard 'src/*.cpp' 'server/*.cpp' 'tools/*.cpp') | sort -u)
fi
if [ ${#files[@]} -eq 0 ]; then
  echo "tidy: no changed sources"
  exit 0
fi
jobs=${TIDY_JOBS:-4}
log=$(mktemp)
trap 'rm -f "$log"' EXIT
printf '%s\n' "${files[@]}" | xargs -P "$jobs" -n 4 clang-tidy -p "$db" --quiet >"$log" 2>/dev/null || true
if grep -q ': warning: \|: error: ' "$log"; then
  cat "$log"
  echo "tidy: $(grep -c ': warning: \|: error: ' "$log") findings in ${#files[@]} files" >&2
  exit 1
fi
echo "tidy: ${#files[@]} files clean"
