#!/bin/sh
# Frame rate in a real window on a machine without a GPU: a virtual X display (Xvfb), Mesa's
# software GL (LIBGL_ALWAYS_SOFTWARE=1, so the game's OpenGL renderer runs on the CPU), and the
# whole process pinned to one core. Runs bench_window_frames (garage, level 1, clear+present at
# 1280x720 and 1920x1080) and prints its table; the fps column is what to read.
#   bench/window_fps.sh [BUILD_DIR] [CORE]
set -eu
BUILD=${1:-build}
CORE=${2:-0}
[ $# -gt 0 ] && shift
[ $# -gt 0 ] && shift
BIN="$BUILD/bench_window_frames"
[ -x "$BIN" ] || { echo "window_fps: $BIN not built (configure with benchmarks on)" >&2; exit 1; }
command -v Xvfb >/dev/null || { echo "window_fps: Xvfb missing (apt-get install xvfb)" >&2; exit 1; }

# A free display number.
N=90
while [ -e "/tmp/.X11-unix/X$N" ] || [ -e "/tmp/.X$N-lock" ]; do N=$((N + 1)); done
Xvfb ":$N" -screen 0 2000x1200x24 -nolisten tcp >/dev/null 2>&1 &
XPID=$!
trap 'kill "$XPID" 2>/dev/null || true' EXIT INT TERM
i=0
while [ ! -e "/tmp/.X11-unix/X$N" ] && [ $i -lt 50 ]; do sleep 0.1; i=$((i + 1)); done

DISPLAY=":$N" LIBGL_ALWAYS_SOFTWARE=1 SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy \
    taskset -c "$CORE" "$BIN" --benchmark_counters_tabular=true "$@" 2>/dev/null
