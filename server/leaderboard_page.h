#pragma once
// The public leaderboard web page built from the score tables of the realtime database.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "input.h"

namespace rov::cloud {

struct BoardInfo {
    std::string table;  // database table under users/
    std::string title;
    std::string unit;   // shown after the value ("coins", "m")
    std::string field;  // the row's number key
};

// The seven score tables, in page order.
const std::vector<BoardInfo>& Boards();

struct ScoreRow {
    std::string userId;
    std::string name;
    std::int64_t value = 0;
};

// Rows of one table from its database node ({uid: {field: n, "firebaseUsername": s}}), best
// first; rows without a usable number are left out.
std::vector<ScoreRow> RowsFromTable(const Json& table, const std::string& field);

std::string HtmlEscape(std::string_view text);

// The whole page. `currentUser` (possibly empty) gets its rows highlighted; when it ranks below
// the shown rows its own row is added at the end of the table with its rank.
std::string RenderLeaderboardPage(const std::vector<std::pair<BoardInfo, std::vector<ScoreRow>>>& boards,
                                  const std::string& currentUser);

}  // namespace rov::cloud
