// libFuzzer target for the level and data-file loaders: any text is parsed as a whole level file
// (LevelDefinition), as each of its sections alone (terrain rules, placement, ground), as the
// terrain's random tables and as the data files the game reads at start. Nothing may crash, leak or read out
// of bounds; a refusal must say why.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_setup.h"
#include "profile/profile_settings.h"
#include "profile/variables_namespace.h"
#include "terrain/level_terrain.h"
#include "terrain/random_counter.h"
#include "track/level_definition.h"
#include "track/placement_data.h"

namespace {
template <typename T>
void Expect(const T& parsed, const std::string& error) {
    if (!parsed && error.empty()) std::abort();  // refused without a reason
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    rov::fuzz::SetUpOnce();
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    // The level number the file must match, varied with the input so every level's checks run.
    const int levelID = 1 + static_cast<int>(size % rov::VariablesNamespace::NUMBEROFLEVELS);
    const auto isScenery = [](const std::string& name) { return name.size() % 2 == 0; };
    Expect(rov::LevelDefinition::Parse(text, "level.json", levelID, isScenery, &error), error);
    error.clear();
    Expect(rov::LevelTerrain::Parse(text, "level.json", &error), error);
    error.clear();
    Expect(rov::LevelPlacement::Parse(text, "level.json", isScenery, &error), error);
    error.clear();
    Expect(rov::LevelGround::Parse(text, "level.json", &error), error);
    error.clear();
    Expect(rov::RandomTables::Parse(text, "random_tables.json", &error), error);
    error.clear();
    rov::ProfileSettings profile;
    Expect(rov::ProfileSettings::Parse("profile.json", text, profile, error), error);
    error.clear();
    return 0;
}
