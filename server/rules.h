#pragma once
// Who may read and write what, decided from the caller's user id alone. The layout is the game's
// database tree:
//   users/RefDb/<inviter>/referrals/<invited>  {"rewardAvailable": "yes" | "no"}
//   users/RefDb/<uid>/referStatus              {"claimedReferral": "yes"}
//   users/AllTimeScores/<uid>                  {"currentCoins": long, "firebaseUsername": string}
//   users/DecUScores/<uid>                     {"currentCoins": long, "firebaseUsername": string}
//   users/DecUMap<1..5>/<uid>                  {"maxDistance": int, "firebaseUsername": string}
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "input.h"

namespace rov::cloud {

enum class WriteMode {
    Replace,         // the value replaces whatever is at the path
    CreateIfAbsent,  // the write happens only when nothing is stored at the path yet
};

struct Verdict {
    bool allowed = false;
    Refusal refusal{403, ""};
    WriteMode mode = WriteMode::Replace;
    // When set, the write is allowed only if this user id belongs to an account.
    std::string requireUser;

    static Verdict Allow(WriteMode mode = WriteMode::Replace) {
        Verdict v;
        v.allowed = true;
        v.mode = mode;
        return v;
    }
    static Verdict Deny(std::string why) {
        Verdict v;
        v.refusal = {403, std::move(why)};
        return v;
    }
};

using Path = std::vector<std::string>;

// The plausible range of score rows (from the operator's config).
struct ScoreBounds {
    std::int64_t maxCoins = 1000000000;
    std::int64_t maxDistance = 1000000;
};

Verdict CheckDbRead(std::string_view me, const Path& path);
// `value` has already passed IsStorableValue or is null. A well-formed score row outside `bounds`
// is refused with 400.
Verdict CheckDbWrite(std::string_view me, const Path& path, const Json& value,
                     const ScoreBounds& bounds = {});

// The referral entry a write creates: users/RefDb/<inviter>/referrals/<me>. Empty unless `path`
// is such an entry under someone else's node.
std::string ReferralInviter(std::string_view me, const Path& path);

// The 19 save files a cloud account may hold.
const std::array<std::string, 19>& SaveFileNames();
bool IsSaveFileName(std::string_view name);
// `path` is the part after /files/, already split. Returns the refusal, or allowed.
Verdict CheckFileAccess(std::string_view me, const Path& path);

}  // namespace rov::cloud
