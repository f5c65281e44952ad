#!/usr/bin/env bash
# The thread sanitizer over the suites with worker threads: the fake, desktop and http services,
# the cloud-backed online suite and the server (whose rovanta-cloud children are instrumented
# too). Builds into build-tsan/ (-DROVANTA_SANITIZE=thread); exits 1 on a failed case or on any
# ThreadSanitizer report, and keeps the reports in build-tsan/tsan-logs/.
# Not part of ./test.sh: the instrumented build costs about as much CPU as the game's own.
set -euo pipefail
cd "$(dirname "$0")/.."
suites=(test_platform_services test_platform_services_desktop test_platform_services_http test_online_cloud test_server)
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
if [ ! -f build-tsan/CMakeCache.txt ]; then
  cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DROVANTA_SANITIZE=thread -DROVANTA_BENCH=OFF
fi
cmake --build build-tsan -j "$jobs" --target "${suites[@]}" rovanta-cloud
logs=$PWD/build-tsan/tsan-logs
rm -rf "$logs"
mkdir -p "$logs"
export SDL_VIDEODRIVER=dummy ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
export TSAN_OPTIONS="halt_on_error=0 second_deadlock_stack=1 log_path=$logs/tsan"
status=0
for t in "${suites[@]}"; do
  if build-tsan/"$t" --gtest_color=no >"$logs/$t.out" 2>&1; then
    echo "tsan: $t passed"
  else
    echo "tsan: $t failed (build-tsan/tsan-logs/$t.out)"
    status=1
  fi
done
reports=$(cat "$logs"/tsan.* 2>/dev/null | grep -c 'WARNING: ThreadSanitizer' || true)
if [ "$reports" -gt 0 ]; then
  echo "tsan: $reports reports in build-tsan/tsan-logs/tsan.*"
  status=1
else
  echo "tsan: no data race reported"
fi
exit "$status"
