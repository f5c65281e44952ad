/*
 * Reads a level's JSON text into terrain settings, checking every value before any of it is handed
 * out. LoadLevelOrFallback goes through LoadLevel, Load, Parse and FromDocument in that order, and
 * FromDocument uses the small readers at the top for the rules and plane numbers. A refusal
 * anywhere puts one line in the caller's error string and comes back as an empty optional, so a
 * half-read level never gets out. The only shared state is the levels folder, which is read and
 * changed under one mutex. ApplyTo then copies a finished result into the settings in use.
 */
#include "terrain/level_terrain.h"
#include "platform/core/application.h"

#include <cmath>
#include <mutex>

#include "platform/core/data_reader.h"
#include "platform/core/files.h"
#include "platform/core/log.h"
#include "profile/variables_namespace.h"

namespace rov {

namespace {

using nlohmann::json;

// List limits are tested before the loops run, so an oversized array is refused without building
// any of its entries. This one covers the whole level, kMaxAllowed the list of a single rule.
constexpr size_t kMaxRules = 1000;
constexpr size_t kMaxAllowed = 1000;
constexpr float kMaxAngle = 45.0f;  // steeper pieces cannot be driven

// A static inside the function is built on first use, so the mutex exists even if another static
// object asks for a level path during start-up.
std::mutex& FolderMutex() {
    static std::mutex m;
    return m;
}
// Hands out a reference to the shared string, so the caller must hold FolderMutex for as long as
// it uses it. The default is worked out on the first call, even when that call comes from
// SetLevelsFolder and replaces it at once.
std::string& FolderStorage() {
    static std::string folder = Application::AssetPath("levels");
    return folder;
}

// Appends to `out` as it goes, so a refusal at entry 3 leaves entries 0 to 2 behind; ReadRule's
// caller drops the whole rule in that case. An empty array is accepted and adds nothing.
bool ReadAllowed(const json& arr, const std::string& path, const data::Reader& ctx,
                 std::vector<AllowedPrefabRule>& out) {
    if (!arr.is_array()) return ctx.Fail(path, "must be an array");
    if (arr.size() > kMaxAllowed) return ctx.Fail(path, "has too many entries");
    for (size_t i = 0; i < arr.size(); ++i) {
        // Builds the field path for messages, such as terrain.Rules[2].AllowedPrefabs[0], to which
        // the readers add ".Index" and the like.
        const std::string at = fmt::format("{}[{}]", path, i);
        const json& e = arr[i];
        if (!e.is_object()) return ctx.Fail(at, "must be an object");
        static const char* const known[] = {"Name", "Index", "Allowed"};
        if (!ctx.OnlyKnownKeys(e, known, at + ".")) return false;
        AllowedPrefabRule a;
        // Name is the only field of an entry marked optional.
        if (!ctx.String(e, "Name", at + ".", a.Name, data::Need::Optional)) return false;
        if (!ctx.Int(e, "Index", at + ".", a.Index)) return false;
        // Only the lower end is checked; the length of the prefab list is not known here.
        if (a.Index < 0) return ctx.Fail(at + ".Index", "must be 0 or more");
        if (!ctx.Bool(e, "Allowed", at + ".", a.Allowed)) return false;
        out.push_back(std::move(a));
    }
    return true;
}

// Fills `r` in a fixed order because later checks use earlier fields: each minimum comes before
// its maximum, the length kind before RuleLength, and MaximumKeyVertexSpacing before both
// RuleLength and MeshLength. After a false return `r` is partly filled and must be thrown away.
bool ReadRule(const json& e, const std::string& at, const data::Reader& ctx, TerrainRule& r) {
    if (!e.is_object()) return ctx.Fail(at, "must be an object");
    static const char* const known[] = {"SelectedTerrainStyle",
                                        "SelectedTerrainLength",
                                        "MinimumKeyVertexHeight",
                                        "MaximumKeyVertexHeight",
                                        "MinimumKeyVertexSpacing",
                                        "MaximumKeyVertexSpacing",
                                        "CalculatedVertexSpacing",
                                        "RuleLength",
                                        "MeshLength",
                                        "Angle",
                                        "ExpandedRules",
                                        "AllowedPrefabs",
                                        "Note"};
    const std::string p = at + ".";
    // Runs before the fields are read, so a misspelt name is reported as written instead of as a
    // missing field under the correct name.
    if (!ctx.OnlyKnownKeys(e, known, p)) return false;

    std::string style, length;
    if (!ctx.String(e, "SelectedTerrainStyle", p, style)) return false;
    // The match is exact, so "random" in lower case is refused.
    if (style == "Repeated")
        r.SelectedTerrainStyle = TerrainStyle::Repeated;
    else if (style == "Random")
        r.SelectedTerrainStyle = TerrainStyle::Random;
    else
        return ctx.Fail(p + "SelectedTerrainStyle", "must be \"Repeated\" or \"Random\"");
    if (!ctx.String(e, "SelectedTerrainLength", p, length)) return false;
    if (length == "Infinite")
        r.SelectedTerrainLength = TerrainLength::Infinite;
    else if (length == "Fixed")
        r.SelectedTerrainLength = TerrainLength::Fixed;
    else
        return ctx.Fail(p + "SelectedTerrainLength", "must be \"Infinite\" or \"Fixed\"");

    if (!ctx.Number(e, "MinimumKeyVertexHeight", p, r.MinimumKeyVertexHeight)) return false;
    if (!ctx.Number(e, "MaximumKeyVertexHeight", p, r.MaximumKeyVertexHeight)) return false;
    // Equal heights are allowed, which gives a rule no height range at all.
    if (r.MaximumKeyVertexHeight < r.MinimumKeyVertexHeight)
        return ctx.Fail(p + "MaximumKeyVertexHeight", "must not be below MinimumKeyVertexHeight");
    if (!ctx.Number(e, "MinimumKeyVertexSpacing", p, r.MinimumKeyVertexSpacing)) return false;
    // The negated comparison also refuses a NaN, which a plain "less than" test would let through.
    // The same form is used for the other spacing and for MeshLength.
    if (!(r.MinimumKeyVertexSpacing >= 0.05f))
        return ctx.Fail(p + "MinimumKeyVertexSpacing", "must be at least 0.05");
    if (!ctx.Number(e, "MaximumKeyVertexSpacing", p, r.MaximumKeyVertexSpacing)) return false;
    if (r.MaximumKeyVertexSpacing < r.MinimumKeyVertexSpacing)
        return ctx.Fail(p + "MaximumKeyVertexSpacing", "must not be below MinimumKeyVertexSpacing");
    if (!ctx.Number(e, "CalculatedVertexSpacing", p, r.CalculatedVertexSpacing)) return false;
    if (!(r.CalculatedVertexSpacing >= 0.05f))
        return ctx.Fail(p + "CalculatedVertexSpacing", "must be at least 0.05");

    // RuleLength has to be present only for a Fixed rule. Setting it to 0 first gives an Infinite
    // rule without the field a definite value, whatever TerrainRule starts with.
    const bool fixed = r.SelectedTerrainLength == TerrainLength::Fixed;
    r.RuleLength = 0.0f;
    if (!ctx.Number(e, "RuleLength", p, r.RuleLength, fixed ? data::Need::Required : data::Need::Optional))
        return false;
    // This limit holds for both kinds, the next one for Fixed only. With a MaximumKeyVertexSpacing
    // of 16, a Fixed rule of 16 or 120 passes and one of 15 is refused.
    if (r.RuleLength < 0.0f) return ctx.Fail(p + "RuleLength", "must be 0 or more");
    // A fresh Fixed rule must last at least two key vertices, or the piece after a hand-over
    // and its retry could both come out empty and stall the terrain.
    if (fixed && r.RuleLength < r.MaximumKeyVertexSpacing)
        return ctx.Fail(p + "RuleLength", "must be at least MaximumKeyVertexSpacing");

    // The limit is strict, unlike the one for RuleLength: with a MaximumKeyVertexSpacing of 16, a
    // MeshLength of 16 is refused and 32 passes.
    if (!ctx.Number(e, "MeshLength", p, r.MeshLength)) return false;
    // Shorter pieces could end after one key vertex and make no mesh at all.
    if (!(r.MeshLength > r.MaximumKeyVertexSpacing))
        return ctx.Fail(p + "MeshLength", "must be longer than MaximumKeyVertexSpacing");
    if (!ctx.Number(e, "Angle", p, r.Angle)) return false;
    // Both ends are included, so exactly 45 and -45 pass.
    if (std::fabs(r.Angle) > kMaxAngle) return ctx.Fail(p + "Angle", "must be between -45 and 45 degrees");
    if (!ctx.Bool(e, "ExpandedRules", p, r.ExpandedRules, data::Need::Optional)) return false;
    std::string note;  // the designer's words, for people reading the file
    // Read only to check that it is text; the value is dropped when the function returns.
    if (!ctx.String(e, "Note", p, note, data::Need::Optional)) return false;
    // A rule without the field keeps an empty list, but a field that is present must be an array,
    // so null is refused.
    if (auto it = e.find("AllowedPrefabs"); it != e.end())
        if (!ReadAllowed(*it, p + "AllowedPrefabs", ctx, r.AllowedPrefabs)) return false;
    return true;
}

// Reads an optional number of the terrain object. The range test runs even when the key is absent,
// so the default already in `out` has to pass it too. With allowZero a 0 is accepted, as for
// TopPlaneHeight; without it 0 is refused, as for MainPlaneHeight.
bool ReadPositive(const json& t, const char* key, const data::Reader& ctx, float& out, bool allowZero) {
    if (!ctx.Number(t, key, "terrain.", out, data::Need::Optional)) return false;
    if (allowZero ? out < 0.0f : !(out > 0.0f))
        return ctx.Fail(std::string("terrain.") + key,
                        allowZero ? "must be 0 or more" : "must be more than 0");
    return true;
}

}  // namespace

// Copies field by field because the target also holds things the file does not define. A new file
// field has to be added in three places: the list of known names, the reading chain in
// FromDocument, and here.
void LevelTerrain::ApplyTo(Settings& t) const {
    const Settings& s = settings;
    t.MainMaterialXTiling = s.MainMaterialXTiling;
    t.MainMaterialYTiling = s.MainMaterialYTiling;
    t.MainMaterialRotation = s.MainMaterialRotation;
    t.TopMaterialXTiling = s.TopMaterialXTiling;
    t.TopMaterialYTiling = s.TopMaterialYTiling;
    t.TopMaterialRotation = s.TopMaterialRotation;
    t.DrawTopMeshCollider = s.DrawTopMeshCollider;
    t.DrawTopMeshRenderer = s.DrawTopMeshRenderer;
    t.DetailMaterialXTiling = s.DetailMaterialXTiling;
    t.DetailMaterialYTiling = s.DetailMaterialYTiling;
    t.DetailMaterialRotation = s.DetailMaterialRotation;
    t.DrawDetailMeshRenderer = s.DrawDetailMeshRenderer;
    t.MainPlaneHeight = s.MainPlaneHeight;
    t.TopPlaneHeight = s.TopPlaneHeight;
    t.DetailPlaneHeight = s.DetailPlaneHeight;
    t.MainPlaneFollowTerrainCurve = s.MainPlaneFollowTerrainCurve;
    t.DetailPlaneFollowTerrainCurve = s.DetailPlaneFollowTerrainCurve;
    t.CornerMeshWidth = s.CornerMeshWidth;
    // The list holds shared pointers, so the target and this object share the same TerrainRule
    // objects afterwards; a change made through one shows in the other.
    t.Rules = s.Rules;
    // An index into Rules, so it is valid only together with the list copied just above.
    t.LoopFromRule = s.LoopFromRule;
}

std::optional<LevelTerrain> LevelTerrain::Parse(const std::string& text, const std::string& fileName,
                                                std::string* error) {
    data::Reader ctx(fileName, error);
    auto doc = ctx.Parse(text);
    if (!doc) return std::nullopt;
    return FromDocument(*doc, fileName, error);
}

// Checks in order: the level number, the terrain object, its field names, the plane numbers, the
// rules and last LoopFromRule. The first problem ends the read, so a file with two mistakes
// reports the second only once the first is gone.
std::optional<LevelTerrain> LevelTerrain::FromDocument(const json& doc, const std::string& fileName,
                                                       std::string* error) {
    data::Reader ctx(fileName, error);
    if (!doc.is_object()) {
        ctx.Fail("(document)", "not a JSON object");
        return std::nullopt;
    }
    LevelTerrain out;
    // The path is empty because this field sits at the top of the document, beside "terrain" and
    // not inside it.
    if (!ctx.Int(doc, "level", "", out.level)) return std::nullopt;
    if (!IsLevelID(out.level)) {
        ctx.Fail("level", fmt::format("must be 1 to {}", VariablesNamespace::NUMBEROFLEVELS));
        return std::nullopt;
    }
    auto tIt = doc.find("terrain");
    if (tIt == doc.end() || !tIt->is_object()) {
        ctx.Fail("terrain", tIt == doc.end() ? "missing" : "must be an object");
        return std::nullopt;
    }
    const json& t = *tIt;
    static const char* const known[] = {"MainMaterialXTiling",
                                        "MainMaterialYTiling",
                                        "MainMaterialRotation",
                                        "TopMaterialXTiling",
                                        "TopMaterialYTiling",
                                        "TopMaterialRotation",
                                        "DrawTopMeshCollider",
                                        "DrawTopMeshRenderer",
                                        "DetailMaterialXTiling",
                                        "DetailMaterialYTiling",
                                        "DetailMaterialRotation",
                                        "DrawDetailMeshRenderer",
                                        "MainPlaneHeight",
                                        "TopPlaneHeight",
                                        "DetailPlaneHeight",
                                        "MainPlaneFollowTerrainCurve",
                                        "DetailPlaneFollowTerrainCurve",
                                        "CornerMeshWidth",
                                        "LoopFromRule",
                                        "Rules"};
    if (!ctx.OnlyKnownKeys(t, known, "terrain.")) return std::nullopt;

    // The readers write straight into the result. They are joined with && so that the first
    // refusal stops the chain and its message is not overwritten by a later one.
    Settings& s = out.settings;
    const std::string p = "terrain.";
    bool ok =
        ReadPositive(t, "MainMaterialXTiling", ctx, s.MainMaterialXTiling, false) &&
        ReadPositive(t, "MainMaterialYTiling", ctx, s.MainMaterialYTiling, false) &&
        ctx.Number(t, "MainMaterialRotation", p, s.MainMaterialRotation, data::Need::Optional) &&
        ReadPositive(t, "TopMaterialXTiling", ctx, s.TopMaterialXTiling, false) &&
        ReadPositive(t, "TopMaterialYTiling", ctx, s.TopMaterialYTiling, false) &&
        ctx.Number(t, "TopMaterialRotation", p, s.TopMaterialRotation, data::Need::Optional) &&
        ctx.Bool(t, "DrawTopMeshCollider", p, s.DrawTopMeshCollider, data::Need::Optional) &&
        ctx.Bool(t, "DrawTopMeshRenderer", p, s.DrawTopMeshRenderer, data::Need::Optional) &&
        ReadPositive(t, "DetailMaterialXTiling", ctx, s.DetailMaterialXTiling, false) &&
        ReadPositive(t, "DetailMaterialYTiling", ctx, s.DetailMaterialYTiling, false) &&
        ctx.Number(t, "DetailMaterialRotation", p, s.DetailMaterialRotation, data::Need::Optional) &&
        ctx.Bool(t, "DrawDetailMeshRenderer", p, s.DrawDetailMeshRenderer, data::Need::Optional) &&
        ReadPositive(t, "MainPlaneHeight", ctx, s.MainPlaneHeight, false) &&
        ReadPositive(t, "TopPlaneHeight", ctx, s.TopPlaneHeight, true) &&
        ReadPositive(t, "DetailPlaneHeight", ctx, s.DetailPlaneHeight, true) &&
        ctx.Bool(t, "MainPlaneFollowTerrainCurve", p, s.MainPlaneFollowTerrainCurve, data::Need::Optional) &&
        ctx.Bool(t, "DetailPlaneFollowTerrainCurve", p, s.DetailPlaneFollowTerrainCurve,
                 data::Need::Optional) &&
        ReadPositive(t, "CornerMeshWidth", ctx, s.CornerMeshWidth, true);
    if (!ok) return std::nullopt;
    // Tests the value after reading, so it covers a default that was left in place as well as a
    // false written in the file.
    if (!s.DrawTopMeshCollider) {
        // Without the top strip's collider the car falls through the level.
        ctx.Fail("terrain.DrawTopMeshCollider", "must be true: the ground collider is the top strip's edge");
        return std::nullopt;
    }

    auto rIt = t.find("Rules");
    if (rIt == t.end() || !rIt->is_array()) {
        ctx.Fail("terrain.Rules", rIt == t.end() ? "missing" : "must be an array");
        return std::nullopt;
    }
    // At least one rule is needed for LoopFromRule to have something to name, since even its
    // default of 0 is an index into the list.
    if (rIt->empty() || rIt->size() > kMaxRules) {
        ctx.Fail("terrain.Rules", rIt->empty() ? "must hold at least one rule" : "has too many rules");
        return std::nullopt;
    }
    // Each rule gets an object of its own and joins the list only after ReadRule has accepted it.
    for (size_t i = 0; i < rIt->size(); ++i) {
        auto rule = std::make_shared<TerrainRule>();
        if (!ReadRule((*rIt)[i], fmt::format("terrain.Rules[{}]", i), ctx, *rule)) return std::nullopt;
        s.Rules.push_back(std::move(rule));
    }
    // Comes after the rules because the allowed range depends on their number: with five rules 0
    // to 4 pass and 5 is refused. The cast to int cannot overflow, as kMaxRules has already
    // limited the size.
    s.LoopFromRule = 0;
    if (t.contains("LoopFromRule")) {
        if (!ctx.Int(t, "LoopFromRule", p, s.LoopFromRule)) return std::nullopt;
        if (s.LoopFromRule < 0 || s.LoopFromRule >= static_cast<int>(s.Rules.size())) {
            ctx.Fail("terrain.LoopFromRule", "must name one of the rules (0 to the last index)");
            return std::nullopt;
        }
    }
    return out;
}

// The path doubles as the file name in every message from Parse, so a refusal shows which file was
// opened.
std::optional<LevelTerrain> LevelTerrain::Load(const std::string& path, std::string* error) {
    auto text = files::ReadText(path, kMaxFileBytes);
    if (!text) {
        if (error) *error = Unreadable(path);
        return std::nullopt;
    }
    return Parse(*text, path, error);
}

// The size in the text is written by hand and matches kMaxFileBytes, 4 << 20 or 4194304 bytes;
// change the two together.
std::string LevelTerrain::Unreadable(const std::string& path) {
    return fmt::format("{}: cannot be read (missing, unreadable or over 4 MiB)", path);
}

std::string LevelTerrain::NotALevel(int levelID) {
    if (IsLevelID(levelID)) return {};
    return fmt::format("level {} has no level file (levels are 1 to {})", levelID,
                       VariablesNamespace::NUMBEROFLEVELS);
}

// The number is checked before a path is built, so an ID outside the range never reaches the file
// system.
std::optional<LevelTerrain> LevelTerrain::LoadLevel(int levelID, std::string* error) {
    if (!IsLevelID(levelID)) {
        if (error) *error = NotALevel(levelID);
        return std::nullopt;
    }
    const std::string path = LevelPath(levelID);
    auto lt = Load(path, error);
    // Catches a file stored under the wrong name, such as a level2.json whose "level" is 3. If
    // Load failed, `lt` is empty, the test is skipped, and the empty result goes back with the
    // message Load wrote.
    if (lt && lt->level != levelID) {
        if (error) *error = fmt::format("{}: level: is {}, expected {}", path, lt->level, levelID);
        return std::nullopt;
    }
    return lt;
}

LevelTerrain LevelTerrain::LoadLevelOrFallback(int levelID) {
    std::string error;
    // Moves the level out of the optional, which ends with this statement, so the rule list is not
    // copied.
    if (auto lt = LoadLevel(levelID, &error)) return std::move(*lt);
    Log::Error("Level terrain refused ({}); using plain gentle ground", error);
    return Fallback(levelID);
}

// Built by hand without passing ReadRule, so the numbers must keep its limits themselves: the
// spacing of 10 is above 0.05 and the piece length of 40 is longer than the spacing. A height
// range of 0.5 over 10 is at most a slope of 1 in 20. The plane numbers stay as Settings starts
// them, and levelID is stored unchecked.
LevelTerrain LevelTerrain::Fallback(int levelID) {
    LevelTerrain lt;
    lt.level = levelID;
    auto rule = std::make_shared<TerrainRule>();
    rule->SelectedTerrainStyle = TerrainStyle::Repeated;
    rule->SelectedTerrainLength = TerrainLength::Infinite;
    rule->MinimumKeyVertexHeight = 0.0f;
    rule->MaximumKeyVertexHeight = 0.5f;
    rule->MinimumKeyVertexSpacing = rule->MaximumKeyVertexSpacing = 10.0f;
    rule->CalculatedVertexSpacing = 1.0f;
    rule->MeshLength = 40.0f;
    lt.settings.Rules.push_back(std::move(rule));
    return lt;
}

// The lock is held until the text is formatted, because FolderStorage returns a reference that
// SetLevelsFolder could change meanwhile. The result is a separate string and needs no lock.
std::string LevelTerrain::LevelPath(int levelID) {
    std::lock_guard<std::mutex> lock(FolderMutex());
    return fmt::format("{}/level{}.json", FolderStorage(), levelID);
}

// Affects paths built from now on; levels already loaded stay as they are. Give the folder without
// a slash at the end, since LevelPath adds one.
void LevelTerrain::SetLevelsFolder(const std::string& folder) {
    std::lock_guard<std::mutex> lock(FolderMutex());
    FolderStorage() = folder;
}

}  // namespace rov
