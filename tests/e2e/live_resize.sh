# A desktop window resized while the garage is up: the garage lays itself out again for the new
# shape (expect-layout after an X resize from 16:9 to 4:3), and the picture is the new size.
source "$(dirname "$0")/lib.sh"
for tool in xvfb-run xdotool; do
    command -v $tool >/dev/null || fail "$tool is missing (scripts/setup.sh installs xvfb and xdotool)"
done
unset SDL_VIDEODRIVER SDL_AUDIODRIVER
export ALSOFT_DRIVERS=null

cat >"$OUT/resize.txt" <<SCRIPT
wait-scene 1 60
wait-for ButtonPlay 20
expect-layout
screenshot $OUT/before.png
# The session script resizes the window meanwhile.
wait-real 4
expect-layout
screenshot $OUT/after.png
tap ButtonShop
wait 0.6
expect-layout
screenshot $OUT/after-shop.png
quit
SCRIPT

cat >"$OUT/session.sh" <<SESSION
"$GAME" --size 1280x720 --backend offline --data-dir "$OUT/data" --script "$OUT/resize.txt" >"$OUT/game.out" 2>"$OUT/game.err" &
pid=\$!
for i in \$(seq 1 100); do
    xdotool search --name Rovanta >/dev/null 2>&1 && break
    sleep 0.1
done
# Well after the garage is up (the start-up takes a few seconds), before the script looks again.
for i in \$(seq 1 100); do
    grep -q "before.png" "$OUT/game.err" 2>/dev/null && break
    sleep 0.1
done
xdotool search --name Rovanta windowsize 1024 768
wait \$pid
echo \$? >"$OUT/game.rc"
SESSION
xvfb-run -a -s "-screen 0 1600x1000x24" bash "$OUT/session.sh"
rc=$(cat "$OUT/game.rc" 2>/dev/null || echo missing)
tail -n 5 "$OUT/game.err"
[ "$rc" = "0" ] || fail "windowed resize run exited $rc: $(grep 'layout:\|script' "$OUT/game.err" | tail -n 3)"
[ "$(png_size "$OUT/before.png")" = "1280x720" ] || fail "the window did not start at 1280x720"
[ "$(png_size "$OUT/after.png")" = "1024x768" ] || fail "the picture after the resize is $(png_size "$OUT/after.png")"
echo "live resize: 1280x720 -> 1024x768, layout checked before and after"
