/*
 * Reads the vehicle list from JSON, checks it field by field and then across fields, and files
 * each entry under its garage tile number. Parse does the checking through ReadVehicle and a
 * data::Reader that carries the first error, and hands over a catalogue only when all the entries
 * pass. Load and Get go through one shared SettingsFile, which holds the installed catalogue and
 * is set up with a size limit and the message for a refused file. Fallback builds its cars in code
 * and does not pass through these checks.
 */
#include "driving/vehicle_catalog.h"
#include "platform/core/application.h"

#include <cmath>
#include <optional>
#include <set>

#include <nlohmann/json.hpp>

#include "look/palette.h"
#include "platform/core/data_reader.h"
#include "platform/core/settings_file.h"

namespace rov {
namespace {

constexpr size_t kMaxCatalogBytes = 256 * 1024;

// A function-local static is built on first call, so other globals can ask for the catalogue
// during start-up without depending on initialisation order.
SettingsFile<VehicleCatalog>& File() {
    static SettingsFile<VehicleCatalog> file("vehicle catalogue", kMaxCatalogBytes,
                                             "using eight plain built-in cars",
                                             SettingsFile<VehicleCatalog>::Severity::Error);
    return file;
}

using look::ParseHexColour;

// Replaces the list with the parsed colours. A bad entry can leave it partly filled, which is
// harmless here because the whole vehicle is then refused.
bool ReadColours(const nlohmann::json& obj, const char* field, const std::string& p, size_t minCount,
                 size_t maxCount, const data::Reader& r, std::vector<Color>& out) {
    // Stops here after an earlier failure, so a missing colour list is not examined once the
    // vehicle is already refused.
    if (!r.ok()) return false;
    auto it = obj.find(field);
    if (it == obj.end() || !it->is_array() || it->size() < minCount || it->size() > maxCount)
        return r.Fail(p + field, fmt::format("must be a list of {} to {} colours", minCount, maxCount));
    out.clear();
    for (const auto& e : *it) {
        auto c = e.is_string() ? ParseHexColour(e.get<std::string>()) : std::nullopt;
        if (!c) return r.Fail(p + field, "holds a colour that is not #RRGGBB");
        out.push_back(*c);
    }
    return true;
}

// A name or look: 1 to 64 characters.
bool ReadName(const nlohmann::json& obj, const char* field, const std::string& p, const data::Reader& r,
              std::string& out) {
    if (!r.String(obj, field, p, out, data::Need::Required, 64)) return false;
    return !out.empty() || r.Fail(p + field, "must not be empty");
}

// Reads one vehicle object, fields named vehicles[i].field; the reader keeps the first problem.
bool ReadVehicle(const nlohmann::json& j, const std::string& where, VehicleSpec& v, const data::Reader& r) {
    // Later steps look fields up by name, so anything but an object has to be turned away first.
    if (!j.is_object()) return r.Fail(where, "must be an object");
    const std::string p = where + ".";
    // The range also protects Parse, which uses id - 1 as an index into eight slots.
    r.Int(j, "id", p, v.id, {1, VehicleCatalog::kVehicles});
    ReadName(j, "name", p, r, v.name);
    ReadName(j, "look", p, r, v.look);
    r.Bool(j, "electric", p, v.electric);
    r.Number(j, "mass", p, v.mass, {2, 100});
    r.Number(j, "wheelMass", p, v.wheelMass, {0.1, 10});
    r.Number(j, "wheelRadius", p, v.wheelRadius, {0.25, 0.45});
    r.Pair(j, "body", p, v.body.x, v.body.y, {0.2, 4});
    r.Number(j, "rearWheelX", p, v.rearWheelX, {-2, 0});
    r.Number(j, "frontWheelX", p, v.frontWheelX, {0, 2});
    r.Number(j, "wheelY", p, v.wheelY, {-1.5, 0});
    r.Pair(j, "centerOfMass", p, v.centerOfMass.x, v.centerOfMass.y, {-1, 1});
    r.Number(j, "angularDrag", p, v.angularDrag, {0, 5});
    r.Number(j, "MINSPEED", p, v.MINSPEED, {1, 20000});
    r.Number(j, "MAXSPEED", p, v.MAXSPEED, {1, 20000});
    // Cross-field checks run only while the reader is still good; otherwise they could compare a
    // default with a value from the file. Equal ends are refused too, since upgrades need a range
    // to step through.
    if (r.ok() && !(v.MINSPEED < v.MAXSPEED)) r.Fail(p + "MAXSPEED", "must be above MINSPEED");
    r.Number(j, "MIN_FUEL_CAP", p, v.MIN_FUEL_CAP, {1, 1000});
    r.Number(j, "MAX_FUEL_CAP", p, v.MAX_FUEL_CAP, {1, 1000});
    if (r.ok() && !(v.MIN_FUEL_CAP < v.MAX_FUEL_CAP))
        r.Fail(p + "MAX_FUEL_CAP", "must be above MIN_FUEL_CAP");
    // A lucky driver burns 0.05 less; the burn must stay positive.
    r.Number(j, "fuelConsumption", p, v.fuelConsumption, {0.1, 10});
    // The two ranges alone are not enough: 0.5 to 30 Hz passes both, yet two of the thirty steps
    // below 0.5 come to about -1.47, which the check on the step size refuses.
    r.Number(j, "MIN_SUSPENSION", p, v.MIN_SUSPENSION, {0.5, 30});
    r.Number(j, "MAX_SUSPENSION", p, v.MAX_SUSPENSION, {0.5, 30});
    if (r.ok() && !(v.MIN_SUSPENSION < v.MAX_SUSPENSION))
        r.Fail(p + "MAX_SUSPENSION", "must be above MIN_SUSPENSION");
    // Bad luck can take the grip step count to -2: the spring must stay a spring there.
    if (r.ok() && !(v.MIN_SUSPENSION - 2.0f * (v.MAX_SUSPENSION - v.MIN_SUSPENSION) / 30.0f > 0.25f))
        r.Fail(p + "MIN_SUSPENSION", "too low for its range (two steps below it must stay above 0.25 Hz)");
    r.Bool(j, "useFrontMotor", p, v.useFrontMotor);
    r.Bool(j, "useRearMotor", p, v.useRearMotor);
    if (r.ok() && !v.useFrontMotor && !v.useRearMotor)
        r.Fail(p + "useRearMotor", "one of useFrontMotor and useRearMotor must be true");
    r.Bool(j, "shouldPop", p, v.shouldPop);
    if (r.ok() && v.shouldPop && v.electric) r.Fail(p + "shouldPop", "must be false for an electric vehicle");
    r.Number(j, "reversePitch", p, v.reversePitch, {0.1, 4});
    r.Number(j, "neturalPitch", p, v.neturalPitch, {0.1, 4});
    r.Number(j, "drivePitch", p, v.drivePitch, {0.1, 4});
    ReadColours(j, "skins", p, 1, 8, r, v.skins);
    std::string trim;
    if (r.String(j, "trim", p, trim)) {
        if (auto c = ParseHexColour(trim))
            v.trim = *c;
        else
            r.Fail(p + "trim", "must be #RRGGBB");
    }
    // The axles must be more than 2.2 radii apart, which leaves a gap of over 0.2 radius between
    // the tyres. With radius 0.34 that is 0.748 m, so the default axles at -0.75 and 0.75 pass
    // easily.
    if (r.ok() && !(v.rearWheelX < v.frontWheelX - 2.2f * v.wheelRadius))
        r.Fail(p + "frontWheelX", "must leave room for both wheels");
    // body.x is the full length and the origin is its middle, so an axle may sit up to a quarter
    // of the length past the box's end. For 2.2 m the end is at 1.1 and the limit at 1.65.
    if (r.ok() && (v.rearWheelX < -v.body.x * 0.75f || v.frontWheelX > v.body.x * 0.75f))
        r.Fail(p + "body", "too short for the wheel positions");
    return r.ok();
}

}  // namespace

// The pointer refers into the vector, so it must not be kept after the catalogue is changed or
// destroyed. An empty catalogue gives null for every tile.
const VehicleSpec* VehicleCatalog::ByTile(int tile) const {
    if (tile < 1 || tile > static_cast<int>(vehicles.size())) return nullptr;
    return &vehicles[static_cast<size_t>(tile - 1)];
}

bool VehicleCatalog::Parse(const std::string& path, const std::string& text, VehicleCatalog& out,
                           std::string& error) {
    data::Reader r(path, &error);
    auto j = r.ParseObject(text);
    if (!j) return false;
    auto list = j->find("vehicles");
    // Exactly eight entries, with ids limited to 1 to 8 and no repeats, means each slot is filled
    // once. Dropping any of these checks could leave a default vehicle with id 0 in a slot.
    if (list == j->end() || !list->is_array() || list->size() != kVehicles)
        return r.Fail("vehicles", fmt::format("must be a list of {} vehicles", kVehicles));
    VehicleCatalog c;
    c.vehicles.resize(kVehicles);
    std::set<int> seen;
    for (size_t i = 0; i < list->size(); ++i) {
        VehicleSpec v;
        const std::string where = fmt::format("vehicles[{}]", i);
        if (!ReadVehicle((*list)[i], where, v, r)) return false;
        if (!seen.insert(v.id).second) return r.Fail(where + ".id", fmt::format("{} appears twice", v.id));
        // File order does not matter: an entry with id 5 goes to index 4 wherever it stands. The
        // id has passed its range check by now.
        c.vehicles[static_cast<size_t>(v.id - 1)] = std::move(v);
    }
    // Assigned only after the last entry passes, so a failed parse leaves the caller's catalogue
    // untouched.
    out = std::move(c);
    return true;
}

VehicleCatalog VehicleCatalog::Fallback() {
    VehicleCatalog c;
    for (int i = 1; i <= kVehicles; ++i) {
        // Everything not set here keeps the VehicleSpec defaults, so a change to those defaults
        // changes these cars as well.
        VehicleSpec v;
        v.id = i;
        v.name = "Car " + std::to_string(i);
        v.look = "trekker";
        v.skins = {Color::RGB(0x6F8FAF)};
        c.vehicles.push_back(v);
    }
    return c;
}

std::string VehicleCatalog::DefaultPath() {
    return Application::AssetPath("vehicles.json");
}

bool VehicleCatalog::Load(const std::string& path) {
    return File().Load(path);
}

const VehicleCatalog& VehicleCatalog::Get() {
    return File().Get();
}

}  // namespace rov
