# A dev run of level 1 with the first vehicle and driver: the bot drives for a minute over the
# streamed hills, picks up coins, and the coins reach the profile.
source "$(dirname "$0")/lib.sh"
cat >"$OUT/drive.txt" <<SCRIPT
wait 1
expect-scene 2
drive 60
screenshot $OUT/level1.png
quit
SCRIPT
run_game play --headless --dev --play 1:1:1 --seed 5 --data-dir "$OUT/data" --script "$OUT/drive.txt" || fail "level run failed"
distance=$(json_field play maxDistance)
coins=$(json_field play coins)
awk -v d="$distance" 'BEGIN { exit !(d > 100) }' || fail "the car should cover more than 100 m in a minute, got '$distance'"
awk -v c="$coins" 'BEGIN { exit !(c > 0) }' || fail "the run should collect coins, got '$coins'"
profile_coins=$(tail -n 1 "$OUT/play.out" | grep -o '"profile":{[^}]*}' | grep -o '"coins":[0-9]*' | cut -d: -f2)
[ "${profile_coins:-0}" -gt 1000 ] || fail "the profile should hold the new player's 1000 coins plus the run's, got '$profile_coins'"
[ -s "$OUT/data/newPlayer.data" ] || fail "the profile was not saved"
[ "$(png_size "$OUT/level1.png")" = "1280x720" ] || fail "no picture of the run"
echo "play level: distance=$distance coins=$coins profile=$profile_coins"

# A run that ends: a short drive, then the engine idles until the tank is dry. The game-over
# panel shows and the level and driver statistics are saved.
mkdir -p "$OUT/before"
cp "$OUT"/data/level*.data "$OUT"/data/character*.data "$OUT/before/"
cat >"$OUT/die.txt" <<SCRIPT
wait 1
drive 10
wait 300
screenshot $OUT/death.png
quit
SCRIPT
run_game die --headless --dev --play 1:1:1 --seed 5 --data-dir "$OUT/data" --script "$OUT/die.txt" || fail "the ending run failed"
[ "$(json_field die died)" = "true" ] || fail "the run should have ended"
changed=0
for f in "$OUT"/before/*.data; do
    cmp -s "$f" "$OUT/data/$(basename "$f")" || changed=$((changed + 1))
done
[ "$changed" -ge 2 ] || fail "the level and driver records should be saved after the run (changed: $changed)"
[ -s "$OUT/death.png" ] || fail "no picture of the game-over panel"
echo "run end: died, $changed records saved"
