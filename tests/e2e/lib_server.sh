# A local rovanta-cloud for the end-to-end scripts. Source it after lib.sh (it uses $GAME and $OUT):
#
#   source "$(dirname "$0")/lib.sh"
#   source "$HERE/lib_server.sh"
#   start_server                       # or: start_server '{"version_control_code":"9.9.9"}'
#   run_game a --headless --data-dir "$OUT/a" --backend "$(server_url)" --account a --script ...
#   db_get users/AllTimeScores         # the node as JSON (null when absent), past every access rule
#   set_clock 86400                    # the backend's /time runs a day ahead
#   stop_server                        # also done on exit
#
# start_server [REMOTE_CONFIG_JSON]
#   Starts the server next to the game (rovanta-cloud in the game's folder) on a free loopback
#   port, with its SQLite file and config in $OUT/server (kept between starts in one script, so a
#   restart sees the same accounts and data). REMOTE_CONFIG_JSON, when given, is merged over the
#   defaults: both accepted versions = the game's own version, useReferral "yes", useDaily,
#   useSite and useAds "no". Waits for its "listening on HOST:PORT" line; fails the script if it
#   does not come within 15 s. The operator token is made fresh per start and stays in the config
#   file (mode 0600); it is never printed.
# stop_server      stops it (SIGTERM, then waits); harmless when none runs.
# server_url       prints http://HOST:PORT of the running server.
# db_get PATH      prints the database node at PATH (e.g. users/RefDb/UID/referrals) as compact JSON.
# set_clock SECS   moves the backend's clock SECS seconds from the real time (0 puts it back).
# server_log       prints the server's log lines (for a failure message).
# player_token ACCOUNT_FILE
#                  signs in as the device account the game kept in ACCOUNT_FILE (its data folder's
#                  device-account[-NAME].json) and prints a cloud id token: what that player may
#                  read, a script may read too.
# player_id TOKEN  prints the cloud user id of the token.
# file_get TOKEN PATH OUT
#                  downloads the store file PATH (user/<uid>/<name>) with the player's token to OUT.

SERVER_DIR=$OUT/server
SERVER_PID=
SERVER_URL=
SERVER_TOKEN=
CLOUD=$(dirname "$GAME")/rovanta-cloud

_server_curl() {
    curl -sS --max-time 10 -H "Authorization: Bearer $SERVER_TOKEN" "$@"
}

start_server() {
    local extra=${1:-"{}"}
    [ -x "$CLOUD" ] || fail "no server at $CLOUD (build the rovanta-cloud target)"
    command -v curl >/dev/null || fail "curl is needed to talk to the server"
    [ -z "$SERVER_PID" ] || stop_server
    mkdir -p "$SERVER_DIR"
    local version
    version=$("$GAME" --version) || fail "the game did not tell its version"
    SERVER_TOKEN=$(od -An -N24 -tx1 /dev/urandom | tr -d ' \n')
    local defaults
    defaults=$(printf '{"version_control_code":"%s","version_control_code2":"%s","useDaily":"no","useReferral":"yes","useSite":"no","useAds":"no"}' \
        "$version" "$version")
    (umask 077 && printf '{"operatorToken":"%s","workerThreads":8,"remoteConfig":%s}\n' \
        "$SERVER_TOKEN" "$(_merge_json "$defaults" "$extra")" >"$SERVER_DIR/config.json")
    : >"$SERVER_DIR/listen.txt"
    "$CLOUD" --listen 127.0.0.1:0 --db "sqlite:$SERVER_DIR/cloud.sqlite" --config "$SERVER_DIR/config.json" \
        >"$SERVER_DIR/listen.txt" 2>>"$SERVER_DIR/server.log" &
    SERVER_PID=$!
    trap stop_server EXIT
    local i line
    for ((i = 0; i < 150; i++)); do
        line=$(grep -m1 '^listening on ' "$SERVER_DIR/listen.txt" 2>/dev/null || true)
        if [ -n "$line" ]; then
            SERVER_URL="http://${line#listening on }"
            return 0
        fi
        kill -0 "$SERVER_PID" 2>/dev/null || break
        sleep 0.1
    done
    server_log >&2
    SERVER_PID=
    fail "the server did not start"
}

stop_server() {
    [ -n "$SERVER_PID" ] || return 0
    kill "$SERVER_PID" 2>/dev/null
    wait "$SERVER_PID" 2>/dev/null
    SERVER_PID=
    SERVER_URL=
}

server_url() {
    [ -n "$SERVER_URL" ] || fail "server_url: no server running"
    echo "$SERVER_URL"
}

db_get() {
    _server_curl -f "$(server_url)/admin/db/$1.json" || fail "db_get $1: the server refused"
    echo
}

set_clock() {
    _server_curl -f -X PUT -H 'Content-Type: application/json' -d "{\"offsetSeconds\":$1}" \
        "$(server_url)/admin/clock" >/dev/null || fail "set_clock $1: the server refused"
}

# _json_str KEY: the string value of KEY in the JSON on standard input (flat objects).
_json_str() {
    tr -d '\n' | sed -n "s/.*\"$1\"[[:space:]]*:[[:space:]]*\"\([^\"]*\)\".*/\1/p"
}

player_token() {
    local id secret code
    id=$(_json_str accountId <"$1")
    secret=$(_json_str secret <"$1")
    [ -n "$id" ] && [ -n "$secret" ] || fail "player_token: no device account in $1"
    code=$(curl -sS -f --max-time 10 -H 'Content-Type: application/json' \
        -d "{\"accountId\":\"$id\",\"secret\":\"$secret\"}" "$(server_url)/games/signin" | _json_str serverAuthCode)
    [ -n "$code" ] || fail "player_token: the device account in $1 was refused"
    curl -sS -f --max-time 10 -H 'Content-Type: application/json' -d "{\"serverAuthCode\":\"$code\"}" \
        "$(server_url)/auth/signin" | _json_str idToken
}

player_id() {
    curl -sS -f --max-time 10 -H "Authorization: Bearer $1" "$(server_url)/auth/me" | _json_str userId
}

file_get() {
    curl -sS -f --max-time 10 -H "Authorization: Bearer $1" "$(server_url)/files/$2" -o "$3"
}

# A player's first garage visit on a cloud account: closes the daily reward if it shows, buys
# vehicle 1 with the starting 1 000 coins, and gives the uploads (which the game does not await)
# a moment before quitting. Writes the script to standard output.
buy_first_vehicle_script() {
    cat <<'SCRIPT'
wait-scene 1
wait 2
wait-real 1
tap-if-shown ButtonCloseDaily
wait 1
expect-text CoinText 1 000
tap BoxVehicle1
tap BoxVehicle1
expect-text CoinText 0
wait-real 2
quit
SCRIPT
}

server_log() {
    cat "$SERVER_DIR/server.log" 2>/dev/null
}

# _merge_json A B: object A with the keys of object B put over it (flat objects of strings).
_merge_json() {
    local a=${1%\}} b=${2#\{}
    b=${b%\}}
    if [ -z "${b//[[:space:]]/}" ]; then
        echo "$1"
        return
    fi
    # Later keys win when the server reads the object.
    echo "$a,$b}"
}
