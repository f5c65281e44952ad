# Ads and gem packs against a local backend (ads and purchases need a signed-in player): a run that
# runs dry is revived by the rewarded ad once its countdown has finished, and drives on with a full
# tank; a gem pack bought through the desktop store is credited once, also when the store left it
# pending until the next start.
source "$(dirname "$0")/lib.sh"
source "$HERE/lib_server.sh"
cd "$OUT"

profile_field() { tail -n 1 "$OUT/$1.out" | grep -o '"profile":{[^}]*}' | grep -o "\"$2\":[0-9]*" | cut -d: -f2; }

start_server '{"useAds":"yes"}'
url=$(server_url)

# --- the revive ------------------------------------------------------------------------------
run_game revive --headless --seed 5 --data-dir "$OUT/r" --backend "$url" --account r \
    --script "$HERE/monetisation.txt" || fail "the revive run failed"
[ "$(json_field revive scene)" = "2" ] || fail "the revive run should still be in level 1"
[ "$(json_field revive died)" = "false" ] || fail "the car did not drive on after the rewarded ad"
for p in death-revive rewarded-ad rewarded-earned revived; do
    [ "$(png_size "$OUT/$p.png")" = "1280x720" ] || fail "no picture $p.png"
done

# Closing the ad before its countdown ends revives nothing.
sed -n '1,/^screenshot rewarded-ad.png$/p' "$HERE/monetisation.txt" >"$OUT/early.txt"
printf 'tap AdCloseButton\nwait 3\nquit\n' >>"$OUT/early.txt"
run_game early --headless --seed 5 --data-dir "$OUT/e" --backend "$url" --account e --script "$OUT/early.txt" ||
    fail "the early-close run failed"
[ "$(json_field early died)" = "true" ] || fail "an ad closed early must not revive the car"

# --- gem packs -------------------------------------------------------------------------------
shop_script() {  # shop_script FILE NAME PACK
    cat >"$1" <<SCRIPT
wait-scene 1 60
wait-real 3
tap-if-shown ButtonCloseDaily
wait-for ButtonPlay 20
tap ButtonShop
wait 0.5
wait-for $3 10
tap $3
wait 0.3
screenshot $2-dialog.png
tap StoreConfirm
wait 0.5
wait-real 1
wait 0.5
quit
SCRIPT
}
start_only() {  # start_only FILE: a start that only lets pending purchases arrive
    printf 'wait-scene 1 60\nwait-real 3\nwait 1\nquit\n' >"$1"
}

# A completed purchase: gem450 credits 2800 gems on top of the 10 a new profile starts with.
shop_script "$OUT/buy.txt" buy BuyGems3
run_game buy --headless --data-dir "$OUT/g" --backend "$url" --account g --script "$OUT/buy.txt" ||
    fail "the gem pack purchase failed"
[ "$(profile_field buy gems)" = "2810" ] || fail "gem450 should credit 2800 gems (profile: $(tail -n 1 buy.out))"
start_only "$OUT/again.txt"
run_game again --headless --data-dir "$OUT/g" --backend "$url" --account g --script "$OUT/again.txt" ||
    fail "the start after the purchase failed"
[ "$(profile_field again gems)" = "2810" ] || fail "a completed purchase was credited again"

# The store told to leave purchases pending (its catalogue says so): nothing now, 930 at the next
# start, and only then.
mkdir -p "$OUT/assets"
cp -r "$HERE/../../assets/." "$OUT/assets/"
sed -i 's/"purchaseOutcome": *"[a-z]*"/"purchaseOutcome": "pending"/' "$OUT/assets/store_catalog.json"
grep -q '"purchaseOutcome": "pending"' "$OUT/assets/store_catalog.json" || fail "could not set the pending outcome"
shop_script "$OUT/pending.txt" pending BuyGems2
ROVANTA_ASSETS="$OUT/assets" run_game pending --headless --data-dir "$OUT/g" --backend "$url" --account g \
    --script "$OUT/pending.txt" || fail "the pending purchase run failed"
[ "$(profile_field pending gems)" = "2810" ] || fail "a pending purchase must not be credited yet"
grep -q gem150 "$OUT/g/store_pending.json" || fail "the pending purchase was not kept"
for n in 1 2; do
    start_only "$OUT/next$n.txt"
    run_game next$n --headless --data-dir "$OUT/g" --backend "$url" --account g --script "$OUT/next$n.txt" ||
        fail "start $n after the pending purchase failed"
    [ "$(profile_field next$n gems)" = "3740" ] || fail "start $n: the pending gem150 should be credited once (930)"
done
echo "monetisation: revived by the rewarded ad; gem450 credited once; pending gem150 credited once at the next start"
