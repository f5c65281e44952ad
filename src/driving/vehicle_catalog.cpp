#include "driving/vehicle_catalog.h"
#include "platform/core/application.h"

#include <cmath>
#include <mutex>
#include <optional>
#include <set>

#include <nlohmann/json.hpp>

#include "platform/core/files.h"
#include "platform/core/log.h"

namespace rov {
namespace {

constexpr size_t kMaxCatalogBytes = 256 * 1024;

std::mutex gMutex;
std::optional<VehicleCatalog> gCurrent;

// Reads the fields of one vehicle object; the first problem ends the read with a message that
// names the field as vehicles[i].field.
class FieldReader {
  public:
    FieldReader(const nlohmann::json& obj, std::string where) : obj_(obj), where_(std::move(where)) {}
    const std::string& error() const { return error_; }
    bool ok() const { return error_.empty(); }

    float Number(const char* field, float lo, float hi) {
        if (!ok()) return 0;
        auto it = obj_.find(field);
        if (it == obj_.end() || !it->is_number()) return Fail(field, "is missing or not a number"), 0.0f;
        double v = it->get<double>();
        if (!std::isfinite(v) || v < lo || v > hi)
            return Fail(field, fmt::format("must be between {} and {}", lo, hi)), 0.0f;
        return static_cast<float>(v);
    }
    bool Bool(const char* field) {
        if (!ok()) return false;
        auto it = obj_.find(field);
        if (it == obj_.end() || !it->is_boolean()) return Fail(field, "is missing or not true/false"), false;
        return it->get<bool>();
    }
    std::string String(const char* field) {
        if (!ok()) return {};
        auto it = obj_.find(field);
        if (it == obj_.end() || !it->is_string() || it->get<std::string>().empty() ||
            it->get<std::string>().size() > 64)
            return Fail(field, "is missing or not a short text"), std::string{};
        return it->get<std::string>();
    }
    Vector2 Pair(const char* field, float lo, float hi) {
        if (!ok()) return {};
        auto it = obj_.find(field);
        if (it == obj_.end() || !it->is_array() || it->size() != 2 || !(*it)[0].is_number() ||
            !(*it)[1].is_number())
            return Fail(field, "must be a list of two numbers"), Vector2{};
        double x = (*it)[0].get<double>(), y = (*it)[1].get<double>();
        if (!std::isfinite(x) || !std::isfinite(y) || x < lo || x > hi || y < lo || y > hi)
            return Fail(field, fmt::format("values must be between {} and {}", lo, hi)), Vector2{};
        return {static_cast<float>(x), static_cast<float>(y)};
    }
    std::optional<Color> Colour(const std::string& text) const {
        if (text.size() != 7 || text[0] != '#') return std::nullopt;
        uint32_t v = 0;
        for (size_t i = 1; i < 7; ++i) {
            char c = text[i];
            int d = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                           : -1;
            if (d < 0) return std::nullopt;
            v = v * 16 + static_cast<uint32_t>(d);
        }
        return Color::RGB(v);
    }
    std::vector<Color> Colours(const char* field, size_t minCount, size_t maxCount) {
        if (!ok()) return {};
        auto it = obj_.find(field);
        if (it == obj_.end() || !it->is_array() || it->size() < minCount || it->size() > maxCount)
            return Fail(field, fmt::format("must be a list of {} to {} colours", minCount, maxCount)),
                   std::vector<Color>{};
        std::vector<Color> out;
        for (const auto& e : *it) {
            auto c = e.is_string() ? Colour(e.get<std::string>()) : std::nullopt;
            if (!c) return Fail(field, "holds a colour that is not #RRGGBB"), std::vector<Color>{};
            out.push_back(*c);
        }
        return out;
    }
    void Fail(const std::string& field, const std::string& why) {
        if (ok()) error_ = where_ + "." + field + " " + why;
    }

