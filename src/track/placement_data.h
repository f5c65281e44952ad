#pragma once
// The placement part of a level data file (assets/levels/levelN.json): which carriers the level
// sets down along its terrain and how, and the physics material of its ground. The file is read
// by LevelDefinition (track/level_definition.h); these check their sections of it.
//
//   "ground": { "Name": "meadow turf", "Friction": 0.5, "Bounciness": 0 },
//   "placement": [
//     { "Template": "CoinParent", "MinRepeatDistance": 35, "MaxRepeatDistance": 50,
//       "MinGroupSize": 4, "MaxGroupSize": 8, "MinGroupSpacing": 1.1, "MaxGroupSpacing": 1.1,
//       "MinSlope": -28, "MaxSlope": 28, "MinDistance": 15 },
//     { "Template": "FuelParent", "MinSlope": -40, "MaxSlope": 40 },
//     { "Template": "TreeParent", "MinGroupSize": 2, "MaxGroupSize": 5, "MinGroupSpacing": 3,
//       "MaxGroupSpacing": 7, "Offset": [0, 0.2] }, ... ]
//
// The position of an entry is the index the terrain rules' AllowedPrefabs name. Optional fields:
// Offset ([x, y] or [x, y, z]), group sizes (default 1; a size is drawn from [min, max) when they
// differ), group spacings (default 0), slopes (default 0), MatchGroundAngle, MinDistance and
// MaxDistance (each switches its limit on), Note. Only coin rows take repeat distances: fuel, boost
// and god-mode carriers follow their fixed sequences, everything else stands 350 to 500 apart.
// A level must place "CoinParent", "FuelParent", "BoostParent", "GodModeParent", "GemParent" and
// at least one scenery carrier.
#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/core.h"
#include "platform/physics/physics.h"
#include "terrain/prefab_rule.h"

namespace rov {

// One "placement" row: the template it copies and its tuning (PlacementTuning,
// terrain/prefab_rule.h, whose defaults are those of a row that leaves the field out).
struct PlacementEntry : PlacementTuning {
    std::string Template;  ///< carrier template name (placement::k*Carrier or a scenery carrier)

    // A fresh rule (with its own location master when one is installed) copying `tmpl`.
    std::shared_ptr<PrefabRule> MakeRule(const Ref<GameObject>& tmpl) const;
};

struct LevelPlacement {
    std::vector<PlacementEntry> rules;

    // Parses the "placement" list of a level document and checks it against the terrain rules'
    // AllowedPrefabs; `isScenery` says which other template names exist. None with one line in
    // *error naming `fileName` and the field (e.g. "placement[3].MaxGroupSpacing").
    static std::optional<LevelPlacement> Parse(const std::string& text, const std::string& fileName,
                                               const std::function<bool(const std::string&)>& isScenery,
                                               std::string* error);
    // The same check on a document already parsed (a whole level file is parsed once).
    static std::optional<LevelPlacement> FromDocument(
        const nlohmann::json& doc, const std::string& fileName,
        const std::function<bool(const std::string&)>& isScenery, std::string* error);
};

struct LevelGround {
    std::string name;
    float friction = 0.4f;
    float bounciness = 0.0f;

    PhysicsMaterial2DPtr Material() const { return PhysicsMaterial2D::Create(friction, bounciness, name); }

    // Parses the "ground" object of a level document; none with one line in *error.
    static std::optional<LevelGround> Parse(const std::string& text, const std::string& fileName,
                                            std::string* error);
    static std::optional<LevelGround> FromDocument(const nlohmann::json& doc, const std::string& fileName,
                                                   std::string* error);
};

namespace placement {
// The pickup carriers every level places; the placer keys its distances on these names.
inline constexpr const char* kCoinCarrier = "CoinParent";
inline constexpr const char* kFuelCarrier = "FuelParent";
inline constexpr const char* kBoostCarrier = "BoostParent";
inline constexpr const char* kGodModeCarrier = "GodModeParent";
inline constexpr const char* kGemCarrier = "GemParent";
bool IsPickupCarrier(const std::string& name);
// The longest stretch one group may cover: the terrain is only built this far past the view, so
// a longer group would appear in sight.
inline constexpr float kMaxGroupSpan = 40.0f;
}  // namespace placement

}  // namespace rov
