/*
 * Gives each profile test a clean environment and removes it afterwards, so that no files,
 * preferences or static state pass from one test to the next. SetUp resets the statics and creates
 * the engine; MakeWorld is a separate step that a test calls when it needs the full set of
 * objects, and the pointers to them stay null until then. SignedIn is independent of the fixture
 * and switches the cloud on for as long as it lives.
 */
#pragma once
// A data folder of its own, preferences in it, an engine, and the long-lived objects the profile
// code talks to: the live profile, the selection, the catalogue managers and a game manager
// stand-in holding 8 vehicles, 5 characters and 5 levels in tile order.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/core.h"
#include "platform/services/fake.h"
#include "profile/approve_values.h"
#include "profile/catalogue.h"
#include "profile/character.h"
#include "profile/level.h"
#include "profile/new_player.h"
#include "profile/save_system.h"
#include "profile/save_system_cloud.h"
#include "profile/selector_manager.h"
#include "profile/vehicle.h"
#include "profile/vehicle_mapping.h"

namespace rov::testing {

class TestCatalogue : public Component, public CatalogueObjects {
    ROV_COMPONENT(TestCatalogue)
  public:
    std::vector<Ref<GameObject>> Vehicles, CharacterObjs, Levels;
    void Awake() override { CatalogueObjects::Register(this, this); }
    void OnDestroy() override { CatalogueObjects::Unregister(this); }
    const std::vector<Ref<GameObject>>& VehicleObjects() const override { return Vehicles; }
    const std::vector<Ref<GameObject>>& CharacterObjects() const override { return CharacterObjs; }
    const std::vector<Ref<GameObject>>& LevelObjects() const override { return Levels; }
};

class ProfileTest : public ::testing::Test {
  protected:
    std::filesystem::path dir;
    std::unique_ptr<Engine> engine;
    NewPlayer* player = nullptr;
    SelectorManager* selector = nullptr;
    TestCatalogue* catalogue = nullptr;

    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Suite and test name together give each test its own folder. Names of parameterised tests
        // contain slashes, which would otherwise be read as subfolders.
        std::string name = std::string(info->test_suite_name()) + "-" + info->name();
        for (char& c : name)
            if (c == '/') c = '_';
        dir = std::filesystem::temp_directory_path() / ("rovanta-profile-" + name);
        // A run that was aborted may have left its folder behind, and old saves in it would change
        // the results.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        Application::persistentDataPath = dir.string();
        Prefs::Open((dir / "prefs.json").string());
        files::SetFaultInjector({});
        SaveSystem::loadedFromCloud = false;
        SaveSystemCloud::ResetFlags();
        SaveSystemCloud::SetAccountSource({});
        NewPlayer::languageOverride.clear();
        Time::Reset();
        // Created last, when the data path, the preferences and the clock are already in place for
        // the components that will live in it.
        engine = std::make_unique<Engine>();
    }

    void TearDown() override {
        // The engine goes first, while the preferences are still open and the folder still exists,
        // because destroying it can run component code that uses them.
        engine.reset();
        files::SetFaultInjector({});
        SaveSystemCloud::SetAccountSource({});
        Prefs::Close();
        std::filesystem::remove_all(dir);
    }

    // The long-lived objects of a started game.
    void MakeWorld() {
        player = GameObject::Create("NewPlayer")->AddComponent<NewPlayer>();
        selector = GameObject::Create("SelectorManager")->AddComponent<SelectorManager>();
        auto* managers = GameObject::Create("Managers");
        managers->AddComponent<VehicleManager>();
        managers->AddComponent<CharacterManager>();
        managers->AddComponent<LevelManager>();
        catalogue = GameObject::Create("GameManager")->AddComponent<TestCatalogue>();
        for (int t = 0; t < 8; ++t) {
            auto* go = GameObject::Create("Vehicle" + std::to_string(t + 1), catalogue->transform());
            // The nickname records the tile, counted from 1, so a test can tell which vehicle a
            // lookup returned even where file order differs from tile order.
            go->AddComponent<Vehicle>()->nickname = "tile" + std::to_string(t + 1);
            catalogue->Vehicles.push_back(go);
        }
        for (int c = 0; c < 5; ++c) {
            auto* go = GameObject::Create("Character" + std::to_string(c + 1), catalogue->transform());
            go->AddComponent<Character>();
            catalogue->CharacterObjs.push_back(go);
        }
        for (int l = 0; l < 5; ++l) {
            auto* go = GameObject::Create("Level" + std::to_string(l + 1), catalogue->transform());
            go->AddComponent<Level>();
            catalogue->Levels.push_back(go);
        }
    }
    // Tiles count from 1 and the catalogue from 0, so tile 8 is entry 7.
    Vehicle* VehicleAtTile(int tile) { return CatalogueObjects::VehicleAt(tile - 1); }

    std::string P(const std::string& name) const { return (dir / name).string(); }
    bool Has(const std::string& name) const { return std::filesystem::exists(dir / name); }
    // Every file in the data folder except the preferences.
    std::vector<std::string> DataFiles() const {
        std::vector<std::string> out;
        for (auto& e : std::filesystem::directory_iterator(dir)) {
            std::string n = e.path().filename().string();
            if (n != "prefs.json") out.push_back(n);
        }
        // Directory iteration has no defined order, so the names are sorted to make them
        // comparable with a fixed list.
        std::sort(out.begin(), out.end());
        return out;
    }
    files::Bytes Bytes(const std::string& name) const {
        // A file that is missing or cannot be read gives empty bytes. Use Has to tell that apart
        // from an empty file.
        return files::Read(P(name)).value_or(files::Bytes{});
    }

    void Frames(int n, double dt = 1.0 / 60.0) {
        for (int i = 0; i < n; ++i) engine->Tick(dt);
    }
};

// A signed-in account with a fake file store installed for the test's lifetime.
struct SignedIn {
    // Shared with the installed services, so a test can seed the store and read its calls while
    // the code under test uses the same one.
    std::shared_ptr<FakeFileStore> store = std::make_shared<FakeFileStore>();
    std::unique_ptr<ScopedServices> scope;
    explicit SignedIn(const std::string& user = "U1") {
        // Starts from the offline set and replaces only the file store, so the other services stay
        // offline.
        Services s = Services::Offline();
        s.fileStore = store;
        scope = std::make_unique<ScopedServices>(s);
        SaveSystemCloud::SetAccountSource([user] { return CloudAccount{true, user}; });
    }
    ~SignedIn() {
        // The worker has to finish before anything is taken away. This body runs before the
        // members are destroyed, so the services are still installed while pending transfers end.
        store->Worker().WaitIdle();
        SaveSystemCloud::SetAccountSource({});
    }
    std::vector<std::string> Puts() const {
        std::vector<std::string> out;
        for (auto& c : store->Calls().Of("PutBytes")) out.push_back(c.args["path"].get<std::string>());
        return out;
    }
};

}  // namespace rov::testing
