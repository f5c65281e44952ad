#!/usr/bin/env bash
# Checks that the C++ lines changed since the base commit (scripts/check-base.sh: the merge base
# with origin/main, else the previous commit) are laid out as .clang-format says. Lines nobody
# touched stay as they are, so older files that predate the format do not fail the check.
#   scripts/format-check.sh          report and exit 1 when a changed line is off
#   scripts/format-check.sh --fix    reformat those lines in place
set -euo pipefail
cd "$(dirname "$0")/.."
if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  echo "format-check: not a git checkout, nothing to compare with"
  exit 0
fi
base=$(scripts/check-base.sh)
paths=(src server tests tools fuzz bench)
if ! command -v git-clang-format >/dev/null; then
  echo "format-check: git-clang-format is missing (scripts/setup.sh installs clang-format)" >&2
  exit 1
fi
if [ "${1:-}" = "--fix" ]; then
  git clang-format --force --extensions h,hpp,cpp,cc "$base" -- "${paths[@]}"
  exit 0
fi
diff=$(git clang-format --diff --extensions h,hpp,cpp,cc "$base" -- "${paths[@]}" 2>&1 || true)
if printf '%s\n' "$diff" | grep -q '^diff --git'; then
  printf '%s\n' "$diff"
  echo "format-check: the lines above, changed since ${base:0:10}, are not formatted; scripts/format-check.sh --fix formats them" >&2
  exit 1
fi
echo "format-check: changed lines since ${base:0:10} are formatted"
