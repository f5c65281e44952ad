# A fresh install signed in to account A gets A's profile and catalogue back from the cloud:
# A buys the first vehicle on one device; a second data folder with the same device account
# (a new phone, the same player) starts with A's coins and the vehicle owned.
source "$(dirname "$0")/lib.sh"
source "$HERE/lib_server.sh"
start_server

buy_first_vehicle_script >"$OUT/buy.txt"
run_game first --headless --seed 5 --data-dir "$OUT/first" --backend "$(server_url)" --account a \
    --script "$OUT/buy.txt" || fail "account A's first device failed"
token=$(player_token "$OUT/first/device-account-a.json")
uid=$(player_id "$token")
file_get "$token" "user/$uid/newPlayer.data" "$OUT/cloud-newPlayer.data" || fail "A's profile is not in the cloud"
file_get "$token" "user/$uid/vehicle0.data" "$OUT/cloud-vehicle0.data" || fail "A's vehicle is not in the cloud"

# The new device: nothing but the account.
mkdir -p "$OUT/second"
cp "$OUT/first/device-account-a.json" "$OUT/second/"
chmod 600 "$OUT/second/device-account-a.json"
cat >"$OUT/restore.txt" <<SCRIPT
wait-scene 1
wait 2
wait-real 1
tap-if-shown ButtonCloseDaily
wait 1
screenshot $OUT/restored.png
expect-text CoinText 0
# Vehicle 1 came back owned and selected: the play button starts level 1.
tap ButtonPlay
wait 1
expect-scene 2
quit
SCRIPT
run_game second --headless --seed 6 --data-dir "$OUT/second" --backend "$(server_url)" --account a \
    --script "$OUT/restore.txt" || fail "the fresh install did not restore A's profile"
cmp -s "$OUT/cloud-newPlayer.data" "$OUT/second/newPlayerCLOUD.data" ||
    fail "the downloaded copy differs from the cloud file"
[ -s "$OUT/second/newPlayer.data" ] && [ -s "$OUT/second/vehicle0.data" ] ||
    fail "the restored profile and vehicle were not saved locally"
echo "cloud restore: $uid restored on a fresh install"
