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

# The game's own choice of data folder, unless --data-dir names one.
if [ -n "${XDG_DATA_HOME:-}" ]; then
  data="$XDG_DATA_HOME/rovanta"
elif [ -n "${HOME:-}" ]; then
  data="$HOME/.local/share/rovanta"
else
  data="./rovanta-data"
fi
args=("$@")
for ((i = 0; i < ${#args[@]}; i++)); do
  case "${args[i]}" in
    --backend) exec build/rovanta "$@" ;;
    --data-dir) [ $((i + 1)) -lt ${#args[@]} ] && data="${args[i + 1]}" ;;
  esac
done

cloud="$data/cloud"
mkdir -p "$cloud"
chmod 700 "$cloud"
version=$(build/rovanta --version)
# The local backend accepts this build and switches every online feature on.
cat >"$cloud/config.json" <<JSON
{
  "remoteConfig": {
    "version_control_code": "$version",
    "version_control_code2": "$version",
    "useDaily": "yes",
    "useReferral": "yes",
    "useSite": "no",
    "useAds": "yes"
  },
  "workerThreads": 8
}
JSON

listen="$cloud/listen.txt"
: >"$listen"
build/rovanta-cloud --listen 127.0.0.1:0 --db "sqlite:$cloud/rovanta-cloud.sqlite" --config "$cloud/config.json" \
  >"$listen" 2>>"$cloud/server.log" &
server=$!
stop_server() {
  kill "$server" 2>/dev/null || true
  wait "$server" 2>/dev/null || true
}
trap stop_server EXIT INT TERM

address=""
for ((i = 0; i < 150; i++)); do
  line=$(grep -m1 '^listening on ' "$listen" 2>/dev/null || true)
  if [ -n "$line" ]; then
    address="${line#listening on }"
    break
  fi
  kill -0 "$server" 2>/dev/null || break
  sleep 0.1
done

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