  private:
    const nlohmann::json& obj_;
    std::string where_;
    std::string error_;
};

bool ReadVehicle(const nlohmann::json& j, const std::string& where, VehicleSpec& v, std::string& error) {
    if (!j.is_object()) {
        error = where + " is not an object";
        return false;
    }
    FieldReader r(j, where);
    const float id = r.Number("id", 1, VehicleCatalog::kVehicles);
    if (r.ok() && id != std::floor(id)) r.Fail("id", "must be a whole number");
    v.id = static_cast<int>(id);
    v.name = r.String("name");
    v.look = r.String("look");
    v.electric = r.Bool("electric");
    v.mass = r.Number("mass", 2, 100);
    v.wheelMass = r.Number("wheelMass", 0.1f, 10);
    v.wheelRadius = r.Number("wheelRadius", 0.25f, 0.45f);
    v.body = r.Pair("body", 0.2f, 4);
    v.rearWheelX = r.Number("rearWheelX", -2, 0);
    v.frontWheelX = r.Number("frontWheelX", 0, 2);
    v.wheelY = r.Number("wheelY", -1.5f, 0);
    v.centerOfMass = r.Pair("centerOfMass", -1, 1);
    v.angularDrag = r.Number("angularDrag", 0, 5);
    v.MINSPEED = r.Number("MINSPEED", 1, 20000);
    v.MAXSPEED = r.Number("MAXSPEED", 1, 20000);
    if (r.ok() && !(v.MINSPEED < v.MAXSPEED)) r.Fail("MAXSPEED", "must be above MINSPEED");
    v.MIN_FUEL_CAP = r.Number("MIN_FUEL_CAP", 1, 1000);
    v.MAX_FUEL_CAP = r.Number("MAX_FUEL_CAP", 1, 1000);
    if (r.ok() && !(v.MIN_FUEL_CAP < v.MAX_FUEL_CAP)) r.Fail("MAX_FUEL_CAP", "must be above MIN_FUEL_CAP");
    // A lucky driver burns 0.05 less; the burn must stay positive.
    v.fuelConsumption = r.Number("fuelConsumption", 0.1f, 10);
    v.MIN_SUSPENSION = r.Number("MIN_SUSPENSION", 0.5f, 30);
    v.MAX_SUSPENSION = r.Number("MAX_SUSPENSION", 0.5f, 30);
    if (r.ok() && !(v.MIN_SUSPENSION < v.MAX_SUSPENSION))
        r.Fail("MAX_SUSPENSION", "must be above MIN_SUSPENSION");
    // Bad luck can take the grip step count to -2: the spring must stay a spring there.
    if (r.ok() && !(v.MIN_SUSPENSION - 2.0f * (v.MAX_SUSPENSION - v.MIN_SUSPENSION) / 30.0f > 0.25f))
        r.Fail("MIN_SUSPENSION", "is too low for its range (two steps below it must stay above 0.25 Hz)");
    v.useFrontMotor = r.Bool("useFrontMotor");
    v.useRearMotor = r.Bool("useRearMotor");
    if (r.ok() && !v.useFrontMotor && !v.useRearMotor)
        r.Fail("useRearMotor", "or useFrontMotor must be true");
    v.shouldPop = r.Bool("shouldPop");
    if (r.ok() && v.shouldPop && v.electric) r.Fail("shouldPop", "must be false for an electric vehicle");
    v.reversePitch = r.Number("reversePitch", 0.1f, 4);
    v.neturalPitch = r.Number("neturalPitch", 0.1f, 4);
    v.drivePitch = r.Number("drivePitch", 0.1f, 4);
    v.skins = r.Colours("skins", 1, 8);
    if (r.ok()) {
        auto t = j.find("trim");
        std::optional<Color> c =
            t != j.end() && t->is_string() ? r.Colour(t->get<std::string>()) : std::nullopt;
        if (!c)
            r.Fail("trim", "is missing or not #RRGGBB");
        else
            v.trim = *c;
    }
    if (r.ok() && !(v.rearWheelX < v.frontWheelX - 2.2f * v.wheelRadius))
        r.Fail("frontWheelX", "must leave room for both wheels");
    if (r.ok() && (v.rearWheelX < -v.body.x * 0.75f || v.frontWheelX > v.body.x * 0.75f))
        r.Fail("body", "is too short for the wheel positions");
    if (!r.ok()) {
        error = r.error();
        return false;
    }
    return true;
}

}  // namespace

const VehicleSpec* VehicleCatalog::ByTile(int tile) const {
    if (tile < 1 || tile > static_cast<int>(vehicles.size())) return nullptr;
    return &vehicles[static_cast<size_t>(tile - 1)];
}

bool VehicleCatalog::Parse(const std::string& path, const std::string& text, VehicleCatalog& out,
                           std::string& error) {
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = path + ": not a JSON object";
        return false;
    }
    auto list = j.find("vehicles");
    if (list == j.end() || !list->is_array() || list->size() != kVehicles) {
        error = path + ": vehicles must be a list of " + std::to_string(kVehicles) + " vehicles";
        return false;
    }
    VehicleCatalog c;
    c.vehicles.resize(kVehicles);
    std::set<int> seen;
    for (size_t i = 0; i < list->size(); ++i) {
        VehicleSpec v;
        std::string why;
        if (!ReadVehicle((*list)[i], "vehicles[" + std::to_string(i) + "]", v, why)) {
            error = path + ": " + why;
            return false;
        }
        if (!seen.insert(v.id).second) {
            error =
                path + ": vehicles[" + std::to_string(i) + "].id " + std::to_string(v.id) + " appears twice";
            return false;
        }
        c.vehicles[static_cast<size_t>(v.id - 1)] = std::move(v);
    }
    out = std::move(c);
    return true;
}

VehicleCatalog VehicleCatalog::Fallback() {
    VehicleCatalog c;
    for (int i = 1; i <= kVehicles; ++i) {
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
    VehicleCatalog c;
    std::string error;
    bool ok = false;
    if (auto text = files::ReadText(path, kMaxCatalogBytes))
        ok = Parse(path, *text, c, error);
    else
        error =
            path + ": cannot be read (missing or larger than " + std::to_string(kMaxCatalogBytes) + " bytes)";
    if (!ok) {
        Log::Error("vehicle catalogue refused: {}; using eight plain built-in cars", error);
        c = Fallback();
    }
    std::lock_guard lock(gMutex);
    gCurrent = std::move(c);
    return ok;
}

const VehicleCatalog& VehicleCatalog::Get() {
    {
        std::lock_guard lock(gMutex);
        if (gCurrent) return *gCurrent;
    }
    Load(DefaultPath());
    std::lock_guard lock(gMutex);
    return *gCurrent;
}

}  // namespace rov
