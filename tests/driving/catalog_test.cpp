// The vehicle data file and the templates built from it.
#include <nlohmann/json.hpp>
#include <set>

#include "driving/air_time.h"
#include "driving/engine_sound_controller.h"
#include "driving_fixture.h"
#include "platform/core/files.h"
#include "platform/render/renderer.h"
#include "platform/render/sprite_renderer.h"

namespace rov::testing {
namespace {

// Checks the vehicle data from the file on disk to the car templates made of it. The parser tests
// start from the shipped text, and the refusal test damages a fresh copy for each case and looks
// for the path and the field in the error. Load replaces the catalog that Get hands out to the
// whole process, so the test that loads broken files has to load the shipped one again before it
// ends. The template tests read their specs through Get and compare the built objects, their
// wiring and their art with those specs.
std::string ShippedText() {
    return files::ReadText(VehicleCatalog::DefaultPath()).value_or("");
}

// Tiles count from 1 and equal the vehicle's id, so the loop runs from 1 to 8. The lookups of 0
// and 9 at the end probe just outside both ends of the range, where ByTile must give null.
TEST(VehicleCatalogFile, ShippedFileHoldsEightDistinctVehicles) {
    VehicleCatalog c;
    std::string error;
    ASSERT_TRUE(VehicleCatalog::Parse("vehicles.json", ShippedText(), c, error)) << error;
    ASSERT_EQ(c.vehicles.size(), 8u);
    std::set<std::string> looks;
    for (int tile = 1; tile <= 8; ++tile) {
        const VehicleSpec* v = c.ByTile(tile);
        ASSERT_TRUE(v);
        SCOPED_TRACE(v->name);
        EXPECT_EQ(v->id, tile);
        EXPECT_EQ(v->electric, tile == 5 || tile == 7);
        // The accepted radius runs from 0.25 to 0.43.
        EXPECT_NEAR(v->wheelRadius, 0.34f, 0.09f);
        EXPECT_LT(v->MINSPEED, v->MAXSPEED);
        EXPECT_GE(v->skins.size(), 2u);
        // Pops only where the engine can reach the speeds that set them off.
        if (v->shouldPop) {
            EXPECT_GE(v->MAXSPEED, 4000.0f);
        }
        looks.insert(v->look);
    }
    // The set drops duplicates, so a size of 8 means that no two vehicles share a look.
    EXPECT_EQ(looks.size(), 8u);
    EXPECT_FALSE(c.ByTile(0));
    EXPECT_FALSE(c.ByTile(9));
}

// One way to break the data: an edit to the parsed JSON and the piece of the error text it must
// cause.
struct BadFile {
    const char* name;
    // Works on parsed JSON, so what reaches the parser is still well-formed and only its content
    // is at fault.
    std::function<void(nlohmann::json&)> spoil;
    const char* message;
};

TEST(VehicleCatalogFile, BadFilesNameTheField) {
    // Indexes in the messages count from 0, unlike tile ids. The pop case depends on the vehicle
    // at index 4 being electric, so reordering the shipped file can break it.
    const BadFile cases[] = {
        {"seven vehicles", [](nlohmann::json& j) { j["vehicles"].erase(7); },
         "vehicles: must be a list of 8"},
        {"wheel too big", [](nlohmann::json& j) { j["vehicles"][2]["wheelRadius"] = 0.9; },
         "vehicles[2].wheelRadius: must be between"},
        {"missing mass", [](nlohmann::json& j) { j["vehicles"][1].erase("mass"); },
         "vehicles[1].mass: missing"},
        {"speed range upside down", [](nlohmann::json& j) { j["vehicles"][0]["MINSPEED"] = 9000; },
         "vehicles[0].MAXSPEED: must be above MINSPEED"},
        {"tank range upside down", [](nlohmann::json& j) { j["vehicles"][0]["MIN_FUEL_CAP"] = 500; },
         "vehicles[0].MAX_FUEL_CAP: must be above MIN_FUEL_CAP"},
        {"spring too soft for bad luck",
         [](nlohmann::json& j) {
             // The maximum is raised along with the low minimum, so the range stays the right way
             // up and only the softness of the spring can be refused.
             j["vehicles"][3]["MIN_SUSPENSION"] = 0.6;
             j["vehicles"][3]["MAX_SUSPENSION"] = 20;
         },
         "vehicles[3].MIN_SUSPENSION: too low"},
        {"no driven wheel",
         [](nlohmann::json& j) {
             // Both flags have to go, because a vehicle driven by one wheel is valid.
             j["vehicles"][0]["useFrontMotor"] = false;
             j["vehicles"][0]["useRearMotor"] = false;
         },
         "vehicles[0].useRearMotor: one of useFrontMotor and useRearMotor"},
        {"electric exhaust pops", [](nlohmann::json& j) { j["vehicles"][4]["shouldPop"] = true; },
         "vehicles[4].shouldPop: must be false"},
        {"duplicate tile", [](nlohmann::json& j) { j["vehicles"][6]["id"] = 2; },
         "vehicles[6].id: 2 appears twice"},
        {"fractional tile", [](nlohmann::json& j) { j["vehicles"][6]["id"] = 2.5; },
         "vehicles[6].id: must be a whole"},
        {"bad paint", [](nlohmann::json& j) { j["vehicles"][5]["skins"][1] = "red"; },
         "vehicles[5].skins: holds"},
        {"text for a number", [](nlohmann::json& j) { j["vehicles"][0]["MAXSPEED"] = "fast"; },
         "vehicles[0].MAXSPEED: must be a number"},
        {"wheels overlapping",
         [](nlohmann::json& j) {
             // The axles end up 0.4 apart with the rear one still behind. Two wheels of the
             // smallest shipped radius, 0.25, already need 0.5, so the gap is the fault and not
             // the order.
             j["vehicles"][0]["rearWheelX"] = -0.2;
             j["vehicles"][0]["frontWheelX"] = 0.2;
         },
         "vehicles[0].frontWheelX: must leave room"},
        {"not an object", [](nlohmann::json& j) { j = nlohmann::json::array(); }, "not a JSON object"},
    };
    const auto good = nlohmann::json::parse(ShippedText());
    for (const BadFile& k : cases) {
        SCOPED_TRACE(k.name);
        // Assignment copies the whole tree, so damage from one case cannot reach the next.
        nlohmann::json j = good;
        k.spoil(j);
        VehicleCatalog c;
        std::string error;
        // The path only labels the messages here. The text comes from the dump, so no such file
        // has to exist.
        EXPECT_FALSE(VehicleCatalog::Parse("/data/vehicles.json", j.dump(), c, error));
        // A match at position 0 means the error starts with the path, whereas the field message
        // below may stand anywhere in it.
        EXPECT_EQ(error.rfind("/data/vehicles.json: ", 0), 0u) << error;
        EXPECT_NE(error.find(k.message), std::string::npos) << error;
    }
}

TEST(VehicleCatalogFile, ARefusedFileLogsOnceAndFallsBackToPlainCars) {
    const std::string path = (std::filesystem::temp_directory_path() / "rovanta-bad-vehicles.json").string();
    // This is valid JSON with a number where the list belongs, so the load fails on content and
    // not on syntax.
    ASSERT_TRUE(files::WriteAtomic(path, std::string("{\"vehicles\": 3}")));
    {
        LogCapture log;
        EXPECT_FALSE(VehicleCatalog::Load(path));
        EXPECT_EQ(log.Count(path), 1);
    }
    // After a refused load Get still serves eight usable vehicles, so code that looks up tiles 1
    // to 8 keeps working without the data file.
    const VehicleCatalog& fallback = VehicleCatalog::Get();
    ASSERT_EQ(fallback.vehicles.size(), 8u);
    for (const VehicleSpec& v : fallback.vehicles) {
        EXPECT_LT(v.MINSPEED, v.MAXSPEED);
        EXPECT_FALSE(v.skins.empty());
    }
    {
        LogCapture log;
        // A path with no file behind it takes the other failure route: the text cannot be read at
        // all. That must be logged once too.
        EXPECT_FALSE(VehicleCatalog::Load(path + ".missing"));
        EXPECT_EQ(log.Count(".missing: cannot be read"), 1);
    }
    // Puts the shipped catalog back for the tests that follow. Without this they would build their
    // templates from the fallback cars.
    EXPECT_TRUE(VehicleCatalog::Load(VehicleCatalog::DefaultPath()));
    EXPECT_EQ(VehicleCatalog::Get().ByTile(8)->name, "Racer");
    std::filesystem::remove(path);
}

// ---- templates ------------------------------------------------------------------------------

class TemplateTest : public DrivingTest {};

TEST_F(TemplateTest, EveryVehicleCarriesTheNamedPartsTheGameLooksFor) {
    for (const VehicleSpec& model : VehicleCatalog::Get().vehicles) {
        SCOPED_TRACE(model.name);
        GameObject* car = content::BuildVehicleTemplate(model);
        // A template stays inactive; the copies made from it are what gets switched on.
        EXPECT_FALSE(car->activeSelf());
        EXPECT_EQ(car->tag, "Player");
        Transform* t = car->transform();
        auto* c = car->GetComponent<CarController>();
        ASSERT_TRUE(c);
        for (const char* name : {"WheelRear", "WheelFront"}) {
            Transform* w = t->Find(name);
            ASSERT_TRUE(w);
            EXPECT_EQ(w->gameObject()->tag, "Player");
            auto* body = w->gameObject()->GetComponent<Rigidbody2D>();
            ASSERT_TRUE(body);
            // Continuous detection follows the wheel's path between steps, so a small, fast wheel
            // does not pass through thin ground.
            EXPECT_EQ(body->collisionDetectionMode(), CollisionDetectionMode2D::Continuous);
            EXPECT_FLOAT_EQ(w->gameObject()->GetComponent<CircleCollider2D>()->radius(), model.wheelRadius);
        }
        // The two wheels are not interchangeable: each carries its own kind of air time component.
        EXPECT_TRUE(t->Find("WheelRear")->gameObject()->GetComponent<WheelAirTime>());
        EXPECT_TRUE(t->Find("WheelFront")->gameObject()->GetComponent<WheelFrontCancelAirTime>());
        for (const char* name : {"HeadChecker", "CabinChecker"})
            EXPECT_TRUE(t->Find(name) && t->Find(name)->gameObject()->GetComponent<DeadCollisionChecker>())
                << name;
        Transform* bench = t->Find("RandomBench");
        ASSERT_TRUE(bench);
        EXPECT_EQ(bench->gameObject()->tag, "RandomEvent");
        // As a trigger the bench reports overlaps without pushing anything.
        EXPECT_TRUE(bench->gameObject()->GetComponent<BoxCollider2D>()->isTrigger());
        for (const char* name : {"DriverHolder", "Engine", "Exhaust"}) EXPECT_TRUE(t->Find(name)) << name;
        EXPECT_TRUE(car->GetComponent<UpsideDownChecker>());

        // The order is fixed as body, rear wheel, front wheel. The size is asserted first because
        // the next lines index into the list.
        ASSERT_EQ(c->colliders.size(), 3u);
        EXPECT_EQ(c->colliders[0].get(), car->GetComponent<BoxCollider2D>());
        EXPECT_EQ(c->colliders[1].get(), t->Find("WheelRear")->gameObject()->GetComponent<Collider2D>());
        EXPECT_EQ(c->colliders[2].get(), t->Find("WheelFront")->gameObject()->GetComponent<Collider2D>());
        EXPECT_EQ(c->rigidBodies.size(), 3u);
        // Each joint must hold the body of its own wheel; swapped joints would exchange front and
        // rear drive.
        EXPECT_EQ(c->rearWheel->connectedBody(),
                  t->Find("WheelRear")->gameObject()->GetComponent<Rigidbody2D>());
        EXPECT_EQ(c->frontWheel->connectedBody(),
                  t->Find("WheelFront")->gameObject()->GetComponent<Rigidbody2D>());
        EXPECT_FLOAT_EQ(c->MAXSPEED, model.MAXSPEED);
        EXPECT_FLOAT_EQ(c->MIN_FUEL_CAP, model.MIN_FUEL_CAP);
        EXPECT_FLOAT_EQ(c->MAX_SUSPENSION, model.MAX_SUSPENSION);
        EXPECT_EQ(c->useFrontMotor, model.useFrontMotor);
        EXPECT_EQ(c->shouldPop, model.shouldPop);
        ASSERT_TRUE(c->fireParticle);
        EXPECT_EQ(c->fireParticle->tag, "FirePart");
        EXPECT_FALSE(c->fireParticle->activeSelf());
        ASSERT_TRUE(c->engineSoundController);
        EXPECT_FLOAT_EQ(c->engineSoundController->drivePitch, model.drivePitch);
        EXPECT_TRUE(car->GetComponent<Vehicle>()->driverHolder);
    }
}

// Instantiating has to redirect the references inside the template to the matching parts of the
// copy. A reference left behind would steer the inactive original, so the joints, colliders and
// fire are all traced back to the copy.
TEST_F(TemplateTest, ACopyOfTheTemplateDrivesItsOwnParts) {
    const VehicleSpec& model = *VehicleCatalog::Get().ByTile(4);
    GameObject* original = content::BuildVehicleTemplate(model);
    GameObject* copy = Instantiate(original, Vector3{3, 2, 0}, 0.0f);
    copy->SetActive(true);
    auto* c = copy->GetComponent<CarController>();
    // The original was never activated, so the running copy must be the registered instance.
    EXPECT_EQ(CarController::instance.get(), c);
    EXPECT_TRUE(c->rb->gameObject() == copy);
    EXPECT_TRUE(c->frontWheel->gameObject() == copy);
    EXPECT_TRUE(c->frontWheel->connectedBody()->transform()->IsChildOf(copy->transform()));
    EXPECT_TRUE(c->colliders[1]->transform()->IsChildOf(copy->transform()));
    EXPECT_TRUE(c->fireParticle->transform()->IsChildOf(copy->transform()));
}

// Needs a renderer to paint with and is skipped on machines that cannot create one.
TEST_F(TemplateTest, WithARendererEachVehicleGetsItsOwnPaintedBodies) {
    auto renderer = Renderer::CreateOffscreen(320, 180);
    if (!renderer) GTEST_SKIP() << "no offscreen renderer here";
    std::set<const Texture*> seen;
    for (const VehicleSpec& model : VehicleCatalog::Get().vehicles) {
        VehicleArt art = MakeVehicleArt(model, ShapeOf(model));
        ASSERT_EQ(art.skins.size(), model.skins.size()) << model.name;
        for (const SpriteRef& s : art.skins) {
            ASSERT_TRUE(s && s->texture);
            // Insert reports false for a pointer already in the set, so a texture shared between
            // skins or between vehicles fails here.
            EXPECT_TRUE(seen.insert(s->texture.get()).second);
            // The sprite covers the body from end to end.
            EXPECT_GT(static_cast<float>(s->width()) / s->pixelsPerUnit, model.body.x);
        }
        ASSERT_TRUE(art.wheel && art.wheelAlt);
        // Pixels divided by pixels per unit give the size in world units, which must match the
        // wheel's diameter: a radius of 0.34 calls for a sprite about 0.68 wide.
        EXPECT_NEAR(static_cast<float>(art.wheel->width()) / art.wheel->pixelsPerUnit, 2 * model.wheelRadius,
                    0.05f);
    }
    GameObject* car = content::BuildVehicleTemplate(*VehicleCatalog::Get().ByTile(1));
    auto* c = car->GetComponent<CarController>();
    EXPECT_EQ(c->wheelSkins.size(), 2u);
    EXPECT_TRUE(c->spriteRenderer->sprite);
}

}  // namespace
}  // namespace rov::testing
