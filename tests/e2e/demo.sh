# The demo car drives right for ten simulated seconds.
source "$(dirname "$0")/lib.sh"
run_game demo --headless --scene demo --seconds 10 --data-dir "$OUT/data" || fail "demo run failed"
x=$(json_field demo carX)
frames=$(json_field demo frames)
[ "$frames" = "600" ] || fail "expected 600 frames, got '$frames'"
awk -v x="$x" 'BEGIN { exit !(x > 0) }' || fail "car x should be > 0, got '$x'"
echo "demo: carX=$x"
