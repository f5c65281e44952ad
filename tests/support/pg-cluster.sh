#!/usr/bin/env bash
# A throwaway PostgreSQL cluster on a private socket directory, for the suites and e2e scripts
# that run the cloud backend on PostgreSQL (tests/server/harness.h's PgCluster, tests/e2e/nginx_front.sh).
# As root the cluster runs as the postgres user (PostgreSQL refuses to run as root).
#
#   pg-cluster.sh bindir                          the folder of initdb and pg_ctl, or exit 1
#   pg-cluster.sh start DIR PORT [MAXCONN] [durable]
#                                                 a new cluster in DIR (DIR/data, DIR/sock), on PORT;
#                                                 without "durable" fsync and synchronous commit are off
#   pg-cluster.sh createdb DIR PORT NAME          prints NAME's libpq conninfo
#   pg-cluster.sh restart DIR                     stops and starts it with the same settings
#   pg-cluster.sh stop DIR                        stops it at once
# Failures print the tool's own words (and the server log) on stderr and exit non-zero.
set -uo pipefail

bindir() {
    local best=""
    for b in /usr/lib/postgresql/*/bin; do
        [ -x "$b/initdb" ] && [ -x "$b/pg_ctl" ] && best=$b
    done
    if [ -z "$best" ]; then
        for b in /usr/bin /usr/local/bin /usr/local/pgsql/bin; do
            [ -x "$b/initdb" ] && [ -x "$b/pg_ctl" ] && { best=$b; break; }
        done
    fi
    [ -n "$best" ] || return 1
    echo "$best"
}

# Runs a PostgreSQL tool, as the postgres user when we are root.
pg() {
    if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

cmd=${1:-}
shift || true
case "$cmd" in
bindir)
    bindir
    ;;
start)
    dir=$1 port=$2 maxconn=${3:-300} durable=${4:-}
    bin=$(bindir) || { echo "PostgreSQL binaries (initdb, pg_ctl) not found" >&2; exit 1; }
    mkdir -p "$dir/sock"
    [ "$(id -u)" -eq 0 ] && { chown -R postgres:postgres "$dir" || exit 1; }
    opts="-p $port -k $dir/sock -c listen_addresses= -c max_connections=$maxconn -c shared_buffers=64MB"
    [ "$durable" = durable ] || opts="$opts -c fsync=off -c synchronous_commit=off -c full_page_writes=off"
    pg "$bin/initdb" -D "$dir/data" -U postgres -A trust -E UTF8 --no-locale >"$dir/initdb.log" 2>&1 ||
        { echo "initdb failed: $(tail -n 5 "$dir/initdb.log")" >&2; exit 1; }
    pg "$bin/pg_ctl" -D "$dir/data" -l "$dir/postgres.log" -w -t 60 -o "$opts" start >/dev/null 2>&1 ||
        { echo "pg_ctl start failed: $(tail -n 5 "$dir/postgres.log")" >&2; exit 1; }
    ;;
createdb)
    dir=$1 port=$2 name=$3
    bin=$(bindir) || exit 1
    pg "$bin/createdb" -h "$dir/sock" -p "$port" -U postgres "$name" || { echo "createdb failed" >&2; exit 1; }
    echo "host=$dir/sock port=$port user=postgres dbname=$name"
    ;;
restart)
    bin=$(bindir) || exit 1
    pg "$bin/pg_ctl" -D "$1/data" -m fast -w -t 60 restart >/dev/null
    ;;
stop)
    bin=$(bindir) || exit 1
    [ -d "$1/data" ] || exit 0
    pg "$bin/pg_ctl" -D "$1/data" -m immediate -w stop >/dev/null 2>&1
    ;;
*)
    sed -n '2,14p' "$0" >&2
    exit 2
    ;;
esac
