/*
 * Pure permission rules: each check takes the caller's id and an already split path, tests the
 * path length before indexing a segment, and ends in a refusal unless a rule matches. Nothing here
 * reads storage. Conditions that need it, such as whether another account exists or an entry is
 * already present, travel back in the Verdict's requireUser and mode, and the caller has to carry
 * them out before or while writing. Values are matched by exact shape, so an extra key is enough
 * to have a write refused.
 */
#include "rules.h"

#include <cstdint>
#include <limits>

#include <fmt/format.h>

#include "limits.h"  // NOLINT(modernize-deprecated-headers): the server's own limits.h

namespace rov::cloud {

namespace {

// The size test is what makes the match exact: {"rewardAvailable":"yes","x":1} has the right key
// and text but two entries, so it fails. The type test must come before get_ref, which throws on a
// value that is not a string.
bool IsExactMap(const Json& v, std::string_view key, std::string_view text) {
    return v.is_object() && v.size() == 1 && v.contains(key) && v.at(std::string(key)).is_string() &&
           v.at(std::string(key)).get_ref<const std::string&>() == text;
}

bool IsText(const Json& v, std::string_view text) {
    return v.is_string() && v.get_ref<const std::string&>() == text;
}

bool FitsInt64(const Json& v) {
    // nlohmann's is_number_integer is true for unsigned values too, so this line settles only the
    // signed ones, which fit by their type.
    if (v.is_number_integer() && !v.is_number_unsigned()) return true;
    // Non-negative numbers are parsed as unsigned and need the upper bound: 9223372036854775807
    // passes, 9223372036854775808 does not.
    return v.is_number_unsigned() &&
           v.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
}

bool FitsInt32(const Json& v) {
    // The 64-bit test has to come first, because a larger unsigned value would wrap when read as
    // int64 and could then land inside the 32-bit range.
    if (!FitsInt64(v)) return false;
    auto n = v.get<std::int64_t>();
    return n >= std::numeric_limits<std::int32_t>::min() && n <= std::numeric_limits<std::int32_t>::max();
}

bool IsScoreName(const Json& v) {
    return v.is_string() && IsCleanText(v.get_ref<const std::string&>(), limits::kMaxScoreNameBytes);
}

// A whole score row: exactly the two keys, with their types.
bool IsScoreRow(const Json& v, std::string_view numberKey, bool (*fits)(const Json&)) {
    // With exactly two entries and both keys found below, there is no room for a third key.
    if (!v.is_object() || v.size() != 2) return false;
    auto n = v.find(std::string(numberKey));
    auto name = v.find("firebaseUsername");
    return n != v.end() && name != v.end() && fits(*n) && IsScoreName(*name);
}

// Accepts DecUMap1 to DecUMap5. The length test comes first, so reading index 7 stays in bounds.
bool IsMapTable(std::string_view table) {
    return table.size() == 8 && table.substr(0, 7) == "DecUMap" && table[7] >= '1' && table[7] <= '5';
}

}  // namespace

// A prefix rule: the caller's whole node and every path below it are readable, while shorter paths
// such as users/RefDb are refused.
Verdict CheckDbRead(std::string_view me, const Path& path) {
    if (path.size() >= 3 && path[0] == "users" && path[1] == "RefDb" && path[2] == me)
        return Verdict::Allow();
    return Verdict::Deny("you may read only users/RefDb/<your id>");
}

// Looks at the path alone, not at the value, so it is meant to be asked after CheckDbWrite has
// allowed the write. The caller's own node is excluded, so nobody counts as their own inviter.
std::string ReferralInviter(std::string_view me, const Path& path) {
    if (path.size() == 5 && path[0] == "users" && path[1] == "RefDb" && path[2] != me &&
        path[3] == "referrals" && path[4] == me)
        return path[2];
    return {};
}

Verdict CheckDbWrite(std::string_view me, const Path& path, const Json& value, const ScoreBounds& bounds) {
    // Null is refused before any path rule, so the answer is the same wherever it was aimed.
    if (value.is_null()) return Verdict::Deny("nothing is ever deleted; write a value");
    if (path.size() < 3 || path[0] != "users") return Verdict::Deny("path not writable");
    const std::string& table = path[1];
    const std::string& owner = path[2];

    if (table == "RefDb") {
        if (owner == me) {
            // The own node and the own referrals map hold entries written by other players: they
            // are never replaced whole, only entry by entry.
            if (path.size() == 3) return Verdict::Deny("write users/RefDb/<your id>/... one child at a time");
            const std::string& child = path[3];
            // The same fact may be written as a map at referStatus or as bare text one level
            // deeper, so both path lengths are accepted.
            if (child == "referStatus") {
                if (path.size() == 4 && IsExactMap(value, "claimedReferral", "yes")) return Verdict::Allow();
                if (path.size() == 5 && path[4] == "claimedReferral" && IsText(value, "yes"))
                    return Verdict::Allow();
                return Verdict::Deny("referStatus holds only {\"claimedReferral\": \"yes\"}");
            }
            if (child == "referrals") {
                // The owner can set an entry to "no" but not back to "yes", either as a map at
                // five segments or as text at six.
                if (path.size() == 3 + 2 && IsUserId(path[4]) && IsExactMap(value, "rewardAvailable", "no"))
                    return Verdict::Allow();
                if (path.size() == 3 + 3 && IsUserId(path[4]) && path[5] == "rewardAvailable" &&
                    IsText(value, "no"))
                    return Verdict::Allow();
                return Verdict::Deny("under your own referrals you may only mark an entry \"no\"");
            }
            return Verdict::Deny("path not in the database layout");
        }
        // Someone else's node: only the caller's own entry under their referrals, once, with "yes".
        if (path.size() == 5 && path[3] == "referrals" && path[4] == me && IsUserId(owner) &&
            IsExactMap(value, "rewardAvailable", "yes")) {
            // The entry's existence and the inviter's account cannot be tested here, so both
            // conditions are passed on in the verdict.
            Verdict v = Verdict::Allow(WriteMode::CreateIfAbsent);
            v.requireUser = owner;
            return v;
        }
        return Verdict::Deny("in another player's node you may only create referrals/<your id> with \"yes\"");
    }

    // Both coin tables share one row shape and a 64-bit number; the map tables hold a 32-bit
    // distance instead.
    const bool coins = table == "AllTimeScores" || table == "DecUScores";
    if (coins || IsMapTable(table)) {
        if (owner != me) return Verdict::Deny("you may write only your own score rows");
        if (path.size() != 3) return Verdict::Deny("a score row is written whole");
        if (coins ? IsScoreRow(value, "currentCoins", FitsInt64)
                  : IsScoreRow(value, "maxDistance", FitsInt32)) {
            // IsScoreRow has proved that the key exists and that its number fits int64, so neither
            // at() nor get() can fail here.
            const auto n = value.at(coins ? "currentCoins" : "maxDistance").get<std::int64_t>();
            const std::int64_t most = coins ? bounds.maxCoins : bounds.maxDistance;
            // Both ends are included: with the default bounds 1000000000 coins pass, while
            // 1000000001 and -1 get the 400 below.
            if (n >= 0 && n <= most) return Verdict::Allow();
            // Built by hand because Deny always sets 403; allowed keeps its default of false.
            Verdict v;
            v.refusal = {
                400, fmt::format("{} must be from 0 to {}", coins ? "currentCoins" : "maxDistance", most)};
            return v;
        }
        return Verdict::Deny(
            coins ? "row must be {\"currentCoins\": integer, \"firebaseUsername\": string}"
                  : "row must be {\"maxDistance\": 32-bit integer, \"firebaseUsername\": string}");
    }
    return Verdict::Deny("path not writable");
}

// The list is built once, on the first call, and the reference stays valid afterwards. The array
// size must equal what the loops fill in: 1 + 8 + 5 + 5 = 19.
const std::array<std::string, 19>& SaveFileNames() {
    static const std::array<std::string, 19> names = [] {
        std::array<std::string, 19> n;
        std::size_t k = 0;
        n[k++] = "newPlayer.data";
        for (int i = 0; i < 8; ++i) n[k++] = "vehicle" + std::to_string(i) + ".data";
        for (int i = 0; i < 5; ++i) n[k++] = "character" + std::to_string(i) + ".data";
        for (int i = 0; i < 5; ++i) n[k++] = "level" + std::to_string(i) + ".data";
        return n;
    }();
    return names;
}

bool IsSaveFileName(std::string_view name) {
    for (const auto& n : SaveFileNames()) {
        if (n == name) return true;
    }
    return false;
}

// An allowed path has exactly three segments, which callers rely on when they take the file name
// from index 2.
Verdict CheckFileAccess(std::string_view me, const Path& path) {
    if (path.size() != 3 || path[0] != "user") return Verdict::Deny("files live under user/<your id>/<name>");
    if (path[1] != me) return Verdict::Deny("you may use only your own files");
    if (!IsSaveFileName(path[2])) {
        Verdict v;
        v.refusal = {400, "unknown file name"};
        return v;
    }
    return Verdict::Allow();
}

}  // namespace rov::cloud
