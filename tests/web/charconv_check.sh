#!/usr/bin/env bash
# Builds charconv_check.cc with the native compiler and with em++ (through the web build's compat
# headers) and compares what the two print. Usage: charconv_check.sh SOURCE_DIR WORK_DIR
set -euo pipefail
src=$1
work=$2
mkdir -p "$work"
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
# {fmt} from libfmt-dev, alone on the include path (not the rest of /usr/include).
inc="$work/include"
mkdir -p "$inc"
ln -sfn /usr/include/fmt "$inc/fmt"
c++ -std=c++20 -O2 "$src/tests/web/charconv_check.cc" -o "$work/charconv_native"
em++ -std=c++20 -O2 -isystem "$src/src/platform/web/compat" -isystem "$inc" -DFMT_HEADER_ONLY=1 \
  "$src/tests/web/charconv_check.cc" "$src/src/platform/web/compat_charconv.cpp" -o "$work/charconv_web.js"
"$work/charconv_native" >"$work/native.txt"
node --no-experimental-fetch "$work/charconv_web.js" >"$work/web.txt"
if ! diff -u "$work/native.txt" "$work/web.txt"; then
  echo "charconv_check: the web build's float text differs from the native library's" >&2
  exit 1
fi
grep -q "roundtrip fail" "$work/web.txt" && { echo "charconv_check: a value did not read back" >&2; exit 1; }
tail -n 1 "$work/web.txt"
