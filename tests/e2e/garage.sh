# The start-up and the garage on a fresh data folder, through the UI: buy the first vehicle, play
# level 1 until the run ends, come back to the garage with the run's coins, buy an engine
# upgrade, quit with the back key; a second process on the same folder finds it all again.
source "$(dirname "$0")/lib.sh"
cd "$OUT"

# The garage groups digits in threes with spaces.
grouped() { echo "$1" | rev | sed 's/\([0-9]\{3\}\)/\1 /g; s/ $//' | rev; }
profile_coins() { tail -n 1 "$OUT/$1.out" | grep -o '"profile":{[^}]*}' | grep -o '"coins":[0-9]*' | cut -d: -f2; }

# The run alone first: runs are reproducible with the same seed and inputs, so its coins are the
# ones the full run below must show on the garage counter.
run_game run --headless --seed 5 --data-dir "$OUT/run-data" --script "$HERE/garage.txt" || fail "the run failed"
[ "$(json_field run died)" = "true" ] || fail "the run did not end"
[ "$(json_field run scene)" = "2" ] || fail "the run should end in level 1"
runCoins=$(json_field run coins)
[ -n "$runCoins" ] && [ "$runCoins" -ge 200 ] || fail "the run collected too few coins for an upgrade ($runCoins)"
[ "$(profile_coins run)" = "$runCoins" ] || fail "the profile does not hold the run's coins"
for p in startup garage drivers levels shop buy-confirm death; do
    [ "$(png_size "$OUT/$p.png")" = "1280x720" ] || fail "no picture $p.png"
done

# The first engine step of a new vehicle costs 200; the next one 350.
left=$((runCoins - 200))
cat "$HERE/garage.txt" >"$OUT/first.txt"
cat >>"$OUT/first.txt" <<SCRIPT
tap ButtonMenuDeath
wait-scene 1 20
wait-for ButtonPlay 20
expect-text CoinText $(grouped "$runCoins")
screenshot garage-after-run.png
expect-text EnginePriceText 200
tap UpgradeEngine
wait 0.2
screenshot upgrade-confirm.png
tap UpgradeEngine
expect-text CoinText $(grouped "$left")
expect-text EnginePriceText 350
key escape
wait-for ButtonExitYes 5
screenshot exit.png
tap ButtonExitYes
# The answer quits the game: nothing after it runs.
wait 2
expect-scene 99
SCRIPT
run_game first --headless --seed 5 --data-dir "$OUT/data" --script "$OUT/first.txt" || fail "first run failed"
[ "$(profile_coins first)" = "$left" ] || fail "the first run should leave $left coins"

cat >"$OUT/second.txt" <<SCRIPT
wait-scene 1 60
wait-for ButtonPlay 20
# Vehicle 1 is owned (no price box), its engine upgraded, the coins as they were left.
expect-absent BoxVehicle1
expect-text CoinText $(grouped "$left")
expect-text EnginePriceText 350
screenshot garage-second.png
# ... and selected: the play button starts level 1.
tap ButtonPlay
wait-scene 2 20
quit
SCRIPT
run_game second --headless --data-dir "$OUT/data" --script "$OUT/second.txt" || fail "second run failed"
echo "garage: bought vehicle 1, run coins $runCoins, $left left after the engine upgrade"
