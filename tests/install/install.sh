# Installs the build into a scratch prefix, checks the files land in the usual places, runs the
# installed game headless from start-up to the garage on the installed assets, and builds the
# Debian package and reads its file list and dependencies.
#   install.sh BUILD_DIR OUT_DIR
set -uo pipefail
BUILD=$1
OUT=$2
rm -rf "$OUT"
mkdir -p "$OUT"
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$OUT}

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

prefix="$OUT/prefix"
cmake --install "$BUILD" --prefix "$prefix" >"$OUT/install.log" 2>&1 || { cat "$OUT/install.log"; fail "cmake --install failed"; }

expected=(
    bin/rovanta
    bin/rovanta-cloud
    share/rovanta/assets/vehicles.json
    share/rovanta/assets/levels/level1.json
    share/applications/rovanta.desktop
    share/icons/hicolor/256x256/apps/rovanta.png
    share/icons/hicolor/48x48/apps/rovanta.png
)
for f in "${expected[@]}"; do
    [ -e "$prefix/$f" ] || fail "cmake --install did not put $f in place"
done
# Every asset of the source tree is installed.
src=$(cd "$(dirname "$0")/../.." && pwd)
(cd "$src/assets" && find . -type f | sort) >"$OUT/assets-src.txt"
(cd "$prefix/share/rovanta/assets" && find . -type f | sort) >"$OUT/assets-installed.txt"
diff -u "$OUT/assets-src.txt" "$OUT/assets-installed.txt" || fail "the installed assets differ from assets/"

# The icon is a PNG of the size its folder names.
png_size() {
    local hex
    hex=$(od -An -tx1 -j16 -N8 "$1" | tr -d ' \n')
    echo "$((16#${hex:0:8}))x$((16#${hex:8:8}))"
}
[ "$(od -An -c -j1 -N3 "$prefix/share/icons/hicolor/256x256/apps/rovanta.png" | tr -d ' ')" = "PNG" ] ||
    fail "the icon is not a PNG"
[ "$(png_size "$prefix/share/icons/hicolor/256x256/apps/rovanta.png")" = "256x256" ] || fail "the 256 icon has the wrong size"
grep -q '^Exec=rovanta' "$prefix/share/applications/rovanta.desktop" || fail "the desktop entry does not start rovanta"
grep -q '^Icon=rovanta$' "$prefix/share/applications/rovanta.desktop" || fail "the desktop entry names no icon"
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$prefix/share/applications/rovanta.desktop" || fail "the desktop entry is not valid"
fi

# The installed tree moves as a whole: the game looks beside its own executable.
moved="$OUT/moved"
mv "$prefix" "$moved"
game="$moved/bin/rovanta"
cat >"$OUT/garage.txt" <<'SCRIPT'
wait-scene 1 60
wait-for ButtonPlay 20
expect-scene 1
expect-text CoinText 1 000
quit
SCRIPT
run() {
    local log=$1
    shift
    env -u ROVANTA_ASSETS "$@" >"$OUT/$log.out" 2>"$OUT/$log.err"
    local rc=$?
    echo "--- $log (exit $rc)"
    tail -n 5 "$OUT/$log.err"
    return $rc
}
run garage "$game" --headless --data-dir "$OUT/data" --script "$OUT/garage.txt" || fail "the installed game did not reach the garage"
tail -n 1 "$OUT/garage.out" | grep -q '"scene":1' || fail "the installed game did not end in the garage"
"$moved/bin/rovanta-cloud" --help >/dev/null 2>&1 || fail "the installed rovanta-cloud does not start"

# Proof that those were the installed assets and not the checkout's: with the installed vehicle
# table broken, the game names that file.
printf '{ not json' >"$moved/share/rovanta/assets/vehicles.json"
run broken "$game" --headless --data-dir "$OUT/data-broken" --seconds 1
grep -q "$moved/share/rovanta/assets/vehicles.json" "$OUT/broken.err" ||
    fail "the installed game did not read its installed vehicles.json"

# The Debian package.
if ! command -v dpkg-deb >/dev/null || ! command -v dpkg-shlibdeps >/dev/null; then
    echo "dpkg-dev is not installed: the package is not built (scripts/setup.sh installs it)"
    exit 0
fi
rm -rf "$BUILD/package"
(cd "$BUILD" && cpack -G DEB) >"$OUT/cpack.log" 2>&1 || { tail -n 20 "$OUT/cpack.log"; fail "cpack -G DEB failed"; }
deb=$(ls "$BUILD"/package/rovanta_*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || fail "cpack made no .deb"
dpkg-deb -c "$deb" | awk '{print $NF}' >"$OUT/deb-files.txt"
for f in "${expected[@]}"; do
    grep -qx "./usr/$f" "$OUT/deb-files.txt" || fail "the package does not hold /usr/$f"
done
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for p in libsdl2 libsdl2-ttf libsdl2-image libbox2d libopenal libcurl libsqlite3 libpq fonts-dejavu-core; do
    echo "$depends" | grep -q "$p" || fail "the package does not declare a dependency on $p"
done
echo "ok: $(basename "$deb")"
