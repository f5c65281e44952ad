/*
 * Builds the score rows and hands them to the realtime database. Each report first checks for a
 * cloud user, then takes the id and name from the connection state and the figure from its
 * argument or the profile, and passes a path and a row to Write. The paths end in the user id, so
 * a player has one row per table and a later report replaces it.
 */
#include "online/score_reports.h"

#include <nlohmann/json.hpp>

#include "online/connection_manager.h"
#include "platform/core/core.h"
#include "platform/services/services.h"
#include "profile/new_player.h"
#include "profile/selector_manager.h"

namespace rov {
namespace {
// The display-name key of every score row, as the tables' readers expect it.
constexpr const char* kNameKey = "firebaseUsername";
}  // namespace

// Each level has its own table: level 3 and user "abc" give "users/DecUMap3/abc".
std::string DatabaseRunReports::MaxDistancePath(int levelID, const std::string& uid) {
    return "users/DecUMap" + std::to_string(levelID) + "/" + uid;
}
std::string DatabaseRunReports::AllCoinsPath(const std::string& uid) {
    return "users/AllTimeScores/" + uid;
}
std::string DatabaseRunReports::SeasonCoinsPath(const std::string& uid) {
    return "users/DecUScores/" + uid;
}

// nlohmann::json turns a list of pairs that start with strings into an object, here with two keys,
// not into an array.
nlohmann::json DatabaseRunReports::DistanceRow(int maxDistance, const std::string& name) {
    return {{"maxDistance", maxDistance}, {kNameKey, name}};
}
nlohmann::json DatabaseRunReports::CoinsRow(long long coins, const std::string& name) {
    return {{"currentCoins", coins}, {kNameKey, name}};
}

DatabaseRunReports& DatabaseRunReports::Shared() {
    // Lives until the program exits, so a pointer to it kept in RunReports::current does not
    // dangle.
    static DatabaseRunReports shared;
    return shared;
}

void DatabaseRunReports::Write(const std::string& path, const nlohmann::json& row) {
    auto db = Services::Get().database;
    // Without a database service the report is dropped.
    if (!db) return;
    db->GoOnline();
    db->SetValue(path, row);
}

void DatabaseRunReports::ReportMaxDistance(int maxDistance) {
    // This check has to come first, since the next line dereferences the instance.
    if (!ConnectionManager::CloudUserPresent()) return;
    const ConnectionManager& c = *ConnectionManager::instance;
    const SelectorManager* sel = SelectorManager::instance.get();
    // Without a selector the row goes to level 1's table. The distance is not compared with the
    // stored one here; that is left to the caller.
    Write(MaxDistancePath(sel ? sel->levelID : 1, c.cloudUserID), DistanceRow(maxDistance, c.cloudUserName));
}

void DatabaseRunReports::ReportAllCoins() {
    if (!ConnectionManager::CloudUserPresent()) return;
    const ConnectionManager& c = *ConnectionManager::instance;
    // Without a profile there is no total to show; a 0 would wipe the player's row.
    const NewPlayer* p = NewPlayer::instance.get();
    if (!p) return;
    Write(AllCoinsPath(c.cloudUserID), CoinsRow(p->coins, c.cloudUserName));
}

void DatabaseRunReports::ReportOctCoins() {
    if (!ConnectionManager::CloudUserPresent()) return;
    const ConnectionManager& c = *ConnectionManager::instance;
    const NewPlayer* p = NewPlayer::instance.get();
    if (!p) return;
    // Takes the separate dec2Coins count, not the total that ReportAllCoins writes.
    Write(SeasonCoinsPath(c.cloudUserID), CoinsRow(p->dec2Coins, c.cloudUserName));
}

}  // namespace rov
