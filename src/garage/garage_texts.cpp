/*
 * Holds the garage's texts in English and Romanian and looks them up by GarageText id. Table()
 * owns the strings, and an index built on the first lookup points into it, so both live as static
 * data and lookups can return references. The language comes either from the caller or from the
 * profile, and labels are handed both lines so they can switch by themselves.
 */
#include "garage/garage_texts.h"

#include <array>

#include "platform/ui/text.h"
#include "presentation/translate_manager.h"
#include "profile/new_player.h"

namespace rov {
namespace {

struct Entry {
    GarageText id;
    std::string english;
    std::string romanian;
};

// Needs one row for each id before Count. An extra row does not compile, but a missing one does:
// the array then ends in a blank entry whose id is 0, the same as Engine, and the index would take
// that blank in place of the real Engine row.
const std::array<Entry, static_cast<size_t>(GarageText::Count)>& Table() {
    static const std::array<Entry, static_cast<size_t>(GarageText::Count)> table = {{
        {GarageText::Engine, "Engine", "Motor"},
        {GarageText::Fuel, "Fuel tank", "Rezervor"},
        {GarageText::Grip, "Grip", "Aderență"},
        {GarageText::Rank, "Rank", "Rang"},
        {GarageText::LevelWord, "Level", "Nivel"},
        {GarageText::Upgrade, "Upgrade", "Îmbunătățește"},
        {GarageText::Max, "MAX", "MAX"},
        {GarageText::Tuning, "Tuning", "Reglaje"},
        {GarageText::NextUpgrade, "Next upgrade", "Următorul nivel"},
        {GarageText::Drivers, "Drivers", "Piloți"},
        {GarageText::DriverLevel, "Driver level", "Nivel pilot"},
        {GarageText::Experience, "Experience", "Experiență"},
        {GarageText::AirTime, "Air time", "Timp în aer"},
        {GarageText::Luck, "Luck today", "Norocul de azi"},
        {GarageText::Levels, "Levels", "Niveluri"},
        {GarageText::BestDistance, "Best distance", "Distanța maximă"},
        {GarageText::WithVehicle, "With this vehicle", "Cu acest vehicul"},
        {GarageText::WithDriver, "With this driver", "Cu acest pilot"},
        {GarageText::Shop, "Shop", "Magazin"},
        {GarageText::GemsPage, "Gems", "Diamante"},
        {GarageText::ConsumablesPage, "Power-ups", "Bonusuri"},
        {GarageText::CoinsPage, "Coins", "Monede"},
        {GarageText::Boost, "Boost", "Turbo"},
        {GarageText::BoostGrant, "+1 boost charge", "+1 încărcare turbo"},
        {GarageText::GodMode, "God mode", "Invincibil"},
        {GarageText::GodGrant, "+5 s of god mode", "+5 s de invincibilitate"},
        {GarageText::CoinsWord, "coins", "monede"},
        {GarageText::GemsWord, "gems", "diamante"},
        {GarageText::Cancel, "Cancel", "Anulează"},
        {GarageText::Buy, "Buy", "Cumpără"},
        {GarageText::GodWindowTitle, "God mode", "Invincibilitate"},
        {GarageText::GodWindowDescription, "Nothing can stop you for 5 seconds. Buy it for gems?",
         "Nimic nu te oprește timp de 5 secunde. O cumperi cu diamante?"},
        {GarageText::Vehicles, "Vehicles", "Vehicule"},
        {GarageText::ChangeColour, "Colour", "Culoare"},
        {GarageText::LevelName1, "Green Hills", "Dealurile Verzi"},
        {GarageText::LevelName2, "Desert Dunes", "Dunele Deșertului"},
        {GarageText::LevelName3, "Snow Peaks", "Piscuri Înzăpezite"},
        {GarageText::LevelName4, "Night Forest", "Pădurea Nopții"},
        {GarageText::LevelName5, "Red Canyon", "Canionul Roșu"},
    }};
    return table;
}

}  // namespace

const std::string& GarageString(GarageText id, const std::string& language) {
    // Indexed by id once, so the table's order does not matter.
    static const std::array<const Entry*, static_cast<size_t>(GarageText::Count)> byId = [] {
        // Starts with all pointers null, so an id without a row can be told apart. If two rows
        // carry the same id, the later one wins.
        std::array<const Entry*, static_cast<size_t>(GarageText::Count)> a{};
        for (const Entry& e : Table())
            if (static_cast<size_t>(e.id) < a.size()) a[static_cast<size_t>(e.id)] = &e;
        return a;
    }();
    // Static because the function returns a reference, which must outlive the call.
    static const std::string empty;
    const size_t i = static_cast<size_t>(id);
    // Count itself, or a value cast from outside the enum, ends here and yields the empty text.
    if (i >= byId.size() || !byId[i]) return empty;
    return language == "Romanian" ? byId[i]->romanian : byId[i]->english;
}

std::string GarageLanguage() {
    NewPlayer* p = NewPlayer::instance.get();
    return p ? p->language : std::string("English");
}

// Asks the profile for its language on each call, so text fetched after a language change is in
// the new language; strings copied earlier are not updated.
const std::string& GarageString(GarageText id) {
    return GarageString(id, GarageLanguage());
}

// Passes both languages whatever the current one is, because the component does the choosing
// later. A null label is ignored.
void TranslateLabel(Text* label, GarageText id) {
    if (!label) return;
    label->gameObject()->AddComponent<TranslatableText>(GarageString(id, "English"),
                                                        GarageString(id, "Romanian"));
}

}  // namespace rov
