#!/usr/bin/env bash
# Installs everything Rovanta needs to build, run and test on Debian 12. Safe to run again.
set -euo pipefail

PACKAGES=(
  # toolchain
  g++ cmake ninja-build pkg-config git
  # engine libraries
  libbox2d-dev libsdl2-dev libsdl2-ttf-dev fonts-dejavu-core libsdl2-image-dev libopenal-dev
  nlohmann-json3-dev libssl-dev libcurl4-openssl-dev libfmt-dev libhowardhinnant-date-dev
  # cloud backend
  libcpp-httplib-dev libsqlite3-dev libpq-dev postgresql
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # windowed smoke test: a virtual display, synthetic clicks, window capture
  xvfb xdotool imagemagick
  # e2e scripts talk to the local backend
  curl
  # compile cache
  ccache
  # checks in ./test.sh (format, include graph), scripts/tidy.sh, and the .deb package
  clang-format clang-tidy python3 dpkg-dev
  # fuzzing the save codec with libFuzzer
  clang
  # libFuzzer's runtime for clang; the front proxy of the deployment test (openssl makes its
  # certificate, python3 plays its slow clients)
  libfuzzer-14-dev nginx openssl python3
  # the browser edition (scripts/build-web.sh) and its test in headless Chromium (tests/web):
  # the toolchain, Debian source packages of the C libraries, a browser, a DevTools client
  emscripten dpkg-dev chromium python3-websocket
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
echo "setup: installing ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
