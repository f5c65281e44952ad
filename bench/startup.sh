#!/usr/bin/env bash
# Start-up to a usable garage, headless, against the bare demo scene started the same way:
# cold (an empty data folder: every picture and sound is made) and warm (the data folder of an
# earlier start: the cache of painted art and synthesised sounds is read back). Medians of N runs.
# usage: bench/startup.sh [path/to/rovanta] [N]
set -euo pipefail
game=${1:-build/rovanta}
n=${2:-5}
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'wait-scene 1 30\nexpect-scene 1\nquit\n' >"$work/garage.txt"

seconds() {  # wall time of one run, in seconds
    local t0 t1
    t0=$(date +%s.%N)
    "$@" >/dev/null 2>&1 || { echo "run failed: $*" >&2; exit 1; }
    t1=$(date +%s.%N)
    awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.4f\n", b - a }'
}
median() { sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

for i in $(seq "$n"); do
    rm -rf "$work/cold"
    seconds "$game" --headless --data-dir "$work/cold" --script "$work/garage.txt" >>"$work/c"
    seconds "$game" --headless --data-dir "$work/cold" --script "$work/garage.txt" >>"$work/w"
    seconds "$game" --headless --data-dir "$work/bare" --scene demo --seconds 0.02 >>"$work/b"
done
bare=$(median <"$work/b")
cold=$(median <"$work/c")
warm=$(median <"$work/w")
printf 'bare demo scene  %.3f s\n' "$bare"
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", a / b }'; }
printf 'garage, cold     %.3f s  (%sx bare)  goal <= 1.0 s\n' "$cold" "$(ratio "$cold" "$bare")"
printf 'garage, warm     %.3f s  (%sx bare)  goal <= 0.3 s\n' "$warm" "$(ratio "$warm" "$bare")"
