# Daily rewards against a local backend: a new signed-in player with useDaily "yes" sees the window
# open by itself, claims day 1 and is paid; with the backend's clock 25 hours on, the window offers
# day 2; 50 hours on (a day missed), day 1 again.
source "$(dirname "$0")/lib.sh"
source "$HERE/lib_server.sh"
cd "$OUT"

profile_field() { tail -n 1 "$OUT/$1.out" | grep -o '"profile":{[^}]*}' | grep -o "\"$2\":[0-9]*" | cut -d: -f2; }

start_server '{"useDaily":"yes"}'
url=$(server_url)

# A start that waits for the window, screenshots it, claims whatever day it offers and collects.
claim_script() {  # claim_script FILE NAME DAY
    cat >"$1" <<SCRIPT
wait-scene 1 60
# The clock and the remote settings come back in real time while headless frames race ahead.
wait-real 3
wait-for ButtonClaim 30
wait 0.5
expect-text DailyTimeLeft You can claim now
screenshot $2-window.png
tap ButtonClaim
wait 0.3
screenshot $2-reward.png
tap ButtonResumeReward
wait 0.3
expect-absent DailyRewardsCanvas
tap ButtonDaily
wait 0.3
expect-text DailyTimeLeft 23:59:59
screenshot $2-countdown.png
tap ButtonCloseDaily
quit
SCRIPT
}

# Day 1 for a new player: 1000 coins on top of the 1000 a new profile starts with.
claim_script "$OUT/day1.txt" day1
run_game day1 --headless --data-dir "$OUT/p" --backend "$url" --account p --script "$OUT/day1.txt" ||
    fail "day 1 was not offered or not claimed"
[ "$(profile_field day1 coins)" = "2000" ] || fail "day 1 should pay 1000 coins (profile: $(tail -n 1 day1.out))"
grep -q '"LastReward"' "$OUT/p/prefs.json" || fail "the claim was not stored"
grep -q '"Daily Reward 2"' "$OUT/p/notifications.json" || fail "no reminder for day 2 was scheduled"

# 25 hours later by the backend's clock (the device clock plays no part): day 2, 5 gems.
set_clock $((25 * 3600))
gems=$(profile_field day1 gems)
claim_script "$OUT/day2.txt" day2
run_game day2 --headless --data-dir "$OUT/p" --backend "$url" --account p --script "$OUT/day2.txt" ||
    fail "day 2 was not offered 25 hours later"
[ "$(profile_field day2 gems)" = "$((gems + 5))" ] || fail "day 2 should pay 5 gems"

# 50 hours after the day-2 claim a day was missed: day 1 again (1000 coins more).
set_clock $((75 * 3600))
coins=$(profile_field day2 coins)
claim_script "$OUT/again.txt" again
run_game again --headless --data-dir "$OUT/p" --backend "$url" --account p --script "$OUT/again.txt" ||
    fail "the calendar did not start over after a missed day"
[ "$(profile_field again coins)" = "$((coins + 1000))" ] || fail "a missed day should offer day 1 again"

# Within the same day nothing waits: the window stays closed and the garage opens as usual.
cat >"$OUT/closed.txt" <<SCRIPT
wait-scene 1 60
wait-real 3
wait 1
expect-absent DailyRewardsCanvas
tap ButtonDaily
wait 0.3
expect-absent ButtonClaim
screenshot closed-countdown.png
quit
SCRIPT
run_game closed --headless --data-dir "$OUT/p" --backend "$url" --account p --script "$OUT/closed.txt" ||
    fail "the window should stay closed with nothing to claim"
echo "daily: day 1 paid, day 2 after 25 h, day 1 again after a missed day"
