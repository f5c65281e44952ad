#pragma once
// The profile test world (data folder, preferences, engine, profile, selection, catalogue) plus a
// set of fake services, a connection state, a cloud store that may hold an account's copies, and
// stand-in scenes 0 and 1 so the load can open the garage.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "../profile/profile_fixture.h"
#include "online/connection_manager.h"
#include "platform/core/core.h"
#include "platform/services/fake.h"
#include "profile/digests.h"

namespace rov::testing {

class StartupTest : public ProfileTest {
  protected:
    FakeServices fakes = FakeServices::Make();
    std::unique_ptr<ScopedServices> installed;
    ConnectionManager* connection = nullptr;
    std::vector<std::string> openedUrls;

    void SetUp() override {
        ProfileTest::SetUp();
        // Fresh fakes per case, so call logs and scripts never carry over.
        fakes = FakeServices::Make();
        openedUrls.clear();
        MainThreadDispatcher::Clear();
        installed = std::make_unique<ScopedServices>(fakes.AsServices());
        Application::ResetQuit();
        Application::SetOpenURLHandler([this](const std::string& url) { openedUrls.push_back(url); });
        SceneManager::ClearRegistry();
        SceneManager::Register(0, "Startup", [] {});
        SceneManager::Register(1, "Garage", [] {});
        SceneManager::LoadScene(0);
    }

    // The profile world, kept across the garage load the profile load ends with.
    void MakeKeptWorld() {
        MakeWorld();
        DontDestroyOnLoad(catalogue->gameObject());
        if (GameObject* m = GameObject::Find("Managers")) DontDestroyOnLoad(m);
    }

    void TearDown() override {
        engine.reset();
        fakes.Settle();
        installed.reset();
        MainThreadDispatcher::Clear();
        SceneManager::ClearRegistry();
        Application::SetOpenURLHandler({});
        Application::ResetQuit();
        ProfileTest::TearDown();
    }

    // A connection state with the given result of a sign-in (its sequence does not run).
    ConnectionManager* Connect(bool cloudAvailable, const std::string& user, bool gameServices = true) {
        GameObject* go = GameObject::Create("ConnectionManager");
        connection = go->AddComponent<ConnectionManager>();
        connection->cloudAvailable = cloudAvailable;
        connection->cloudUserID = user;
        connection->gameServicesAvailable = gameServices;
        return connection;
    }

    // One frame, then every completion it started (worker and main-thread queue).
    void Frame(double dt = 1.0 / 60.0) {
        engine->Tick(dt);
        ASSERT_TRUE(fakes.Settle());
    }
    // Frames until `done` holds; false when it never did within `limit` frames.
    template <typename F>
    bool FramesUntil(F done, int limit = 2000) {
        for (int n = 0; n < limit; ++n) {
            if (done()) return true;
            Frame();
        }
        return done();
    }
    int Scene() const { return SceneManager::GetActiveScene().buildIndex; }

    const std::deque<std::string>& Trail() const { return player->ERRORTEXT.trail(); }
    bool Reported(const std::string& code) const {
        return std::find(Trail().begin(), Trail().end(), code) != Trail().end();
    }

    // The account's copies in the cloud store.
    void SeedCloud(const std::string& user, const NewPlayerData& r) {
        fakes.fileStore->Seed(SaveSystemCloud::NewPlayerLocation(user),
                              *SaveSystemCloud::ObjectToByteArray(&r));
    }
    void SeedCloudVehicle(const std::string& user, int file, const VehicleData& r) {
        fakes.fileStore->Seed(SaveSystemCloud::VehicleLocation(user, file),
                              *SaveSystemCloud::ObjectToByteArray(&r));
    }
    void SeedCloudCharacter(const std::string& user, int i, const CharacterData& r) {
        fakes.fileStore->Seed(SaveSystemCloud::CharacterLocation(user, i),
                              *SaveSystemCloud::ObjectToByteArray(&r));
    }
    void SeedCloudLevel(const std::string& user, int i, const LevelData& r) {
        fakes.fileStore->Seed(SaveSystemCloud::LevelLocation(user, i),
                              *SaveSystemCloud::ObjectToByteArray(&r));
    }
    std::vector<std::string> StoreCalls(const std::string& method) const {
        std::vector<std::string> out;
        for (auto& c : fakes.fileStore->Calls().Of(method)) out.push_back(c.args["path"].get<std::string>());
        return out;
    }

    // Every data file's bytes, to show that nothing was written.
    std::map<std::string, files::Bytes> Snapshot() const {
        std::map<std::string, files::Bytes> out;
        for (const std::string& name : DataFiles()) out[name] = Bytes(name);
        return out;
    }
};

// A profile record with its digest, as a save would write it.
inline NewPlayerData ProfileRecord(std::int64_t coins, float playTime, const std::string& id = "") {
    NewPlayerData r;
    r.coins = coins;
    r.gems = 10;
    r.boost = 3;
    r.godMode = 5;
    r.vehicle = SharedArray<bool>(VariablesNamespace::NUMBEROFVEHICLES, false);
    r.character = SharedArray<bool>(VariablesNamespace::NUMBEROFCHARACTERS, false);
    r.level = SharedArray<bool>(VariablesNamespace::NUMBEROFLEVELS, false);
    r.character[0] = true;
    r.level[0] = true;
    r.TotalPlayTimeDecember = playTime;
    if (!id.empty()) r.id = id;
    r.key = ProfileDigest(r.coins, r.gems, r.boost, r.godMode, r.tutorial);
    return r;
}

inline VehicleData VehicleRecord(std::uint16_t rankEngine) {
    VehicleData v;
    v.rankEngine = rankEngine;
    v.key = VehicleDigest(v.rankEngine, v.rankFuel, v.rankGrip, v.levelEngine, v.levelFuel, v.levelGrip);
    return v;
}

}  // namespace rov::testing
