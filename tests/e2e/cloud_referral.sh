# An invitation between two accounts against a local backend. B, started through A's invitation
# link, is paid 50 000 once and marks its referral status; A's next start pays A 50 000 once and
# the entry reads "no"; later starts of either pay nothing.
source "$(dirname "$0")/lib.sh"
source "$HERE/lib_server.sh"
start_server

cat >"$OUT/visit.txt" <<SCRIPT
wait-scene 1
wait 2
wait-real 1
tap-if-shown ButtonCloseDaily
# The referral check looks once a second; its writes take real time.
wait 3
wait-real 2
wait 1
quit
SCRIPT
coins_of() { tail -n 1 "$OUT/$1.out" | grep -o '"profile":{[^}]*}' | grep -o '"coins":[0-9]*' | cut -d: -f2; }
visit() {  # visit LOG ACCOUNT [ARGS...]
    local log=$1 account=$2
    shift 2
    run_game "$log" --headless --seed 5 --data-dir "$OUT/$account" --backend "$(server_url)" --account "$account" \
        --script "$OUT/visit.txt" "$@" || fail "$log: the start failed"
}

visit a1 a
a_token=$(player_token "$OUT/a/device-account-a.json")
a_uid=$(player_id "$a_token")
a_before=$(coins_of a1)

# A's link as the share button builds it: the store page naming A, inside the link domain's
# long form, as another phone's link service would open it.
store="https://store.rovanta.example/apps/details?id=com.rovanta.game"
enc() { printf '%s' "$1" | sed 's/%/%25/g; s/:/%3A/g; s#/#%2F#g; s/?/%3F/g; s/=/%3D/g; s/&/%26/g'; }
link="https://invite.rovanta.example/?link=$(enc "$store/&invitedby=$a_uid")&apn=com.rovanta.game&afl=$(enc "$store")&amv=67"

visit b1 b --link "$link"
b_token=$(player_token "$OUT/b/device-account-b.json")
b_uid=$(player_id "$b_token")
b_after=$(coins_of b1)
[ "$b_after" = "51000" ] || fail "B should start with 1000 + 50000 coins, has '$b_after'"
[ "$(db_get "users/RefDb/$b_uid/referStatus")" = '{"claimedReferral":"yes"}' ] ||
    fail "B's referral status is not marked: $(db_get "users/RefDb/$b_uid/referStatus")"
[ "$(db_get "users/RefDb/$a_uid/referrals")" = "{\"$b_uid\":{\"rewardAvailable\":\"yes\"}}" ] ||
    fail "B is not filed under A: $(db_get "users/RefDb/$a_uid/referrals")"

visit a2 a
[ "$(coins_of a2)" = "$((a_before + 50000))" ] || fail "A should be paid 50000 once: $a_before -> $(coins_of a2)"
[ "$(db_get "users/RefDb/$a_uid/referrals/$b_uid")" = '{"rewardAvailable":"no"}' ] ||
    fail "A's entry for B should read no: $(db_get "users/RefDb/$a_uid/referrals/$b_uid")"

visit a3 a
[ "$(coins_of a3)" = "$(coins_of a2)" ] || fail "A was paid again: $(coins_of a2) -> $(coins_of a3)"
visit b2 b --link "$link"
[ "$(coins_of b2)" = "$b_after" ] || fail "B was paid again: $b_after -> $(coins_of b2)"
echo "cloud referral: B ($b_uid) paid once, A ($a_uid) paid once, entry spent"
