# The deployment of deploy/: nginx (with a throwaway self-signed certificate) in front of two
# rovanta-cloud servers on one throwaway PostgreSQL. The game signs in, saves and reads through it
# over https; a burst of registrations from one address is refused with 429; 200 slow clients do
# not stop a normal one; with one server stopped the other serves the same data.
source "$(dirname "$0")/lib.sh"
source "$HERE/lib_server.sh"
ROOT=$(cd "$HERE/../.." && pwd)
for tool in nginx openssl python3 curl; do
    command -v "$tool" >/dev/null || [ -x "/usr/sbin/$tool" ] || fail "$tool is not installed (scripts/setup.sh installs it)"
done
NGINX=$(command -v nginx || echo /usr/sbin/nginx)
PG="$ROOT/tests/support/pg-cluster.sh"
"$PG" bindir >/dev/null || fail "PostgreSQL's initdb is not installed"

W=$OUT/w
mkdir -p "$W/pg" "$W/nginx/tmp"
PIDS=()
cleanup() {
    [ -f "$W/nginx/nginx.pid" ] && kill "$(cat "$W/nginx/nginx.pid")" 2>/dev/null
    for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null; wait "$p" 2>/dev/null; done
    "$PG" stop "$W/pg"
}
trap cleanup EXIT

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

# --- PostgreSQL (tests/support/pg-cluster.sh, as the cloud suites' harness makes it) ---
PGPORT=$(free_port)
"$PG" start "$W/pg" "$PGPORT" 100 2>"$W/pg/start.log" || fail "PostgreSQL did not start: $(cat "$W/pg/start.log")"
"$PG" createdb "$W/pg" "$PGPORT" rovanta >/dev/null || fail "createdb failed"
DB="host=$W/pg/sock port=$PGPORT user=postgres dbname=rovanta"

# --- two servers with the shipped behind-nginx settings (and an operator token for the checks) ---
version=$("$GAME" --version) || fail "the game did not tell its version"
TOKEN=$(od -An -N24 -tx1 /dev/urandom | tr -d ' \n')
python3 - "$ROOT/deploy/cloud-behind-nginx.json" "$W/cloud.json" "$version" "$TOKEN" <<'PY'
import json, sys
c = json.load(open(sys.argv[1]))
c["remoteConfig"].update({"version_control_code": sys.argv[3], "version_control_code2": sys.argv[3],
                          "useDaily": "no", "useAds": "no"})
c["operatorToken"] = sys.argv[4]
c["workerThreads"] = 8
json.dump(c, open(sys.argv[2], "w"))
PY
chmod 600 "$W/cloud.json"
SERVERS=()
for n in 1 2; do
    port=$(free_port)
    "$CLOUD" --listen "127.0.0.1:$port" --db "$DB" --config "$W/cloud.json" >"$W/server$n.out" 2>"$W/server$n.log" &
    PIDS+=($!)
    SERVERS+=("127.0.0.1:$port")
done
for n in 1 2; do
    for ((i = 0; i < 150; i++)); do grep -q '^listening on' "$W/server$n.out" && break; sleep 0.1; done
    grep -q '^listening on' "$W/server$n.out" || fail "server $n did not start: $(cat "$W/server$n.log")"
done
# lib_server's helpers (player_token, file_get) talk to server 1 directly.
SERVER_URL="http://${SERVERS[0]}"
SERVER_TOKEN=$TOKEN

# --- nginx: the shipped file with this machine's ports, certificate and servers ---
openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj "/CN=127.0.0.1" -addext "subjectAltName=IP:127.0.0.1" \
    -keyout "$W/nginx/key.pem" -out "$W/nginx/cert.pem" >/dev/null 2>&1 || fail "openssl could not make a certificate"
