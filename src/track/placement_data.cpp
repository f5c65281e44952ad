#include "track/placement_data.h"

#include <set>

#include "platform/core/files.h"
#include "terrain/json_fields.h"

namespace rov {

namespace {

using nlohmann::json;
using terrain_json::Context;

constexpr size_t kMaxLevelFileBytes = 4 << 20;
constexpr size_t kMaxPlacementRules = 64;
constexpr int kMaxGroupSize = 50;

bool ReadOffset(const json& e, const std::string& at, const Context& ctx, Vector3& out) {
    auto it = e.find("Offset");
    if (it == e.end()) return true;
    const std::string field = at + "Offset";
    if (!it->is_array() || it->size() < 2 || it->size() > 3)
        return ctx.Fail(field, "must be [x, y] or [x, y, z]");
    float v[3] = {0, 0, 0};
    for (size_t i = 0; i < it->size(); ++i) {
        const json& n = (*it)[i];
        if (!n.is_number() || !std::isfinite(n.get<double>()) || std::fabs(n.get<double>()) > 100.0)
            return ctx.Fail(field, "must hold numbers within 100 units");
        v[i] = n.get<float>();
    }
    out = {v[0], v[1], v[2]};
    return true;
}

bool ReadEntry(const json& e, const std::string& at, const Context& ctx,
               const std::function<bool(const std::string&)>& isScenery, PlacementEntry& r) {
    if (!e.is_object()) return ctx.Fail(at, "must be an object");
    static const char* const known[] = {
        "Template",          "Note",         "Offset",       "MinRepeatDistance",
        "MaxRepeatDistance", "MinGroupSize", "MaxGroupSize", "MinGroupSpacing",
        "MaxGroupSpacing",   "MinSlope",     "MaxSlope",     "MatchGroundAngle",
        "MinDistance",       "MaxDistance"};
    const std::string p = at + ".";
    if (!terrain_json::OnlyKnownKeys(e, known, p, ctx)) return false;
    if (!terrain_json::ReadString(e, "Template", p, ctx, r.Template)) return false;
    const bool pickup = placement::IsPickupCarrier(r.Template);
    if (!pickup && !(isScenery && isScenery(r.Template)))
        return ctx.Fail(p + "Template", fmt::format("no carrier is called \"{}\"", r.Template));
    std::string note;
    if (!terrain_json::ReadString(e, "Note", p, ctx, note, false)) return false;
    if (!ReadOffset(e, p, ctx, r.Offset)) return false;

    const bool coins = r.Template == placement::kCoinCarrier;
    if (coins) {
        if (!terrain_json::ReadNumber(e, "MinRepeatDistance", p, ctx, r.MinRepeatDistance)) return false;
        if (!(r.MinRepeatDistance > 0.0f)) return ctx.Fail(p + "MinRepeatDistance", "must be more than 0");
        if (!terrain_json::ReadNumber(e, "MaxRepeatDistance", p, ctx, r.MaxRepeatDistance)) return false;
        if (r.MaxRepeatDistance < r.MinRepeatDistance)
            return ctx.Fail(p + "MaxRepeatDistance", "must not be below MinRepeatDistance");
    } else {
        for (const char* k : {"MinRepeatDistance", "MaxRepeatDistance"})
            if (e.contains(k))
                return ctx.Fail(p + k,
                                "only coin rows take repeat distances; this carrier keeps its own spacing");
    }

    if (!terrain_json::ReadInt(e, "MinGroupSize", p, ctx, r.MinGroupSize, false)) return false;
    if (!terrain_json::ReadInt(e, "MaxGroupSize", p, ctx, r.MaxGroupSize, false)) return false;
    if (!e.contains("MaxGroupSize")) r.MaxGroupSize = r.MinGroupSize;
    if (r.MinGroupSize < 1 || r.MinGroupSize > kMaxGroupSize)
        return ctx.Fail(p + "MinGroupSize", fmt::format("must be 1 to {}", kMaxGroupSize));
    if (r.MaxGroupSize < r.MinGroupSize || r.MaxGroupSize > kMaxGroupSize)
        return ctx.Fail(p + "MaxGroupSize", fmt::format("must be MinGroupSize to {}", kMaxGroupSize));
    if (!terrain_json::ReadNumber(e, "MinGroupSpacing", p, ctx, r.MinGroupSpacing, false)) return false;
    if (!terrain_json::ReadNumber(e, "MaxGroupSpacing", p, ctx, r.MaxGroupSpacing, false)) return false;
    if (!e.contains("MaxGroupSpacing")) r.MaxGroupSpacing = r.MinGroupSpacing;
    if (r.MinGroupSpacing < 0.0f) return ctx.Fail(p + "MinGroupSpacing", "must be 0 or more");
    if (r.MaxGroupSpacing < r.MinGroupSpacing)
        return ctx.Fail(p + "MaxGroupSpacing", "must not be below MinGroupSpacing");
    // Sizes are drawn from [min, max), so the largest group has max - 1 members unless they match.
    const int largest = r.MinGroupSize == r.MaxGroupSize ? r.MinGroupSize : r.MaxGroupSize - 1;
    if (largest > 1 && !(r.MinGroupSpacing > 0.0f))
        return ctx.Fail(p + "MinGroupSpacing", "must be more than 0 for groups, or copies stack");
    if (static_cast<float>(largest - 1) * r.MaxGroupSpacing > placement::kMaxGroupSpan)
        return ctx.Fail(p + "MaxGroupSpacing",
                        fmt::format("a group may cover at most {} units", placement::kMaxGroupSpan));

    if (!terrain_json::ReadNumber(e, "MinSlope", p, ctx, r.MinSlope, false)) return false;
    if (!terrain_json::ReadNumber(e, "MaxSlope", p, ctx, r.MaxSlope, false)) return false;
    // Ground angles count as 0 when placing, so a band without 0 would never place anything.
    if (r.MinSlope > 0.0f) return ctx.Fail(p + "MinSlope", "must be 0 or less, or nothing is ever placed");
    if (r.MaxSlope < 0.0f) return ctx.Fail(p + "MaxSlope", "must be 0 or more, or nothing is ever placed");
    if (!terrain_json::ReadBool(e, "MatchGroundAngle", p, ctx, r.MatchGroundAngle, false)) return false;

    r.UseMinDistance = e.contains("MinDistance");
    r.UseMaxDistance = e.contains("MaxDistance");
    if (!terrain_json::ReadNumber(e, "MinDistance", p, ctx, r.MinDistance, false)) return false;
    if (!terrain_json::ReadNumber(e, "MaxDistance", p, ctx, r.MaxDistance, false)) return false;
    if (r.UseMinDistance && r.UseMaxDistance && r.MaxDistance <= r.MinDistance)
        return ctx.Fail(p + "MaxDistance", "must be beyond MinDistance");
    return true;
}

// Every AllowedPrefabs index of the terrain rules must name a placement entry.
bool CheckAllowedIndices(const json& doc, size_t count, const Context& ctx) {
    auto t = doc.find("terrain");
    if (t == doc.end() || !t->is_object()) return true;  // the terrain reader reports that
    auto rules = t->find("Rules");
    if (rules == t->end() || !rules->is_array()) return true;
    for (size_t i = 0; i < rules->size(); ++i) {
        const json& rule = (*rules)[i];
        if (!rule.is_object()) continue;
        auto allowed = rule.find("AllowedPrefabs");
        if (allowed == rule.end() || !allowed->is_array()) continue;
        for (size_t j = 0; j < allowed->size(); ++j) {
            const json& a = (*allowed)[j];
            if (!a.is_object() || !a.contains("Index") || !a["Index"].is_number_integer()) continue;
            const auto index = a["Index"].get<int64_t>();
            if (index < 0 || static_cast<size_t>(index) >= count)
                return ctx.Fail(fmt::format("terrain.Rules[{}].AllowedPrefabs[{}].Index", i, j),
                                fmt::format("{} is not a placement entry (there are {})", index, count));
        }
    }
    return true;
}

std::optional<json> ReadDocument(const std::string& text, const Context& ctx) {
    auto doc = terrain_json::ParseDocument(text, ctx);
    if (!doc) return std::nullopt;
    if (!doc->is_object()) {
        ctx.Fail("(document)", "must be an object");
        return std::nullopt;
    }
    return doc;
}

}  // namespace

namespace placement {

bool IsPickupCarrier(const std::string& name) {
    for (const char* n : {kCoinCarrier, kFuelCarrier, kBoostCarrier, kGodModeCarrier, kGemCarrier})
        if (name == n) return true;
    return false;
}

}  // namespace placement

std::shared_ptr<PrefabRule> PlacementEntry::MakeRule(const Ref<GameObject>& tmpl) const {
    auto r = std::make_shared<PrefabRule>();
    r->PrefabToClone = tmpl;
    r->Offset = Offset;
    r->MinRepeatDistance = MinRepeatDistance;
    r->MaxRepeatDistance = MaxRepeatDistance;
    r->MinGroupSize = MinGroupSize;
    r->MaxGroupSize = MaxGroupSize;
    r->MinGroupSpacing = MinGroupSpacing;
    r->MaxGroupSpacing = MaxGroupSpacing;
    r->MinSlope = MinSlope;
    r->MaxSlope = MaxSlope;
    r->MatchGroundAngle = MatchGroundAngle;
    r->UseMinDistance = UseMinDistance;
    r->MinDistance = MinDistance;
    r->UseMaxDistance = UseMaxDistance;
    r->MaxDistance = MaxDistance;
    return r;
}

std::optional<LevelPlacement> LevelPlacement::Parse(const std::string& text, const std::string& fileName,
                                                    const std::function<bool(const std::string&)>& isScenery,
                                                    std::string* error) {
    Context ctx{fileName, error};
    auto doc = ReadDocument(text, ctx);
    if (!doc) return std::nullopt;
    auto it = doc->find("placement");
    if (it == doc->end() || !it->is_array()) {
        ctx.Fail("placement", it == doc->end() ? "missing" : "must be an array");
        return std::nullopt;
    }
    if (it->size() > kMaxPlacementRules) {
        ctx.Fail("placement", fmt::format("has more than {} entries", kMaxPlacementRules));
        return std::nullopt;
    }
    LevelPlacement out;
    std::set<std::string> seen;
    bool scenery = false;
    for (size_t i = 0; i < it->size(); ++i) {
        PlacementEntry e;
        if (!ReadEntry((*it)[i], fmt::format("placement[{}]", i), ctx, isScenery, e)) return std::nullopt;
        scenery = scenery || !placement::IsPickupCarrier(e.Template);
        seen.insert(e.Template);
        out.rules.push_back(std::move(e));
    }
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
    if (!CheckAllowedIndices(*doc, out.rules.size(), ctx)) return std::nullopt;
    return out;
}

std::optional<LevelPlacement> LevelPlacement::Load(const std::string& path,
                                                   const std::function<bool(const std::string&)>& isScenery,
                                                   std::string* error) {
    auto text = files::ReadText(path, kMaxLevelFileBytes);
    if (!text) {
        if (error) *error = fmt::format("{}: cannot be read (missing, unreadable or over 4 MiB)", path);
        return std::nullopt;
    }
    return Parse(*text, path, isScenery, error);
}

std::optional<LevelGround> LevelGround::Parse(const std::string& text, const std::string& fileName,
                                              std::string* error) {
    Context ctx{fileName, error};
    auto doc = ReadDocument(text, ctx);
    if (!doc) return std::nullopt;
    auto it = doc->find("ground");
    if (it == doc->end() || !it->is_object()) {
        ctx.Fail("ground", it == doc->end() ? "missing" : "must be an object");
        return std::nullopt;
    }
    static const char* const known[] = {"Name", "Friction", "Bounciness"};
    if (!terrain_json::OnlyKnownKeys(*it, known, "ground.", ctx)) return std::nullopt;
    LevelGround g;
    if (!terrain_json::ReadString(*it, "Name", "ground.", ctx, g.name, false)) return std::nullopt;
    if (!terrain_json::ReadNumber(*it, "Friction", "ground.", ctx, g.friction)) return std::nullopt;
    if (g.friction < 0.0f || g.friction > 2.0f) {
        ctx.Fail("ground.Friction", "must be 0 to 2");
        return std::nullopt;
    }
    if (!terrain_json::ReadNumber(*it, "Bounciness", "ground.", ctx, g.bounciness, false))
        return std::nullopt;
    if (g.bounciness < 0.0f || g.bounciness > 1.0f) {
        ctx.Fail("ground.Bounciness", "must be 0 to 1");
        return std::nullopt;
    }
    return g;
}

std::optional<LevelGround> LevelGround::Load(const std::string& path, std::string* error) {
    auto text = files::ReadText(path, kMaxLevelFileBytes);
    if (!text) {
        if (error) *error = fmt::format("{}: cannot be read (missing, unreadable or over 4 MiB)", path);
        return std::nullopt;
    }
    return Parse(*text, path, error);
}

}  // namespace rov
