# The windowed path: a real window under a virtual X display, a real mouse click through the X
# server on a gallery button, and a capture of the window, so the desktop path cannot rot unseen.
source "$(dirname "$0")/lib.sh"
for tool in xvfb-run xdotool import; do
    command -v $tool >/dev/null || fail "$tool is missing (scripts/setup.sh installs xvfb, xdotool, imagemagick)"
done
unset SDL_VIDEODRIVER SDL_AUDIODRIVER
export ALSOFT_DRIVERS=null

# The script waits for the click, then checks that it landed.
cat >"$OUT/smoke.txt" <<'SCRIPT'
wait 4
expect-text GalleryLabel Tapped 1 times
screenshot SHOT
quit
SCRIPT
sed -i "s|SHOT|$OUT/inside.png|" "$OUT/smoke.txt"

cat >"$OUT/session.sh" <<SESSION
"$GAME" --scene gallery --size 1280x720 --data-dir "$OUT/data" --script "$OUT/smoke.txt" >"$OUT/game.out" 2>"$OUT/game.err" &
pid=\$!
for i in \$(seq 1 50); do
    xdotool search --name Rovanta >/dev/null 2>&1 && break
    sleep 0.1
done
sleep 1
# GalleryButton ("Tap me") is centred at (543, 222) of the gallery in a 1280x720 window.
xdotool mousemove 543 222 click 1
sleep 0.5
import -window root "$OUT/capture.png"
wait \$pid
echo \$? >"$OUT/game.rc"
SESSION
xvfb-run -a -s "-screen 0 1280x720x24" bash "$OUT/session.sh"
rc=$(cat "$OUT/game.rc" 2>/dev/null || echo missing)
tail -n 5 "$OUT/game.err"
[ "$rc" = "0" ] || fail "windowed gallery run exited $rc"
[ -s "$OUT/capture.png" ] || fail "no capture of the window"
[ "$(png_size "$OUT/capture.png")" = "1280x720" ] || fail "capture has the wrong size"
# A real frame is not one flat colour.
colours=$(convert "$OUT/capture.png" -format %k info:)
[ "$colours" -gt 20 ] || fail "the captured window looks empty ($colours colours)"
echo "window smoke: ok ($colours colours)"
