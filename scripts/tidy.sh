#!/usr/bin/env bash
# Runs clang-tidy (.clang-tidy) over the C++ sources changed since the base commit
# (scripts/check-base.sh), or over the files named, or over every source with --all.
# Needs build/compile_commands.json (any configured build); sources that build does not compile
# (the browser-only src/platform/web, src/app/web) are skipped. Exits 1 on any finding, and when
# clang-tidy itself fails.   scripts/tidy.sh [--all | FILE...]   (TIDY_JOBS=N, default 4)
# TIDY_MAX_FILES=N (./test.sh): with more sources than that to check, say so and check none.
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
# Keep the sources this build compiles.
mapfile -t files < <(printf '%s\n' "${files[@]}" | python3 -c '
import json, os, sys
known = {os.path.realpath(os.path.join(e["directory"], e["file"])) for e in json.load(open(sys.argv[1]))}
for f in sys.stdin.read().split():
    if os.path.realpath(f) in known: print(f)
' "$db/compile_commands.json")
if [ ${#files[@]} -eq 0 ]; then
  echo "tidy: no source to check"
  exit 0
fi
if [ -n "${TIDY_MAX_FILES:-}" ] && [ ${#files[@]} -gt "$TIDY_MAX_FILES" ]; then
  echo "tidy: ${#files[@]} changed sources, more than the $TIDY_MAX_FILES checked here; not checked (run scripts/tidy.sh)"
  exit 0
fi
jobs=${TIDY_JOBS:-4}
log=$(mktemp)
err=$(mktemp)
tidydb=$(mktemp -d)
trap 'rm -rf "$log" "$err" "$tidydb"' EXIT
# clang cannot read GCC's precompiled headers: check each source with the compile command minus the
# forced precompiled-header include (every source includes what it uses without it).
python3 - "$db/compile_commands.json" "$tidydb/compile_commands.json" <<'PY'
import json, re, sys
db = json.load(open(sys.argv[1]))
for e in db:
    if "command" in e:
        e["command"] = re.sub(r" -include \S*cmake_pch\.hxx| -Winvalid-pch", "", e["command"])
    if "arguments" in e:
        a, out, i = e["arguments"], [], 0
        while i < len(a):
            if a[i] == "-include" and i + 1 < len(a) and a[i + 1].endswith("cmake_pch.hxx"):
                i += 2
                continue
            if a[i] != "-Winvalid-pch":
                out.append(a[i])
            i += 1
        e["arguments"] = out
json.dump(db, open(sys.argv[2], "w"))
PY
rc=0
printf '%s\n' "${files[@]}" | xargs -P "$jobs" -n 4 clang-tidy -p "$tidydb" --quiet >"$log" 2>"$err" || rc=$?
if grep -q ': warning: \|: error: ' "$log"; then
  cat "$log"
  echo "tidy: $(grep -c ': warning: \|: error: ' "$log") findings in ${#files[@]} files" >&2
  exit 1
fi
if [ "$rc" -ne 0 ]; then
  cat "$err" >&2
  echo "tidy: clang-tidy failed (exit $rc) without a finding" >&2
  exit 1
fi
echo "tidy: ${#files[@]} files clean"
