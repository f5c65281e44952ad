# What a new player runs into first, through the real game: PLAY with no vehicle says why; a tap on
# a locked vehicle's picture opens its purchase; the back key closes the shop, a pending purchase
# and the daily window (never the quit window behind them); after a switch to Romanian the daily
# tiles read "Ziua"; the Tuning panel and the upgrade bar show the same next price for every
# vehicle; the pause window names the desktop keys; the game-over title says why the run ended.
source "$(dirname "$0")/lib.sh"
source "$HERE/lib_server.sh"
cd "$OUT"

# Signed in, so the daily calendar runs (it opens by itself for a new player).
start_server '{"useDaily":"yes"}'
url=$(server_url)

cat >"$OUT/edges.txt" <<'SCRIPT'
wait-scene 1 60
wait-real 3
# The daily window, closed by the back key; no quit window behind it.
wait-for ButtonClaim 30
wait 0.3
key escape
wait 0.4
expect-absent DailyCard
expect-absent ExitPanel
# In Romanian the calendar's tiles follow.
wait-for ButtonPlay 20
tap ButtonLanguage
wait 0.3
tap ButtonDaily
wait 0.5
wait-for ButtonClaim 5
expect-text TileDay Ziua 1
screenshot daily-romanian.png
tap ButtonCloseDaily
wait 0.4
tap ButtonLanguage
wait 0.3
tap ButtonPlay
wait 0.3
expect-scene 1
expect-text PlayHintText Buy a vehicle first: tap its price
screenshot play-why.png
# The shop, closed by the back key; no quit window.
tap ButtonShop
wait 0.5
key escape
wait 0.4
expect-absent ScrollShopGems
expect-absent ExitPanel
# The picture of a locked vehicle opens its purchase (the cancel button shows); back cancels it.
expect-absent BuyCancel
tap ButtonVehicle1
wait 0.3
wait-for BuyCancel 2
screenshot picture-buys.png
key escape
wait 0.3
expect-absent BuyCancel
expect-absent ExitPanel
# The same next price in the Tuning panel and on the upgrade buttons, owned vehicle or not.
expect-text EnginePriceText 200
expect-text UpgradeEnginePrice 200
tap NextVehicle
wait 0.8
expect-text EnginePriceText 200
expect-text UpgradeEnginePrice 200
tap PrevVehicle
wait 0.8
# With nothing open the back key offers to quit.
key escape
wait 0.4
wait-for ButtonExitNo 5
tap ButtonExitNo
wait 0.4
# Buy the first vehicle and play: the pause window names the keys, the game-over title the reason.
tap BoxVehicle1
wait 0.2
tap BoxVehicle1
wait 0.3
tap ButtonPlay
wait-scene 2 20
wait 1
tap ButtonPause
wait 0.5
expect-text PauseKeys Keys: Right/Up gas · Left/Down brake · B boost
expect-text PauseKeys2 G god mode · P pause · Esc back
tap ButtonResume
wait 0.5
drive 6
hold ButtonBrake 150
wait-for ButtonMenuDeath 30
wait 0.5
expect-text DeathTitle Out of fuel
screenshot out-of-fuel.png
quit
SCRIPT
run_game edges --headless --seed 5 --data-dir "$OUT/data" --backend "$url" --account edges --script "$OUT/edges.txt" ||
    fail "$(grep 'script' "$OUT/edges.err" | tail -n 2)"
for p in play-why picture-buys daily-romanian out-of-fuel; do
    [ "$(png_size "$OUT/$p.png")" = "1280x720" ] || fail "no picture $p.png"
done
echo "rough edges: all checks passed"
