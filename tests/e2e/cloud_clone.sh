# A profile that belongs to account A, opened while signed in to account B: the clone-account
# window shows, and from then on nothing is written: no local file changes, nothing lands in B's
# cloud folder and B gets no score rows.
source "$(dirname "$0")/lib.sh"
source "$HERE/lib_server.sh"
start_server

cat >"$OUT/first.txt" <<SCRIPT
wait-scene 1
wait 2
wait-real 1
tap-if-shown ButtonCloseDaily
wait 1
tap BoxVehicle1
tap BoxVehicle1
wait-real 2
quit
SCRIPT
run_game a --headless --seed 5 --data-dir "$OUT/data" --backend "$(server_url)" --account a \
    --script "$OUT/first.txt" || fail "account A's start failed"
( cd "$OUT/data" && md5sum ./*.data ) >"$OUT/before.md5"

cat >"$OUT/clone.txt" <<SCRIPT
wait-scene 1
wait 2
wait-real 1
tap-if-shown ButtonCloseDaily
wait 1
screenshot $OUT/clone.png
expect-text VersionControlText Account doesn't match data. Please reinstall the application or change your account
wait-real 2
quit
SCRIPT
run_game b --headless --seed 5 --data-dir "$OUT/data" --backend "$(server_url)" --account b \
    --script "$OUT/clone.txt" || fail "the clone-account window did not show"
( cd "$OUT/data" && md5sum -c --quiet "$OUT/before.md5" ) || fail "a save file changed under another account"
b_token=$(player_token "$OUT/data/device-account-b.json")
b_uid=$(player_id "$b_token")
if file_get "$b_token" "user/$b_uid/newPlayer.data" "$OUT/b-newPlayer.data" 2>/dev/null; then
    fail "B's cloud folder received a profile"
fi
[ "$(db_get "users/AllTimeScores/$b_uid")" = "null" ] || fail "B got a score row"
[ "$(db_get "users/RefDb/$b_uid")" = "null" ] || fail "B's referral node was written"
echo "cloud clone: A's profile under B showed the window and wrote nothing"
