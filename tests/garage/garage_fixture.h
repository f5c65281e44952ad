#pragma once
// A started game (profile, selection, catalogue with 8 vehicles, 5 drivers, 5 levels) on a
// 1920x1080 screen with pointer input, fake analytics, and the garage widgets built on a canvas.
// Taps go through the input system at the control's centre, so they also prove the control is
// reachable.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "garage/buyable_items.h"
#include "garage/garage_common.h"
#include "garage/garage_panels.h"
#include "garage/info_panels.h"
#include "garage/shop.h"
#include "garage/tiles.h"
#include "garage/upgrades.h"
#include "platform/input/input.h"
#include "platform/services/fake.h"
#include "platform/ui/ui.h"
#include "profile/profile_fixture.h"
#include "track/collectibles_manager.h"

namespace rov::testing {

class GarageTest : public ProfileTest {
  protected:
    Input* input = nullptr;
    FakeServices fakes = FakeServices::Make();
    std::unique_ptr<ScopedServices> services;
    Canvas* canvas = nullptr;
    GarageWidgets w;

    void SetUp() override {
        ProfileTest::SetUp();
        Canvas::SetScreenSize(1920, 1080);
        auto in = std::make_unique<Input>();
        input = in.get();
        engine->AdoptSystem(std::move(in));
        services = std::make_unique<ScopedServices>(fakes.AsServices());
        GenerateCharInfo::todaysLuck = {};
        MakeWorld();
        player->SetValuesDefault();  // a fresh profile: 1000 coins, 10 gems, driver 1, level 1
    }

    void TearDown() override {
        GenerateCharInfo::todaysLuck = {};
        services.reset();
        ProfileTest::TearDown();
    }

    // The garage as the scene holds it: the records on disk as the live objects hold them (the
    // panels read them back), one frame with every panel open, then the driver and level panels
    // hidden as the opening overlay does.
    void BuildGarage() {
        for (int t = 1; t <= 8; ++t) SaveSystem::Save(*VehicleAtTile(t), VehicleMapping::FileIndex(t));
        for (int i = 0; i < 5; ++i) {
            SaveSystem::Save(*CatalogueObjects::CharacterAt(i), i);
            SaveSystem::Save(*CatalogueObjects::LevelAt(i), i);
        }
        canvas = ui::CreateCanvas("GarageCanvas");
        w = BuildGarageWidgets(canvas->transform());
        Frame();
        w.characterPanel->SetActive(false);
        w.levelPanel->SetActive(false);
    }
    // Opens one of the full panels (drivers, levels, shop) over the vehicle screen.
    void ShowPanel(const Ref<GameObject>& panel) {
        for (GameObject* p : {w.characterPanel.get(), w.levelPanel.get(), w.shopPanel.get()})
            if (p) p->SetActive(p == panel.get());
        Frame();
    }
    void Frame(int n = 1) { Frames(n); }

    // Currency values set as a loaded profile would have them.
    void SetCoins(std::int64_t c) {
        player->coins = c;
        player->guard()->ApproveAll(*player);
    }
    void SetGems(std::int32_t g) {
        player->gems = g;
        player->guard()->ApproveAll(*player);
    }
    void OwnTile(int tile) { player->vehicle[static_cast<size_t>(VehicleMapping::FileIndex(tile))] = true; }
    void SelectTile(int tile) { selector->vehicleID = tile; }

    GameObject* Named(const std::string& name) {
        GameObject* go = GameObject::Find(name);
        EXPECT_NE(go, nullptr) << name;
        return go;
    }
    // Press and release at the centre of the active control `name`.
    void Tap(const std::string& name) {
        GameObject* go = Named(name);
        if (!go) return;
        Canvas::ForceUpdateCanvases();
        Vector2 p = go->GetComponent<RectTransform>()->screenCenter();
        input->PointerDown(p);
        input->PointerUp(p);
    }
    Text* TextOf(const std::string& path) {
        Transform* t = canvas->transform()->Find(path);
        if (!t) {
            GameObject* go = GameObject::Find(path);
            t = go ? go->transform() : nullptr;
        }
        EXPECT_NE(t, nullptr) << path;
        return t ? t->gameObject()->GetComponent<Text>() : nullptr;
    }
    BuyableItem* TileItem(const std::string& type, int n) {
        GarageCarousel* c = type == "Vehicle"     ? w.vehicles.get()
                            : type == "Character" ? w.characters.get()
                                                  : w.levels.get();
        return c->selectors[static_cast<size_t>(n - 1)]->GetComponent<BuyableItem>();
    }
    SelectDeselect* TileSelector(const std::string& type, int n) {
        GarageCarousel* c = type == "Vehicle"     ? w.vehicles.get()
                            : type == "Character" ? w.characters.get()
                                                  : w.levels.get();
        return c->selectors[static_cast<size_t>(n - 1)].get();
    }
    Text* BoxPrice(const std::string& type, int n) {
        BuyableItem* item = TileItem(type, n);
        return item && item->templ ? item->templ->priceText.get() : nullptr;
    }
    UpgradableVehiclePart* Upgrade(int i) { return w.upgrades[static_cast<size_t>(i)].get(); }
    bool Active(const std::string& name) { return GameObject::Find(name) != nullptr; }
    size_t AnalyticsEvents() const { return fakes.analytics->Events().size(); }
};

}  // namespace rov::testing
