# The start-up and the garage on a fresh data folder: buy the first vehicle, play level 1, and
# find the purchase and the run's coins again in a second process on the same folder.
source "$(dirname "$0")/lib.sh"
cd "$OUT"
run_game first --headless --seed 5 --data-dir "$OUT/data" --script "$HERE/garage.txt" || fail "first run failed"
[ "$(png_size "$OUT/garage.png")" = "1280x720" ] || fail "no picture of the garage"
coins=$(tail -n 1 "$OUT/first.out" | grep -o '"profile":{[^}]*}' | grep -o '"coins":[0-9]*' | cut -d: -f2)
[ -n "$coins" ] || fail "the first run reports no profile"
[ "$(json_field first scene)" = "2" ] || fail "the first run should end in level 1"

# The garage groups digits in threes with spaces.
shown=$(echo "$coins" | rev | sed 's/\([0-9]\{3\}\)/\1 /g; s/ $//' | rev)
cat >"$OUT/second.txt" <<SCRIPT
wait 1.5
expect-scene 1
wait 1.5
expect-text CoinText $shown
# Vehicle 1 is owned and selected, so the play button now starts level 1.
tap ButtonPlay
wait 1
expect-scene 2
quit
SCRIPT
run_game second --headless --data-dir "$OUT/data" --script "$OUT/second.txt" || fail "second run failed"
echo "garage: bought vehicle 1, coins after the run $coins"
