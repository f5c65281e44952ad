#pragma once
// Every text of the garage widgets a player reads, in English and Romanian, in one table so the
// translation work has a single place to pick them up from. Names (vehicles, drivers) read the
// same in both languages.
#include <string>

namespace rov {

class Text;

enum class GarageText {
    Engine,
    Fuel,
    Grip,
    Rank,
    LevelWord,
    Upgrade,
    Max,
    Tuning,
    NextUpgrade,
    Drivers,
    DriverLevel,
    Experience,
    AirTime,
    Luck,
    Levels,
    BestDistance,
    WithVehicle,
    WithDriver,
    Shop,
    GemsPage,
    ConsumablesPage,
    CoinsPage,
    Boost,
    BoostGrant,
    GodMode,
    GodGrant,
    CoinsWord,
    GemsWord,
    Cancel,
    Buy,
    GodWindowTitle,
    GodWindowDescription,
    Vehicles,
    ChangeColour,
    LevelName1,
    LevelName2,
    LevelName3,
    LevelName4,
    LevelName5,
    Count
};

// The text in `language` ("English" or "Romanian"); any other language gets the English text.
const std::string& GarageString(GarageText id, const std::string& language);
// The profile's current language, "English" while there is no profile.
std::string GarageLanguage();
// The text in the current language.
const std::string& GarageString(GarageText id);

// Makes `label` a translatable text with the table's two lines for `id` (it follows the language
// when it is enabled and when the scene's texts are translated).
void TranslateLabel(Text* label, GarageText id);

}  // namespace rov
