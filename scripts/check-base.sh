#!/usr/bin/env bash
# Prints the base commit the checks compare against: the merge base with origin/main (or main),
# else the previous commit. `ROVANTA_BASE=REV` overrides it.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -n "${ROVANTA_BASE:-}" ]; then
  git rev-parse --verify -q "$ROVANTA_BASE^{commit}"
  exit
fi
for ref in origin/main main; do
  if git rev-parse --verify -q "$ref^{commit}" >/dev/null; then
    base=$(git merge-base HEAD "$ref")
    # On main itself the merge base is HEAD: compare with the commit before.
    if [ "$base" != "$(git rev-parse HEAD)" ]; then
      echo "$base"
      exit
    fi
    break
  fi
done
git rev-parse --verify -q HEAD~1 || git rev-parse HEAD
