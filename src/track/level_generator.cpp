/*
 * Puts the level scenery, vehicle and driver into the scene as copies of catalogue templates.
 * Start works out which catalogue and ids to use, and Spawn does the copying in a fixed order:
 * scenery, vehicle, driver. The driver needs the vehicle's seat, so a missing vehicle or seat ends
 * the spawn early, while missing scenery does not.
 */
#include "track/level_generator.h"

#include "driving/game_manager.h"
#include "platform/physics/physics.h"
#include "profile/catalogue.h"
#include "profile/selector_manager.h"
#include "profile/vehicle.h"

namespace rov {

namespace {

const GameObject* TemplateAt(const std::vector<Ref<GameObject>>& list, int id, const char* what) {
    // Ids count from 1, so id 1 is slot 0; zero, a negative id, one past the end and an empty slot
    // all give null.
    if (id >= 1 && id <= static_cast<int>(list.size()) && list[static_cast<size_t>(id - 1)])
        return list[static_cast<size_t>(id - 1)].get();
    Log::Error("LevelGenerator: no {} template for id {} (have {})", what, id, list.size());
    return nullptr;
}

}  // namespace

void LevelGenerator::Start() {
    const CatalogueObjects* cat = GameManager::instance.get();
    if (!cat) cat = CatalogueObjects::Current();
    if (!cat) {
        Log::Error("LevelGenerator: no game manager, nothing spawned");
        return;
    }
    SelectorManager* sel = SelectorManager::instance.get();
    // Without a selection: the first level, vehicle and driver.
    const int level = sel ? sel->levelID : 1;
    // Only the vehicle id is corrected here; a level or character id out of range goes on to
    // TemplateAt, which logs it.
    const int veh = sel && sel->vehicleID > 0 ? sel->vehicleID : 1;
    const int chr = sel ? sel->characterID : 1;
    Spawn(*cat, level, veh, chr);
}

void LevelGenerator::Spawn(const CatalogueObjects& catalogue, int levelID, int vehicleID, int characterID) {
    if (const GameObject* t = TemplateAt(catalogue.LevelObjects(), levelID, "level")) {
        scenery = Instantiate(t, transform()->position(), 0.0f);
        scenery->SetActive(true);
    }

    const GameObject* vt = TemplateAt(catalogue.VehicleObjects(), vehicleID, "vehicle");
    if (!vt) return;
    const float x = Random::Range(minX, maxX);
    GameObject* car = Instantiate(vt, Vector3{x, kStartY, kStartZ}, 0.0f);
    // Recorded before the seat is checked, so it stays set when no driver follows.
    vehicle = car;
    Rigidbody2D* body = car->GetComponent<Rigidbody2D>();
    if (!body) body = car->GetComponentInChildren<Rigidbody2D>(true);
    if (body) body->SetGravityScale(GravityScaleForLevel(levelID));
    // Templates wait switched off; the copy comes to life with its gravity already set.
    car->SetActive(true);

    Vehicle* v = car->GetComponent<Vehicle>();
    if (!v) v = car->GetComponentInChildren<Vehicle>(true);
    // Without a Vehicle component this clears the seat left by an earlier Spawn, and the check
    // below reports it.
    driverTransform = v ? v->driverHolder : Ref<Transform>();
    Transform* seat = driverTransform.get();
    if (!seat) {
        Log::Error("LevelGenerator: vehicle {} has no driver seat, no driver spawned", vehicleID);
        return;
    }
    const GameObject* ct = TemplateAt(catalogue.CharacterObjects(), characterID, "character");
    if (!ct) return;
    // The vehicles name their seat "DriverHolder", so this is normally the seat just spawned.
    GameObject* holder = GameObject::Find(kDriverHolder);
    Transform* parent = holder ? holder->transform() : seat;
    GameObject* driver = Instantiate(ct, seat->position(), seat->rotation());
    driver->transform()->SetParent(parent, true);
    driver->SetActive(true);
    character = driver;
}

}  // namespace rov
