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

. scripts/lib/local-backend.sh
cloud="$(default_data_dir)/cloud-web"
trap stop_local_backend EXIT INT TERM
ROVANTA_PLAY_DIR="$(pwd)/build-web" start_local_backend "$cloud" "127.0.0.1:$port"
[ -n "$address" ] || { echo "run-web: the backend did not start (log: $cloud/server.log)" >&2; exit 1; }
url="http://$address/play/"
echo "run-web: the browser edition at $url (Ctrl-C stops the server)"
if [ "$open_browser" = 1 ] && [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && command -v chromium >/dev/null; then
  chromium --new-window "$url" >/dev/null 2>&1 &
fi
wait "$server"
