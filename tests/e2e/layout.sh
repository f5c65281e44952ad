# Every screen a player meets, at the screen shapes phones and desktops have: 4:3 (the smallest
# window and a tablet), 16:9, 19.5:9 and 20:9. At each one the start-up, the garage with each of
# its panels and the shop, a level, the pause window and the game-over panel are looked at:
# reachable controls lie on screen and apart, texts fit their boxes (expect-layout). A picture of
# each screen is kept in the output folder for people to look at. A signed-in player's garage
# after a run shows the ad banner: the garage lies above it, and a tap on it is the banner's.
source "$(dirname "$0")/lib.sh"
source "$HERE/lib_server.sh"
cd "$OUT"

SIZES=${LAYOUT_SIZES:-"800x600 1024x768 1280x720 2340x1080 2400x1080"}

screens_script() {  # screens_script FILE SIZE
    cat >"$1" <<SCRIPT
wait 0.4
expect-layout
screenshot $2-startup.png
wait-scene 1 60
wait-for ButtonPlay 20
wait 0.3
expect-layout
screenshot $2-garage.png
tap ButtonCharacters
wait 0.5
expect-layout
screenshot $2-drivers.png
tap ButtonLevels
wait 0.5
expect-layout
screenshot $2-levels.png
tap ButtonShop
wait 0.6
expect-layout
screenshot $2-shop.png
tap ButtonBack
wait 0.4
tap BoxVehicle1
wait 0.3
expect-layout
screenshot $2-buy-confirm.png
tap BoxVehicle1
wait 0.3
tap ButtonPlay
wait-scene 2 20
wait 1.5
expect-layout
screenshot $2-level.png
tap ButtonPause
wait 0.6
expect-layout
screenshot $2-pause.png
tap ButtonResume
wait 0.5
drive 8
hold ButtonBrake 150
wait-for ButtonMenuDeath 30
wait 0.6
expect-layout
screenshot $2-gameover.png
quit
SCRIPT
}

for size in $SIZES; do
    screens_script "$OUT/screens-$size.txt" "$size"
    run_game "screens-$size" --headless --seed 5 --size "$size" --data-dir "$OUT/data-$size" \
        --script "$OUT/screens-$size.txt" || fail "layout at $size: $(grep 'layout:\|script' "$OUT/screens-$size.err" | head -n 8)"
    for p in startup garage drivers levels shop buy-confirm level pause gameover; do
        [ "$(png_size "$OUT/$size-$p.png")" = "$size" ] || fail "no picture $size-$p.png"
    done
done

# The garage after a run with the banner shown (ads need a signed-in player and the remote switch).
# An interstitial may follow the run: its countdown is let pass and it is closed before the checks.
start_server '{"useAds":"yes"}'
url=$(server_url)
for size in ${BANNER_SIZES:-800x600 1280x720 2400x1080}; do
    cat >"$OUT/banner-$size.txt" <<SCRIPT
wait-scene 1 60
wait-real 3
tap-if-shown ButtonCloseDaily
wait-for ButtonPlay 20
tap BoxVehicle1
wait 0.2
tap BoxVehicle1
tap ButtonPlay
wait-scene 2 20
wait 1
drive 6
hold ButtonBrake 150
wait-for ButtonMenuDeath 30
tap ButtonMenuDeath
wait-scene 1 20
wait-real 2
wait 6
tap-if-shown AdCloseButton
wait 0.5
wait-for ButtonPlay 20
wait-real 2
wait 2
tap-if-shown AdCloseButton
wait 0.5
wait-for AdBanner 10
expect-layout
screenshot $size-garage-banner.png
tap AdBanner
wait 0.3
expect-scene 1
key escape
wait 0.5
wait-for ButtonExitNo 5
screenshot $size-exit-over-banner.png
tap ButtonExitNo
wait 0.5
quit
SCRIPT
    run_game "banner-$size" --headless --seed 5 --size "$size" --data-dir "$OUT/b-$size" --backend "$url" \
        --account "b$size" --script "$OUT/banner-$size.txt" ||
        fail "banner at $size: $(grep 'layout:\|script' "$OUT/banner-$size.err" | head -n 8)"
    grep -q "banner 'rovanta-banner-bottom' clicked" "$OUT/banner-$size.err" ||
        fail "at $size the tap on the banner did not reach the ad network"
    [ "$(png_size "$OUT/$size-garage-banner.png")" = "$size" ] || fail "no picture $size-garage-banner.png"
done
echo "layout: $(echo $SIZES | wc -w) sizes checked, banner at ${BANNER_SIZES:-3 sizes}"
