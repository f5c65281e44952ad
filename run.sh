#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game signed in against a local cloud backend:
# rovanta-cloud on a free loopback port, its SQLite file in the game's data folder
# (<data>/cloud/), stopped when the game exits. Arguments go to the game; with `--backend URL`
# the game uses that backend and none is started, and `--backend offline` plays without one.
set -euo pipefail
cd "$(dirname "$0")"
# ./run.sh --web [--port N] [--no-browser]: the browser edition against a local backend.
[ "${1:-}" = "--web" ] && { shift; exec scripts/run-web.sh "$@"; }
scripts/setup.sh
# Only the game and its server: the suites and benchmarks are ./test.sh's.
echo "run.sh: building rovanta and rovanta-cloud in build/ (a first build takes a few minutes)"
scripts/build.sh rovanta rovanta-cloud

. scripts/lib/local-backend.sh
# The game's own choice of data folder, unless --data-dir names one.
data=$(default_data_dir)
args=("$@")
for ((i = 0; i < ${#args[@]}; i++)); do
  case "${args[i]}" in
    --backend) exec build/rovanta "$@" ;;
    --data-dir) [ $((i + 1)) -lt ${#args[@]} ] && data="${args[i + 1]}" ;;
  esac
done

cloud="$data/cloud"
trap stop_local_backend EXIT INT TERM
start_local_backend "$cloud" 127.0.0.1:0

if [ -z "$address" ]; then
  echo "run.sh: the local backend did not start (log: $cloud/server.log); playing offline" >&2
  tail -n 5 "$cloud/server.log" >&2 || true
  status=0
  build/rovanta --backend offline "$@" || status=$?
  exit "$status"
fi

echo "run.sh: local backend at http://$address (data: $cloud)"
status=0
build/rovanta --backend "http://$address" "$@" || status=$?
exit "$status"
