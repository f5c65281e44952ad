#pragma once
// The five driver characters as data (assets/characters.json): nickname, throttle response at
// level 0 and its ceiling, and the look of the drawn driver. The file is checked as a whole; a
// file that fails any check is refused with one log line naming the file and the field, and the
// built-in set (the same five) is used instead.
#include <string>
#include <vector>

#include "platform/core/gameobject.h"
#include "platform/render/art.h"

namespace rov {

enum class Headwear { None, Cap, Helmet, Beanie, Cowboy };

struct CharacterLook {
    Color skin = Color::RGB(0xF2C9A0);
    Color hair = Color::RGB(0x5A3521);
    Color shirt = Color::RGB(0xE4572E);
    Color trim = Color::RGB(0xFFD166);
    Headwear headwear = Headwear::Cap;
    Color headwearColor = Color::RGB(0x1F7A8C);
};

struct CharacterDef {
    std::string nickname;
    float baseAcceleration = 600.0f;
    float maxAcceleration = 1000.0f;
    CharacterLook look;
};

class CharacterCatalog {
  public:
    static constexpr int kCharacters = 5;
    std::vector<CharacterDef> characters;  // by character number - 1

    static bool Parse(const std::string& path, const std::string& text, CharacterCatalog& out,
                      std::string& error);
    // Reads and checks the file; on failure one log line and the built-in set. True when the file
    // was used.
    static bool Load(const std::string& path, CharacterCatalog& out);
    static CharacterCatalog BuiltIn();
    static CharacterCatalog Defaults() { return BuiltIn(); }  // for SettingsFile
    static std::string DefaultPath();
    // The shipped file, read once.
    static const CharacterCatalog& Get();
};

// Where the driver sits: the object's origin is the hip on the seat; the head is above it.
inline constexpr Vector2 kHeadCentre{0.05f, 0.43f};
inline constexpr float kHeadRadius = 0.13f;

Bitmap DrawDriverBody(const CharacterLook& look);
Bitmap DrawDriverHead(const CharacterLook& look);

// An inactive template "Character<n>" (n = index + 1) tagged "Driver": the Character record, the
// Driver, the head collider, and the drawn body and head.
GameObject* BuildCharacterTemplate(const CharacterDef& def, int index, Transform* parent = nullptr);
std::vector<Ref<GameObject>> BuildCharacterTemplates(
    Transform* parent = nullptr, const CharacterCatalog& catalog = CharacterCatalog::Get());

}  // namespace rov
