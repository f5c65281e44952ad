# Every level with the first vehicle and driver: two minutes of the drive bot collect coins and
# get past a distance floor set well below what the level's ground allows. Then a long run of
# a fast vehicle on level 1 keeps what the track holds alive bounded.
source "$(dirname "$0")/lib.sh"

# Floors in metres, about two thirds of the measured distance (seed 5: 575, 618, 549, 491, 467):
# the first vehicle, new, ends before each level's big hill or on it, before 1 000 m.
floors=(0 380 410 365 325 310)
# 1.5 s steps after 32 s of driving to the first roadside scene of each level (with seed 7).
look_steps=(0 3 2 3 6 10)

for level in 1 2 3 4 5; do
    cat >"$OUT/drive$level.txt" <<SCRIPT
wait 1
expect-scene $((level + 1))
drive 120
quit
SCRIPT
    run_game "level$level" --headless --dev --play "$level:1:1" --seed 5 --data-dir "$OUT/data$level" \
        --script "$OUT/drive$level.txt" || fail "level $level run failed"
    grep -qE "Level (terrain|placement|ground material) refused" "$OUT/level$level.err" && fail "level $level: part of its level file was refused"
    distance=$(json_field "level$level" maxDistance)
    coins=$(json_field "level$level" coins)
    awk -v c="$coins" 'BEGIN { exit !(c > 0) }' || fail "level $level: the run should collect coins, got '$coins'"
    awk -v d="$distance" -v f="${floors[$level]}" 'BEGIN { exit !(d > f) }' ||
        fail "level $level: the car should pass ${floors[$level]} m in two minutes, got '$distance'"
    echo "level $level: distance=$distance coins=$coins died=$(json_field "level$level" died)"

    # A look at the level at its first scenic stretch, about 330 m in, where its props stand
    # and its roadside scene waits: hills, background, scenery, the event, pickups, car and HUD.
    # Seed 7 is one whose rolls show every level's event there; the steps match how the moment
    # was found (32 s, then 1.5 s steps).
    {
        echo "wait 1"
        echo "drive 32"
        for ((i = 0; i < ${look_steps[$level]}; i++)); do echo "drive 1.5"; done
        echo "screenshot $OUT/level$level.png"
        echo "quit"
    } >"$OUT/look$level.txt"
    run_game "look$level" --headless --dev --play "$level:1:1" --seed 7 --data-dir "$OUT/look$level" \
        --script "$OUT/look$level.txt" || fail "level $level picture run failed"
    grep -qE "Level (terrain|placement|ground material) refused" "$OUT/look$level.err" && fail "level $level: part of its level file was refused"
    [ "$(png_size "$OUT/level$level.png")" = "1280x720" ] || fail "no picture of level $level"
done
for a in 1 2 3 4 5; do
    for b in 1 2 3 4 5; do
        [ "$a" -lt "$b" ] && cmp -s "$OUT/level$a.png" "$OUT/level$b.png" && fail "levels $a and $b look the same"
    done
done

# God mode takes the new profile's god time when switched on.
cat >"$OUT/god.txt" <<SCRIPT
wait 1
tap ButtonGodMode
wait 1
quit
SCRIPT
run_game god --headless --dev --play 1:8:1 --seed 5 --data-dir "$OUT/god" --script "$OUT/god.txt" || fail "god-mode run failed"
[ "$(json_field god god)" = "true" ] || fail "god mode should be on after tapping its button"

# The long run: the fast Bolt, god mode on from the start for as long as the profile's time lasts
# (pickups add to it), then on fuel, over level 1's big hill until the summit of its last stage
# stops it (about 1 700 m). Over the run the streamed pieces, the placed objects (with their
# parked copies) and all objects stay about what one screen needs. A run of several kilometres
# with a fully upgraded car checks the same bounds in test_driving (LongStream).
cat >"$OUT/long.txt" <<SCRIPT
wait 1
watch-live
tap ButtonGodMode
drive 800
quit
SCRIPT
run_game long --headless --dev --play 1:7:1 --seed 5 --data-dir "$OUT/long" --script "$OUT/long.txt" || fail "long run failed"
distance=$(json_field long maxDistance)
pieces=$(json_field long maxTerrainPieces)
placed=$(json_field long maxPlacedObjects)
pooled=$(json_field long maxPooledObjects)
objects=$(json_field long maxGameObjects)
awk -v d="$distance" 'BEGIN { exit !(d >= 1200) }' || fail "the long run should pass 1 200 m, got '$distance'"
[ -n "$pieces" ] && [ "$pieces" -ge 2 ] && [ "$pieces" -le 16 ] || fail "live terrain pieces should stay 2..16, max '$pieces'"
[ -n "$placed" ] && [ "$placed" -ge 1 ] && [ "$placed" -le 60 ] || fail "placed objects should stay 1..60, max '$placed'"
[ -n "$pooled" ] && [ "$pooled" -le 80 ] || fail "pooled copies should stay within 80, max '$pooled'"
[ -n "$objects" ] && [ "$objects" -le 800 ] || fail "live objects should stay within 800, max '$objects'"
echo "long run: distance=$distance maxTerrainPieces=$pieces maxPlacedObjects=$placed maxPooledObjects=$pooled maxGameObjects=$objects"
