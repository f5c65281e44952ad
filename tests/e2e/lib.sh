# Shared helpers for the end-to-end scripts: run the game, read its JSON line, fail clearly.
set -uo pipefail
GAME=$1
OUT=$2/$(basename "$0" .sh)
rm -rf "$OUT"
mkdir -p "$OUT"
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$OUT}
HERE=$(cd "$(dirname "$0")" && pwd)

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# run_game LOG ARGS... : runs the game, keeps stdout in LOG.out and stderr in LOG.err, returns its code
run_game() {
    local log=$1
    shift
    "$GAME" "$@" >"$OUT/$log.out" 2>"$OUT/$log.err"
    local rc=$?
    echo "--- $log (exit $rc): $*"
    tail -n 5 "$OUT/$log.err"
    return $rc
}

# json_field LOG KEY : a number or word from the last JSON line of LOG.out
json_field() {
    tail -n 1 "$OUT/$1.out" | grep -o "\"$2\":[^,}]*" | head -n 1 | cut -d: -f2 | tr -d ' "'
}

# png_size FILE : "WIDTHxHEIGHT" from a PNG header
png_size() {
    local hex
    hex=$(od -An -tx1 -j16 -N8 "$1" | tr -d ' \n')
    echo "$((16#${hex:0:8}))x$((16#${hex:8:8}))"
}
