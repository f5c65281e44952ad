# Sourced by run.sh and scripts/run-web.sh (from the repository root): the game's default data
# folder, and a local rovanta-cloud on loopback that accepts this build and switches every online
# feature on.

# The game's own choice of data folder (what it uses without --data-dir).
default_data_dir() {
  if [ -n "${XDG_DATA_HOME:-}" ]; then
    echo "$XDG_DATA_HOME/rovanta"
  elif [ -n "${HOME:-}" ]; then
    echo "$HOME/.local/share/rovanta"
  else
    echo "./rovanta-data"
  fi
}

# start_local_backend CLOUD_DIR LISTEN: writes CLOUD_DIR/config.json, starts the server on LISTEN
# (e.g. 127.0.0.1:0) with its SQLite file and log in CLOUD_DIR, and waits up to 15 s for its
# "listening on" line. Sets `server` (its pid) and `address` (HOST:PORT, empty when it did not
# start). The caller stops it (stop_local_backend, e.g. from a trap).
start_local_backend() {
  local cloud=$1 listen_on=$2
  mkdir -p "$cloud"
  chmod 700 "$cloud"
  local version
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
  local listen="$cloud/listen.txt"
  : >"$listen"
  build/rovanta-cloud --listen "$listen_on" --db "sqlite:$cloud/rovanta-cloud.sqlite" \
    --config "$cloud/config.json" >"$listen" 2>>"$cloud/server.log" &
  server=$!
  address=""
  local i line
  for ((i = 0; i < 150; i++)); do
    line=$(grep -m1 '^listening on ' "$listen" 2>/dev/null || true)
    if [ -n "$line" ]; then
      address="${line#listening on }"
      return 0
    fi
    kill -0 "$server" 2>/dev/null || return 0
    sleep 0.1
  done
}

stop_local_backend() {
  [ -n "${server:-}" ] || return 0
  kill "$server" 2>/dev/null || true
  wait "$server" 2>/dev/null || true
}
