# The widget gallery driven through its own buttons: taps count up, a disabled button does
# nothing, a held button reports its release, and the picture is a real PNG of the window size.
source "$(dirname "$0")/lib.sh"
cd "$OUT"
run_game gallery --headless --scene gallery --script "$HERE/gallery.txt" --data-dir "$OUT/data" || fail "gallery script failed"
[ -f "$OUT/gallery.png" ] || fail "no screenshot"
[ "$(png_size "$OUT/gallery.png")" = "1280x720" ] || fail "screenshot has the wrong size: $(png_size "$OUT/gallery.png")"

# A failed expectation ends the run with 1 and says what it saw.
printf 'expect-text GalleryLabel Tapped 9 times\n' >"$OUT/wrong.txt"
run_game wrong --headless --scene gallery --script "$OUT/wrong.txt" --data-dir "$OUT/data"
[ $? -eq 1 ] || fail "a failed expectation should exit 1"
grep -q "Tapped 0 times" "$OUT/wrong.err" || fail "the failure should say what was found"

# A bad script line is refused with 2, naming the line.
printf 'wait 0.1\njump high\n' >"$OUT/bad.txt"
run_game bad --headless --scene gallery --script "$OUT/bad.txt" --data-dir "$OUT/data"
[ $? -eq 2 ] || fail "a bad script should exit 2"
grep -q "2" "$OUT/bad.err" || fail "the error should name line 2"
echo "gallery: ok"