TLS=$(free_port)
PLAIN=$(free_port)
sed -e "s|listen 443 ssl;|listen 127.0.0.1:$TLS ssl;|" -e "s|listen 80;|listen 127.0.0.1:$PLAIN;|" \
    -e "s|/etc/ssl/rovanta/fullchain.pem|$W/nginx/cert.pem|" -e "s|/etc/ssl/rovanta/privkey.pem|$W/nginx/key.pem|" \
    -e "s|server 127.0.0.1:8787 |server ${SERVERS[0]} |" -e "s|server 127.0.0.1:8788 |server ${SERVERS[1]} |" \
    "$ROOT/deploy/nginx-rovanta.conf" >"$W/nginx/rovanta.conf"
grep -q "${SERVERS[1]}" "$W/nginx/rovanta.conf" && grep -q "127.0.0.1:$TLS ssl" "$W/nginx/rovanta.conf" ||
    fail "the shipped nginx file no longer has the lines this test adapts"
user_line=""
[ "$(id -u)" -eq 0 ] && user_line="user nobody nogroup;" && chmod 777 "$W/nginx/tmp"
cat >"$W/nginx/nginx.conf" <<CONF
$user_line
worker_processes 2;
pid $W/nginx/nginx.pid;
error_log $W/nginx/error.log warn;
events { worker_connections 2048; }
http {
    access_log off;
    client_body_temp_path $W/nginx/tmp/body;
    proxy_temp_path $W/nginx/tmp/proxy;
    fastcgi_temp_path $W/nginx/tmp/fastcgi;
    uwsgi_temp_path $W/nginx/tmp/uwsgi;
    scgi_temp_path $W/nginx/tmp/scgi;
    include $W/nginx/rovanta.conf;
}
CONF
"$NGINX" -t -e "$W/nginx/error.log" -p "$W/nginx" -c "$W/nginx/nginx.conf" >"$W/nginx/check.log" 2>&1 || fail "nginx -t: $(cat "$W/nginx/check.log")"
"$NGINX" -e "$W/nginx/error.log" -p "$W/nginx" -c "$W/nginx/nginx.conf" || fail "nginx did not start: $(cat "$W/nginx/error.log")"
FRONT="https://127.0.0.1:$TLS"
for ((i = 0; i < 50; i++)); do curl -s --cacert "$W/nginx/cert.pem" "$FRONT/health" >/dev/null && break; sleep 0.1; done
front() { curl -sS --max-time 10 --cacert "$W/nginx/cert.pem" "$@"; }
[ "$(front -o /dev/null -w '%{http_code}' "$FRONT/health")" = 200 ] || fail "no health answer through nginx"
[ "$(front -o /dev/null -w '%{http_code}' "$FRONT/admin/analytics")" = 404 ] || fail "nginx passes the operator endpoints on"
[ "$(curl -s -o /dev/null -w '%{http_code}' "http://127.0.0.1:$PLAIN/health")" = 301 ] || fail "plain http is not sent to https"

# --- the game through the front: buys a vehicle (coins and ownership saved in the cloud), then a
#     fresh install of the same account reads them back ---
buy_first_vehicle_script >"$OUT/buy.txt"
run_game first --headless --seed 5 --data-dir "$OUT/first" --backend "$FRONT" --backend-ca "$W/nginx/cert.pem" \
    --account a --script "$OUT/buy.txt" || fail "the game did not play through nginx"
token=$(player_token "$OUT/first/device-account-a.json")
uid=$(player_id "$token")
[ -n "$uid" ] || fail "the game's account is not known to the servers"
file_get "$token" "user/$uid/newPlayer.data" "$OUT/cloud-newPlayer.data" || fail "the game's save did not reach the servers"

mkdir -p "$OUT/second"
cp "$OUT/first/device-account-a.json" "$OUT/second/"
chmod 600 "$OUT/second/device-account-a.json"
cat >"$OUT/restore.txt" <<SCRIPT
wait-scene 1
wait 2
wait-real 1
tap-if-shown ButtonCloseDaily
wait 1
expect-text CoinText 0
quit
SCRIPT
run_game second --headless --seed 6 --data-dir "$OUT/second" --backend "$FRONT" --backend-ca "$W/nginx/cert.pem" \
    --account a --script "$OUT/restore.txt" || fail "a fresh install did not read the save back through nginx"
cmp -s "$OUT/cloud-newPlayer.data" "$OUT/second/newPlayerCLOUD.data" || fail "the save read through nginx differs"
echo "nginx: the game signed in, saved and read back its profile ($uid)"

# --- a registration burst from one address ---
codes=""
for i in $(seq 1 20); do
    codes+="$(front -o /dev/null -w '%{http_code}' -H 'Content-Type: application/json' -d '{}' "$FRONT/games/register") "
done
ok=$(grep -o '200' <<<"$codes" | wc -l)
limited=$(grep -o '429' <<<"$codes" | wc -l)
[ $((ok + limited)) -eq 20 ] || fail "registration burst: unexpected answers: $codes"
[ "$limited" -ge 15 ] && [ "$ok" -ge 1 ] || fail "registration burst: $ok accepted, $limited refused: $codes"
echo "nginx: registration burst of 20: $ok accepted, $limited refused with 429"

# --- 200 slow clients (TLS done, then one header line every 2 s) from another address ---
python3 - "$TLS" "$W/nginx/cert.pem" >"$W/slow.txt" 2>&1 <<'PY' &
import socket, ssl, sys, time
port, ca = int(sys.argv[1]), sys.argv[2]
ctx = ssl.create_default_context(cafile=ca)
conns = []
for i in range(200):
    raw = socket.create_connection(("127.0.0.1", port), source_address=("127.0.0.3", 0), timeout=10)
    s = ctx.wrap_socket(raw, server_hostname="127.0.0.1")
    s.sendall(b"GET /health HTTP/1.1\r\nHost: x\r\n")
    s.setblocking(False)
    conns.append(s)
print("opened", len(conns), flush=True)
closed = 0
for beat in range(8):
    time.sleep(2)
    for s in list(conns):
        try:
            s.sendall(b"X-Slow-%d: 1\r\n" % beat)
        except (ssl.SSLWantWriteError, BlockingIOError):
            pass
        except OSError:
            conns.remove(s)
            closed += 1
print("closed by the front", closed, flush=True)
PY
SLOW=$!
for ((i = 0; i < 100; i++)); do grep -q '^opened' "$W/slow.txt" && break; sleep 0.1; done
grep -q '^opened 200' "$W/slow.txt" || { kill $SLOW; fail "the slow clients did not connect: $(cat "$W/slow.txt")"; }
answered=0
for i in $(seq 1 12); do
    [ "$(front --max-time 5 -o /dev/null -w '%{http_code}' "$FRONT/health")" = 200 ] && answered=$((answered + 1))
    sleep 1
done
wait $SLOW
[ "$answered" -eq 12 ] || fail "with 200 slow clients only $answered of 12 health checks were answered"
closed=$(sed -n 's/^closed by the front //p' "$W/slow.txt")
[ "${closed:-0}" -ge 150 ] || fail "the front kept slow clients open past its timeout: $(cat "$W/slow.txt")"
echo "nginx: 12 of 12 health checks answered while 200 slow clients were connected; $closed slow clients closed"

# --- one server down: the other serves the same data from the shared database ---
file_get "$token" "user/$uid/newPlayer.data" "$OUT/cloud-newPlayer-1.data" || fail "server 1 lost the save"
kill "${PIDS[0]}"
wait "${PIDS[0]}" 2>/dev/null
PIDS=("${PIDS[@]:1}")
SERVER_URL="http://${SERVERS[1]}"
for i in 1 2 3 4; do
    [ "$(front -o /dev/null -w '%{http_code}' "$FRONT/health")" = 200 ] || fail "no answer through nginx with one server down"
done
token=$(player_token "$OUT/first/device-account-a.json")
file_get "$token" "user/$uid/newPlayer.data" "$OUT/cloud-newPlayer-2.data" || fail "server 2 does not see the save"
cmp -s "$OUT/cloud-newPlayer-1.data" "$OUT/cloud-newPlayer-2.data" || fail "server 2 sees another save"
echo "nginx: with server 1 stopped, server 2 serves the same account and save"
