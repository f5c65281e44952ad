# The version and connection windows with a real backend: remote versions that do not name this
# build ask for an update; a player who has not signed in for more than a day is asked to connect,
# while yesterday's sign-in still plays.
source "$(dirname "$0")/lib.sh"
source "$HERE/lib_server.sh"

update="Update to the latest game version to play further"
connect="Internet connection and google authentication required. Please connect then restart the game"
menu_script() {  # menu_script FILE [one more command]
    {
        echo "wait-scene 1"
        echo "wait 2"
        echo "wait-real 1"
        echo "wait 1"
        echo "screenshot ${1%.txt}.png"
        [ -n "${2:-}" ] && echo "$2"
        echo "quit"
    } >"$1"
}

# Remote versions that name other builds.
start_server '{"version_control_code":"9.9.9","version_control_code2":"9.9.8"}'
menu_script "$OUT/update.txt" "expect-text VersionControlText $update"
run_game update --headless --data-dir "$OUT/u" --backend "$(server_url)" --account u --script "$OUT/update.txt" ||
    fail "the update window did not show"

# This build's version: a signed-in start stores today and shows nothing.
start_server
menu_script "$OUT/online.txt"
run_game online --headless --data-dir "$OUT/c" --backend "$(server_url)" --account c --script "$OUT/online.txt" ||
    fail "the signed-in start failed"
grep -q '"current_date"' "$OUT/c/prefs.json" || fail "the signed-in start stored no date"
url=$(server_url)
stop_server

# No backend now. The last signed-in start was yesterday: play goes on.
set_date() {  # the preference's value sits on the line after its name
    local day
    day=$(date -d "$1" +%m/%d/%Y)
    sed -i "/\"current_date\"/{n;s#\"s\": *\"[^\"]*\"#\"s\": \"$day 00:00:00\"#}" "$OUT/c/prefs.json"
    grep -q "\"$day 00:00:00\"" "$OUT/c/prefs.json" || fail "could not set the stored date to $day"
}
set_date yesterday
# A tap on the garage goes through only when no window covers it.
menu_script "$OUT/yesterday.txt" "tap BoxVehicle1"
run_game yesterday --headless --data-dir "$OUT/c" --backend "$url" --account c --script "$OUT/yesterday.txt" ||
    fail "yesterday's sign-in should still play"

# Two days: the connection window.
set_date "2 days ago"
menu_script "$OUT/late.txt" "expect-text VersionControlText $connect"
run_game late --headless --data-dir "$OUT/c" --backend "$url" --account c --script "$OUT/late.txt" ||
    fail "the connection window did not show after two days"
echo "cloud windows: update and connection windows shown when due"
