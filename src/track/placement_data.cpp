/*
 * Turns the "placement" and "ground" sections of a level document into checked structures. The
 * Parse functions read the text and pass the result to FromDocument, which reports through the
 * reader and returns nothing at the first problem, so a caller never gets a partly read level.
 * Placement rows are read one by one; the checks across rows, on required carriers and on the
 * terrain rules' indices, follow once the list is complete. MakeRule then turns an accepted row
 * into a rule for the placer.
 */
#include "track/placement_data.h"

#include <set>

#include "platform/core/data_reader.h"

namespace rov {

namespace {

using nlohmann::json;

// Upper bounds on what a level may ask for: rows in the list, and members in one group.
constexpr size_t kMaxPlacementRules = 64;
constexpr int kMaxGroupSize = 50;

// Returns true when reading may go on, which includes a missing Offset: `out` then keeps the value
// it came with.
bool ReadOffset(const json& e, const std::string& at, const data::Reader& ctx, Vector3& out) {
    auto it = e.find("Offset");
    if (it == e.end()) return true;
    const std::string field = at + "Offset";
    if (!it->is_array() || it->size() < 2 || it->size() > 3)
        return ctx.Fail(field, "must be [x, y] or [x, y, z]");
    // Starts at zero so that a two-number offset gets z = 0: [0, 0.2] becomes (0, 0.2, 0).
    float v[3] = {0, 0, 0};
    for (size_t i = 0; i < it->size(); ++i) {
        const json& n = (*it)[i];
        // The type test must come first, since get<double>() throws on a value that is not a
        // number. Exactly 100 and -100 still pass.
        if (!n.is_number() || !std::isfinite(n.get<double>()) || std::fabs(n.get<double>()) > 100.0)
            return ctx.Fail(field, "must hold numbers within 100 units");
        v[i] = n.get<float>();
    }
    out = {v[0], v[1], v[2]};
    return true;
}

// Fills `r` from one row and returns false after reporting the first bad field. Fields left out
// keep the defaults `r` was built with, except the group maxima, which follow their minima.
bool ReadEntry(const json& e, const std::string& at, const data::Reader& ctx,
               const std::function<bool(const std::string&)>& isScenery, PlacementEntry& r) {
    if (!e.is_object()) return ctx.Fail(at, "must be an object");
    static const char* const known[] = {
        "Template",          "Note",         "Offset",       "MinRepeatDistance",
        "MaxRepeatDistance", "MinGroupSize", "MaxGroupSize", "MinGroupSpacing",
        "MaxGroupSpacing",   "MinSlope",     "MaxSlope",     "MatchGroundAngle",
        "MinDistance",       "MaxDistance"};
    const std::string p = at + ".";
    // Rejecting unknown keys makes a misspelt optional field an error; otherwise the row would
    // silently run on the default.
    if (!ctx.OnlyKnownKeys(e, known, p)) return false;
    if (!ctx.String(e, "Template", p, r.Template)) return false;
    const bool pickup = placement::IsPickupCarrier(r.Template);
    // An empty isScenery is tested before the call, because calling an empty std::function throws.
    // Without one, only the pickup carriers are accepted.
    if (!pickup && !(isScenery && isScenery(r.Template)))
        return ctx.Fail(p + "Template", fmt::format("no carrier is called \"{}\"", r.Template));
    // Read only to check its type; the text is not kept.
    std::string note;
    if (!ctx.String(e, "Note", p, note, data::Need::Optional)) return false;
    if (!ReadOffset(e, p, ctx, r.Offset)) return false;

    const bool coins = r.Template == placement::kCoinCarrier;
    if (coins) {
        if (!ctx.Number(e, "MinRepeatDistance", p, r.MinRepeatDistance)) return false;
        // Written as a negated comparison so that NaN fails as well.
        if (!(r.MinRepeatDistance > 0.0f)) return ctx.Fail(p + "MinRepeatDistance", "must be more than 0");
        if (!ctx.Number(e, "MaxRepeatDistance", p, r.MaxRepeatDistance)) return false;
        if (r.MaxRepeatDistance < r.MinRepeatDistance)
            return ctx.Fail(p + "MaxRepeatDistance", "must not be below MinRepeatDistance");
    } else {
        // Refused rather than ignored, so nobody tunes a distance that has no effect on this
        // carrier.
        for (const char* k : {"MinRepeatDistance", "MaxRepeatDistance"})
            if (e.contains(k))
                return ctx.Fail(p + k,
                                "only coin rows take repeat distances; this carrier keeps its own spacing");
    }

    if (!ctx.Int(e, "MinGroupSize", p, r.MinGroupSize, data::Need::Optional)) return false;
    if (!ctx.Int(e, "MaxGroupSize", p, r.MaxGroupSize, data::Need::Optional)) return false;
    // A row giving only the minimum gets a fixed size: MinGroupSize 3 alone means exactly 3. This
    // has to happen before the range checks, or the default maximum of 1 would be refused as below
    // 3.
    if (!e.contains("MaxGroupSize")) r.MaxGroupSize = r.MinGroupSize;
    if (r.MinGroupSize < 1 || r.MinGroupSize > kMaxGroupSize)
        return ctx.Fail(p + "MinGroupSize", fmt::format("must be 1 to {}", kMaxGroupSize));
    if (r.MaxGroupSize < r.MinGroupSize || r.MaxGroupSize > kMaxGroupSize)
        return ctx.Fail(p + "MaxGroupSize", fmt::format("must be MinGroupSize to {}", kMaxGroupSize));
    if (!ctx.Number(e, "MinGroupSpacing", p, r.MinGroupSpacing, data::Need::Optional)) return false;
    if (!ctx.Number(e, "MaxGroupSpacing", p, r.MaxGroupSpacing, data::Need::Optional)) return false;
    // Same rule as for sizes: a lone minimum means one fixed spacing.
    if (!e.contains("MaxGroupSpacing")) r.MaxGroupSpacing = r.MinGroupSpacing;
    if (r.MinGroupSpacing < 0.0f) return ctx.Fail(p + "MinGroupSpacing", "must be 0 or more");
    if (r.MaxGroupSpacing < r.MinGroupSpacing)
        return ctx.Fail(p + "MaxGroupSpacing", "must not be below MinGroupSpacing");
    // Sizes are drawn from [min, max), so the largest group has max - 1 members unless they match.
    const int largest = r.MinGroupSize == r.MaxGroupSize ? r.MinGroupSize : r.MaxGroupSize - 1;
    // Single copies may keep spacing 0. Sizes 1 to 2 pass too, since that range only ever draws 1.
    if (largest > 1 && !(r.MinGroupSpacing > 0.0f))
        return ctx.Fail(p + "MinGroupSpacing", "must be more than 0 for groups, or copies stack");
    // A group of n members has n - 1 gaps. Sizes 4 to 8 give at most 7 members, so with a spacing
    // of 1.1 the group covers 6 * 1.1 = 6.6 units. A largest size of 1 gives 0 and passes with any
    // finite spacing.
    if (static_cast<float>(largest - 1) * r.MaxGroupSpacing > placement::kMaxGroupSpan)
        return ctx.Fail(p + "MaxGroupSpacing",
                        fmt::format("a group may cover at most {} units", placement::kMaxGroupSpan));

    if (!ctx.Number(e, "MinSlope", p, r.MinSlope, data::Need::Optional)) return false;
    if (!ctx.Number(e, "MaxSlope", p, r.MaxSlope, data::Need::Optional)) return false;
    // Ground angles count as 0 when placing, so a band without 0 would never place anything.
    if (r.MinSlope > 0.0f) return ctx.Fail(p + "MinSlope", "must be 0 or less, or nothing is ever placed");
    if (r.MaxSlope < 0.0f) return ctx.Fail(p + "MaxSlope", "must be 0 or more, or nothing is ever placed");
    if (!ctx.Bool(e, "MatchGroundAngle", p, r.MatchGroundAngle, data::Need::Optional)) return false;

    // The presence of the key switches a limit on, not its value, so an explicit MinDistance of 0
    // is still a limit.
    r.UseMinDistance = e.contains("MinDistance");
    r.UseMaxDistance = e.contains("MaxDistance");
    if (!ctx.Number(e, "MinDistance", p, r.MinDistance, data::Need::Optional)) return false;
    if (!ctx.Number(e, "MaxDistance", p, r.MaxDistance, data::Need::Optional)) return false;
    // Compared only when both are given, as an absent one holds just its default. Equal limits are
    // refused too.
    if (r.UseMinDistance && r.UseMaxDistance && r.MaxDistance <= r.MinDistance)
        return ctx.Fail(p + "MaxDistance", "must be beyond MinDistance");
    return true;
}

// Every AllowedPrefabs index of the terrain rules must name a placement entry.
bool CheckAllowedIndices(const json& doc, size_t count, const data::Reader& ctx) {
    auto t = doc.find("terrain");
    if (t == doc.end() || !t->is_object()) return true;  // the terrain reader reports that
    auto rules = t->find("Rules");
    if (rules == t->end() || !rules->is_array()) return true;
    for (size_t i = 0; i < rules->size(); ++i) {
        const json& rule = (*rules)[i];
        // Malformed rules and entries are passed over here; only well-formed integer indices are
        // judged.
        if (!rule.is_object()) continue;
        auto allowed = rule.find("AllowedPrefabs");
        if (allowed == rule.end() || !allowed->is_array()) continue;
        for (size_t j = 0; j < allowed->size(); ++j) {
            const json& a = (*allowed)[j];
            if (!a.is_object() || !a.contains("Index") || !a["Index"].is_number_integer()) continue;
            const auto index = a["Index"].get<int64_t>();
            // With 6 rows the indices 0 to 5 pass and 6 fails. The sign is tested before the cast,
            // which would turn a negative index into a huge one.
            if (index < 0 || static_cast<size_t>(index) >= count)
                return ctx.Fail(fmt::format("terrain.Rules[{}].AllowedPrefabs[{}].Index", i, j),
                                fmt::format("{} is not a placement entry (there are {})", index, count));
        }
    }
    return true;
}

bool IsObjectDocument(const json& doc, const data::Reader& ctx) {
    // Fail yields false, so this both tests and reports.
    return doc.is_object() || ctx.Fail("(document)", "not a JSON object");
}

}  // namespace

namespace placement {

// The match is exact, including case; any other name has to be vouched for by isScenery.
bool IsPickupCarrier(const std::string& name) {
    for (const char* n : {kCoinCarrier, kFuelCarrier, kBoostCarrier, kGodModeCarrier, kGemCarrier})
        if (name == n) return true;
    return false;
}

}  // namespace placement

std::shared_ptr<PrefabRule> PlacementEntry::MakeRule(const Ref<GameObject>& tmpl) const {
    auto r = std::make_shared<PrefabRule>();
    r->PrefabToClone = tmpl;
    // Copies only the tuning base of this entry. The template name stays behind, and the rule
    // keeps its own PrefabToClone and other members.
    static_cast<PlacementTuning&>(*r) = *this;
    return r;
}

std::optional<LevelPlacement> LevelPlacement::Parse(const std::string& text, const std::string& fileName,
                                                    const std::function<bool(const std::string&)>& isScenery,
                                                    std::string* error) {
    auto doc = data::Reader(fileName, error).Parse(text);
    if (!doc) return std::nullopt;
    return FromDocument(*doc, fileName, isScenery, error);
}

std::optional<LevelPlacement> LevelPlacement::FromDocument(
    const json& doc, const std::string& fileName, const std::function<bool(const std::string&)>& isScenery,
    std::string* error) {
    data::Reader ctx(fileName, error);
    if (!IsObjectDocument(doc, ctx)) return std::nullopt;
    auto it = doc.find("placement");
    // The end test guards the dereference; the message below distinguishes a missing list from one
    // of the wrong type.
    if (it == doc.end() || !it->is_array()) {
        ctx.Fail("placement", it == doc.end() ? "missing" : "must be an array");
        return std::nullopt;
    }
    if (it->size() > kMaxPlacementRules) {
        ctx.Fail("placement", fmt::format("has more than {} entries", kMaxPlacementRules));
        return std::nullopt;
    }
    LevelPlacement out;
    // Several rows may use the same template; the set only records which ones occur.
    std::set<std::string> seen;
    bool scenery = false;
    // Rows are appended in file order and none is skipped, so a row's place in `rules` equals its
    // index in the file. AllowedPrefabs depends on that.
    for (size_t i = 0; i < it->size(); ++i) {
        PlacementEntry e;
        if (!ReadEntry((*it)[i], fmt::format("placement[{}]", i), ctx, isScenery, e)) return std::nullopt;
        // ReadEntry has already accepted the name, so whatever is not a pickup carrier is known
        // scenery.
        scenery = scenery || !placement::IsPickupCarrier(e.Template);
        seen.insert(e.Template);
        out.rules.push_back(std::move(e));
    }
    // An empty list ends up here as well, reported as lacking the coin carrier.
    for (const char* need : {placement::kCoinCarrier, placement::kFuelCarrier, placement::kBoostCarrier,
                             placement::kGodModeCarrier, placement::kGemCarrier})
        if (!seen.count(need)) {
            ctx.Fail("placement", fmt::format("places no \"{}\"", need));
            return std::nullopt;
        }
    if (!scenery) {
        ctx.Fail("placement", "places no scenery");
        return std::nullopt;
    }
    // Runs last because it needs the final number of rows.
    if (!CheckAllowedIndices(doc, out.rules.size(), ctx)) return std::nullopt;
    return out;
}

std::optional<LevelGround> LevelGround::Parse(const std::string& text, const std::string& fileName,
                                              std::string* error) {
    auto doc = data::Reader(fileName, error).Parse(text);
    if (!doc) return std::nullopt;
    return FromDocument(*doc, fileName, error);
}

std::optional<LevelGround> LevelGround::FromDocument(const json& doc, const std::string& fileName,
                                                     std::string* error) {
    data::Reader ctx(fileName, error);
    if (!IsObjectDocument(doc, ctx)) return std::nullopt;
    auto it = doc.find("ground");
    if (it == doc.end() || !it->is_object()) {
        ctx.Fail("ground", it == doc.end() ? "missing" : "must be an object");
        return std::nullopt;
    }
    static const char* const known[] = {"Name", "Friction", "Bounciness"};
    if (!ctx.OnlyKnownKeys(*it, known, "ground.")) return std::nullopt;
    // Name and Bounciness may be left out and then keep the struct's defaults. Friction must be
    // given, so its default of 0.4 never reaches a parsed level.
    LevelGround g;
    if (!ctx.String(*it, "Name", "ground.", g.name, data::Need::Optional)) return std::nullopt;
    if (!ctx.Number(*it, "Friction", "ground.", g.friction)) return std::nullopt;
    // Both ends are allowed, here and for the bounciness below.
    if (g.friction < 0.0f || g.friction > 2.0f) {
        ctx.Fail("ground.Friction", "must be 0 to 2");
        return std::nullopt;
    }
    if (!ctx.Number(*it, "Bounciness", "ground.", g.bounciness, data::Need::Optional)) return std::nullopt;
    if (g.bounciness < 0.0f || g.bounciness > 1.0f) {
        ctx.Fail("ground.Bounciness", "must be 0 to 1");
        return std::nullopt;
    }
    return g;
}

}  // namespace rov
