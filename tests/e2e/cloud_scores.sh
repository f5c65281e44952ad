# Account A signs in against a local backend, buys the first vehicle and plays level 1 to the end
# of the run: its score rows appear in the database with the right value types, and its profile
# and records are in its cloud folder.
source "$(dirname "$0")/lib.sh"
source "$HERE/lib_server.sh"
start_server

cat >"$OUT/play.txt" <<SCRIPT
wait-scene 1
# The opening overlay goes after a second; the daily reward may open once the clock is in.
wait 2
wait-real 1
tap-if-shown ButtonCloseDaily
wait 1
expect-text CoinText 1 000
screenshot $OUT/garage.png
tap BoxVehicle1
tap BoxVehicle1
tap ButtonPlay
wait 1
expect-scene 2
drive 10
# The engine idles until the tank is dry: the run ends and reports.
wait 300
wait-real 2
quit
SCRIPT
run_game a --headless --seed 5 --data-dir "$OUT/a" --backend "$(server_url)" --account a \
    --script "$OUT/play.txt" || fail "account A's run failed"
[ "$(json_field a died)" = "true" ] || fail "the run should have ended"

token=$(player_token "$OUT/a/device-account-a.json")
uid=$(player_id "$token")
[ ${#uid} -eq 28 ] || fail "account A has no 28-character cloud user id: '$uid'"
profile_coins=$(tail -n 1 "$OUT/a.out" | grep -o '"profile":{[^}]*}' | grep -o '"coins":[0-9]*' | cut -d: -f2)

# Coins are whole numbers, the name a string, the distance a whole number.
all=$(db_get "users/AllTimeScores/$uid")
echo "$all" | grep -q "^{\"currentCoins\":$profile_coins,\"[a-z]*Username\":\"[^\"]*\"}$" ||
    fail "all-time row should hold the profile's $profile_coins coins and a name: $all"
season=$(db_get "users/DecUScores/$uid")
echo "$season" | grep -q '^{"currentCoins":[0-9][0-9]*,"[a-z]*Username":"[^"]*"}$' ||
    fail "season row malformed: $season"
map=$(db_get "users/DecUMap1/$uid")
echo "$map" | grep -q '^{"[a-z]*Username":"[^"]*","maxDistance":[1-9][0-9]*}$' ||
    fail "level 1 distance row malformed: $map"
for other in 2 3 4 5; do
    [ "$(db_get "users/DecUMap$other/$uid")" = "null" ] || fail "level $other was not played but has a row"
done

# The cloud folder holds exactly what was saved locally.
for f in newPlayer.data vehicle0.data level0.data; do
    [ -s "$OUT/a/$f" ] || fail "no local $f"
    file_get "$token" "user/$uid/$f" "$OUT/cloud-$f" || fail "no $f in the cloud folder of $uid"
    cmp -s "$OUT/a/$f" "$OUT/cloud-$f" || fail "cloud $f differs from the local file"
done
echo "cloud scores: $uid all-time $all; $map"
