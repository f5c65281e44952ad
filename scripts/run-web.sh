#!/usr/bin/env bash
# ./run.sh --web: builds the browser edition (scripts/build-web.sh), starts rovanta-cloud on a
# loopback port serving it at /play/, and opens it in chromium (or prints the address when there
# is no browser or no display). The backend's data and config live in <data>/cloud-web/.
# Ctrl-C stops the server. Extra arguments: --port N (default: a free port), --no-browser.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
scripts/build-web.sh

port=0
open_browser=1
while [ $# -gt 0 ]; do
  case "$1" in
    --port) port=$2; shift 2 ;;
    --no-browser) open_browser=0; shift ;;
    *) echo "run-web: unknown argument $1" >&2; exit 2 ;;
  esac
done

if [ -n "${XDG_DATA_HOME:-}" ]; then data="$XDG_DATA_HOME/rovanta"
elif [ -n "${HOME:-}" ]; then data="$HOME/.local/share/rovanta"
else data="./rovanta-data"; fi
cloud="$data/cloud-web"
mkdir -p "$cloud"
chmod 700 "$cloud"
version=$(build/rovanta --version)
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
ROVANTA_PLAY_DIR="$(pwd)/build-web" build/rovanta-cloud --listen "127.0.0.1:$port" \
  --db "sqlite:$cloud/rovanta-cloud.sqlite" --config "$cloud/config.json" >"$listen" 2>>"$cloud/server.log" &
server=$!
trap 'kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true' EXIT INT TERM
address=""
for ((i = 0; i < 150; i++)); do
  line=$(grep -m1 '^listening on ' "$listen" 2>/dev/null || true)
  if [ -n "$line" ]; then address="${line#listening on }"; break; fi
  kill -0 "$server" 2>/dev/null || break
  sleep 0.1
done
[ -n "$address" ] || { echo "run-web: the backend did not start (log: $cloud/server.log)" >&2; exit 1; }
url="http://$address/play/"
echo "run-web: the browser edition at $url (Ctrl-C stops the server)"
if [ "$open_browser" = 1 ] && [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && command -v chromium >/dev/null; then
  chromium --new-window "$url" >/dev/null 2>&1 &
fi
wait "$server"
