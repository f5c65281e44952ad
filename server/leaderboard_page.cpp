/*
 * Turns score tables into one HTML page. Boards names each table and the number field to read from
 * it, RowsFromTable reduces a table's JSON to sorted rows, and RenderLeaderboardPage writes the
 * pairs of board and rows in the order given. Rendering does no sorting: a rank is the row's
 * position plus one, so rows must arrive best first. Names, units and titles pass through
 * HtmlEscape on their way into the markup.
 */
#include "leaderboard_page.h"

#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "limits.h"  // NOLINT(modernize-deprecated-headers): the server's own limits.h

namespace rov::cloud {

const std::vector<BoardInfo>& Boards() {
    // Built once on first use, which C++ makes thread-safe for a local static, and not changed
    // afterwards, so the returned reference stays valid and can be shared between threads.
    static const std::vector<BoardInfo> boards = [] {
        std::vector<BoardInfo> b{{"AllTimeScores", "All-time coins", "coins", "currentCoins"},
                                 {"DecUScores", "Season coins", "coins", "currentCoins"}};
        // For i = 3 this adds table "DecUMap3" with the title "Level 3 best distance".
        for (int i = 1; i <= 5; ++i) {
            b.push_back(
                {fmt::format("DecUMap{}", i), fmt::format("Level {} best distance", i), "m", "maxDistance"});
        }
        return b;
    }();
    return boards;
}

std::vector<ScoreRow> RowsFromTable(const Json& table, const std::string& field) {
    std::vector<ScoreRow> rows;
    if (!table.is_object()) return rows;
    for (const auto& [uid, row] : table.items()) {
        if (!row.is_object()) continue;
        auto n = row.find(field);
        // Only integers count: a value stored as 12.0 is a float to the JSON library, and its row
        // is dropped.
        if (n == row.end() || !n->is_number_integer()) continue;
        // The library holds large positive integers as unsigned. One above 9223372036854775807
        // would turn negative when read as int64_t below, so its row is skipped.
        if (n->is_number_unsigned() &&
            n->get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            continue;
        // A missing or non-string name does not cost the row its place; the name stays empty and
        // RowHtml shows a substitute.
        auto name = row.find("firebaseUsername");
        rows.push_back({uid,
                        (name != row.end() && name->is_string()) ? name->get<std::string>() : std::string(),
                        n->get<std::int64_t>()});
    }
    // std::sort does not keep equal elements in order, so ties fall to the name and then to the
    // user id. Ids are unique keys of the table, which makes the ranking the same on every call.
    std::sort(rows.begin(), rows.end(), [](const ScoreRow& a, const ScoreRow& b) {
        if (a.value != b.value) return a.value > b.value;
        if (a.name != b.name) return a.name < b.name;
        return a.userId < b.userId;
    });
    return rows;
}

// Handles each input character once, so the ampersands it adds are not escaped again. Both quote
// characters are covered, so the result also fits inside a quoted attribute, as the section id
// needs. Text that is already escaped gets escaped a second time.
std::string HtmlEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

namespace {

// Puts a comma between groups of three digits: -1234567 becomes "-1,234,567".
std::string Grouped(std::int64_t v) {
    // Negating the smallest int64_t would overflow, so the subtraction is done in unsigned
    // arithmetic, where it is well defined and gives 9223372036854775808.
    const unsigned long long magnitude =
        v < 0 ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
    std::string digits = std::to_string(magnitude);
    std::string out;
    int n = 0;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        // Digits are taken from the right, and n counts those already placed. The test on n itself
        // keeps a comma from landing after the last digit.
        if (n && n % 3 == 0) out.insert(out.begin(), ',');
        out.insert(out.begin(), *it);
        ++n;
    }
    return v < 0 ? "-" + out : out;
}

// `rank` is printed as given, so callers pass it counted from 1. The name goes in as a format
// argument, so braces in it are plain text.
std::string RowHtml(std::size_t rank, const ScoreRow& r, const BoardInfo& b, bool me) {
    std::string name = r.name.empty() ? "(no name)" : r.name;
    return fmt::format(
        "<tr{}><td class=\"rank\">{}</td><td class=\"name\">{}{}</td><td class=\"value\">{} <span "
        "class=\"unit\">{}</span></td></tr>\n",
        me ? " class=\"me\"" : "", rank, HtmlEscape(name), me ? " <span class=\"you\">you</span>" : "",
        Grouped(r.value), HtmlEscape(b.unit));
}

// Inserted as a format argument, not as part of the format string, so its braces need no doubling.
// The class names must match those written by RowHtml and RenderLeaderboardPage.
constexpr const char* kStyle = R"CSS(
*{box-sizing:border-box}
body{margin:0;font-family:"DejaVu Sans",Verdana,sans-serif;background:#eef3f8;color:#1d2a36}
header{background:linear-gradient(90deg,#1f7a4d,#2fa36b);color:#fff;padding:22px 32px}
header h1{margin:0;font-size:28px;letter-spacing:.5px}
header p{margin:6px 0 0;opacity:.9;font-size:14px}
main{display:grid;grid-template-columns:repeat(auto-fill,minmax(340px,1fr));gap:20px;padding:24px 32px}
section{background:#fff;border-radius:12px;box-shadow:0 2px 8px rgba(20,40,60,.12);overflow:hidden}
section h2{margin:0;padding:12px 16px;font-size:17px;background:#f6f9fc;border-bottom:1px solid #dde5ee}
table{width:100%;border-collapse:collapse;font-size:14px}
td{padding:7px 14px;border-bottom:1px solid #edf1f5}
td.rank{width:48px;color:#6a7a8a;text-align:right}
td.value{text-align:right;font-variant-numeric:tabular-nums;white-space:nowrap}
td.name{overflow-wrap:anywhere}
.unit{color:#8a98a6;font-size:12px}
tr.me td{background:#fff4c7;font-weight:bold}
tr.gap td{text-align:center;color:#9aa8b6;padding:2px}
.you{background:#e8a400;color:#fff;border-radius:8px;padding:1px 7px;font-size:11px;font-weight:bold}
.empty{padding:14px 16px;color:#8a98a6;font-style:italic}
)CSS";

}  // namespace

// `currentUser` is compared with row ids and picks the header text, but is not itself written to
// the page.
std::string RenderLeaderboardPage(const std::vector<std::pair<BoardInfo, std::vector<ScoreRow>>>& boards,
                                  const std::string& currentUser) {
    std::string html = fmt::format(
        "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
        "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\">"
        "<title>Rovanta leaderboards</title><style>{}</style></head><body>\n"
        "<header><h1>Rovanta leaderboards</h1><p>{}</p></header>\n<main>\n",
        kStyle, currentUser.empty() ? "Best drivers of every table" : "Your rows are highlighted");
    for (const auto& [board, rows] : boards) {
        html +=
            fmt::format("<section id=\"{}\"><h2>{}</h2>\n", HtmlEscape(board.table), HtmlEscape(board.title));
        if (rows.empty()) {
            html += "<div class=\"empty\">No scores yet</div></section>\n";
            continue;
        }
        html += "<table>\n";
        const std::size_t shown = std::min(rows.size(), limits::kLeaderboardRows);
        bool meShown = false;
        for (std::size_t i = 0; i < shown; ++i) {
            // The empty test keeps a visitor without an id from matching a row whose key is an
            // empty string.
            bool me = !currentUser.empty() && rows[i].userId == currentUser;
            meShown = meShown || me;
            html += RowHtml(i + 1, rows[i], board, me);
        }
        // Looks for the user beyond the shown rows. At index 149 the user gets a gap row and then
        // a row with rank 150; a user with no row in this table gets neither.
        if (!meShown && !currentUser.empty()) {
            for (std::size_t i = shown; i < rows.size(); ++i) {
                if (rows[i].userId == currentUser) {
                    // The colspan matches the three cells that RowHtml writes.
                    html += "<tr class=\"gap\"><td colspan=\"3\">&#8942;</td></tr>\n";
                    html += RowHtml(i + 1, rows[i], board, true);
                    break;
                }
            }
        }
        html += "</table></section>\n";
    }
    html += "</main></body></html>\n";
    return html;
}

}  // namespace rov::cloud
