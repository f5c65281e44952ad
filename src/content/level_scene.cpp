/*
 * Sets up a playable level: the long-lived objects first, then the track, the generator, the HUD
 * with background, sound and camera, and last the counters wired to the HUD by name. Making the
 * long-lived objects and loading their data are separate steps, so only objects that were missing
 * get their data loaded and progress already in memory is not overwritten. One track origin serves
 * the terrain, the start scenery and the trailing edge, which keeps the three lined up.
 */
#include "content/level_scene.h"

#include "content/extras.h"

#include <string>

#include "content/level_hud.h"
#include "content/scenery.h"
#include "content/vehicles.h"
#include "driving/camera_controller.h"
#include "driving/game_manager.h"
#include "garage/characters.h"
#include "platform/core/core.h"
#include "platform/ui/text.h"
#include "profile/catalogue.h"
#include "profile/level.h"
#include "profile/new_player.h"
#include "profile/save_system.h"
#include "profile/selector_manager.h"
#include "profile/variables_namespace.h"
#include "track/in_game_collectibles.h"
#include "track/level_generator.h"
#include "track/track_builder.h"

namespace rov::content {

namespace {
// The ground starts left of the car's start band and sits below its start height of -8.6.
constexpr Vector3 kTrackOrigin{-20.0f, -11.0f, 0.0f};
}  // namespace

// Each of the three blocks has its own instance check, so repeated calls add nothing and a partly
// filled set is completed.
void CreateLongLivedObjects() {
    if (!NewPlayer::instance) GameObject::Create("NewPlayer")->AddComponent<NewPlayer>();
    if (!SelectorManager::instance) {
        auto* go = GameObject::Create("SelectorManager");
        DontDestroyOnLoad(go);
        go->AddComponent<SelectorManager>();
    }
    if (!GameManager::instance) {
        auto* go = GameObject::Create("GameManager");
        auto* manager = go->AddComponent<GameManager>();
        // Templates live (inactive) under the game manager, so they survive every scene load.
        Transform* templates = GameObject::Create("Templates", go->transform())->transform();
        for (GameObject* v : BuildVehicleTemplates(templates)) manager->Vehicles.push_back(v);
        manager->CharacterObjs = BuildCharacterTemplates(templates);
        for (int i = 1; i <= VariablesNamespace::NUMBEROFLEVELS; ++i) {
            auto* level = GameObject::Create("Level" + std::to_string(i), templates);
            level->AddComponent<Level>();
            // The level's scenery template: the props around the start.
            AddStartScenery(i, level->transform(), kTrackOrigin.y);
            // Switched off only after the scenery is in, so the template stays hidden as a whole.
            level->SetActive(false);
            manager->Levels.push_back(level);
        }
        // The three managers come after the vehicle, driver and level lists are filled, and sit on
        // the game manager's object because EnsureLongLivedObjects looks them up there.
        go->AddComponent<VehicleManager>();
        go->AddComponent<CharacterManager>();
        go->AddComponent<LevelManager>();
    }
}

void EnsureLongLivedObjects() {
    // These flags must be read before the creation call; afterwards the instances exist and
    // nothing would count as new.
    const bool newProfile = !NewPlayer::instance;
    const bool newSelection = !SelectorManager::instance;
    const bool newCatalogue = !GameManager::instance;
    CreateLongLivedObjects();
    if (newProfile && NewPlayer::instance) {
        NewPlayer* player = NewPlayer::instance.get();
        if (auto record = SaveSystem::LoadNewPlayer()) {
            player->SetValues(*record);
        } else {
            // With no saved record the defaults are written at once, so the next load finds one.
            player->SetValuesDefault();
            SaveSystem::Save(*player);
        }
    }
    if (newSelection && SelectorManager::instance) SelectorManager::instance->GetLastSelected();
    if (newCatalogue && GameManager::instance) {
        GameObject* go = GameManager::instance->gameObject();
        if (auto* m = go->GetComponent<VehicleManager>()) m->LoadVehicleDataLOCAL();
        if (auto* m = go->GetComponent<CharacterManager>()) m->LoadCharacterDataLOCAL();
        if (auto* m = go->GetComponent<LevelManager>()) m->LoadLevelDataLOCAL();
    }
}

void BuildLevelScene(int levelID) {
    EnsureLongLivedObjects();
    BuildLevelTrack(levelID, LevelCarriers(), nullptr, kTrackOrigin);
    GameObject::Create("LevelGenerator")->AddComponent<LevelGenerator>();
    // Must run before the name lookups below, since it builds the HUD that holds the balance
    // texts.
    const LevelPresentation shown = BuildLevelPresentation(levelID);
    // The trailing edge starts at the track's left end, x = -20.
    if (shown.trailingEdge) shown.trailingEdge->groundStartX = kTrackOrigin.x;
    // The HUD's balance texts follow the profile as pickups credit it.
    auto* counters = GameObject::Create("InGameCollectibles")->AddComponent<InGameCollectiblesManager>();
    // Gives null when the object is absent or has no Text, and the counter's field is then null
    // too.
    auto text = [](const char* name) -> Text* {
        GameObject* go = GameObject::Find(name);
        return go ? go->GetComponent<Text>() : nullptr;
    };
    counters->CoinTextMain = text("CoinTextMain");
    counters->GemTextMain = text("GemTextMain");
    counters->GodTextMain = text("GodTextMain");
    counters->BoostTextMain = text("BoostTextMain");

    AddLevelExtras(levelID);
}

}  // namespace rov::content
