# Bad command lines and an unusable data folder are refused with a message and the right code.
source "$(dirname "$0")/lib.sh"

run_game bad_flag --headless --fly
[ $? -eq 2 ] || fail "unknown flag should exit 2"
grep -q "unknown option --fly" "$OUT/bad_flag.err" || fail "no message for the unknown flag"
grep -q "usage:" "$OUT/bad_flag.err" || fail "no usage text"

run_game bad_value --headless --seconds soon
[ $? -eq 2 ] || fail "bad value should exit 2"

# A data folder below a plain file can never be created.
touch "$OUT/plainfile"
run_game bad_dir --headless --seconds 0.1 --data-dir "$OUT/plainfile/data"
[ $? -eq 1 ] || fail "an unusable data folder should exit 1"
grep -q "$OUT/plainfile/data" "$OUT/bad_dir.err" || fail "the message should name the folder"

# A damaged preferences file is moved aside and the game goes on.
mkdir -p "$OUT/data"
echo "{broken" >"$OUT/data/prefs.json"
run_game corrupt_prefs --headless --seconds 0.1 --data-dir "$OUT/data" || fail "damaged prefs should not stop the game"
[ -f "$OUT/data/prefs.json.corrupt" ] || fail "damaged prefs were not moved aside"


# No display and no --headless: a clear hint and exit 1.
(
    unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER
    run_game no_display --seconds 0.1 --data-dir "$OUT/data"
    [ $? -eq 1 ] || fail "no display should exit 1"
    grep -q -- "--headless" "$OUT/no_display.err" || fail "the message should suggest --headless"
) || exit 1
echo "no display: ok"
echo "cli errors: ok"
