#pragma once
// The live vehicle, character and level objects, and the three catalogue managers that move
// their records between files and objects.
//
// The objects themselves are the game manager's lists Vehicles, CharacterObjs and Levels, in tile
// order; the game manager exposes them through CatalogueObjects and registers itself, so the saves
// and loads here reach them without knowing the driving code.
#include <vector>

#include "platform/core/gameobject.h"

namespace rov {

class Vehicle;
class Character;
class Level;

class CatalogueObjects {
  public:
    virtual ~CatalogueObjects() = default;
    virtual const std::vector<Ref<GameObject>>& VehicleObjects() const = 0;    // tile order
    virtual const std::vector<Ref<GameObject>>& CharacterObjects() const = 0;  // character number - 1
    virtual const std::vector<Ref<GameObject>>& LevelObjects() const = 0;      // level number - 1

    // `owner` is the component that holds the lists; the registration ends when it is destroyed.
    static void Register(CatalogueObjects* lists, Object* owner);
    static void Unregister(CatalogueObjects* lists);
    static CatalogueObjects* Current();

    static int VehicleCount();
    static int CharacterCount();
    static int LevelCount();
    // The component on entry `index`, or null (with no list, a missing object or no component).
    static Vehicle* VehicleAt(int tileIndex);
    static Character* CharacterAt(int index);
    static Level* LevelAt(int index);
};

// Each manager sets its static instance to itself when created.
class VehicleManager : public Component {
    ROV_COMPONENT(VehicleManager)
  public:
    static inline Ref<VehicleManager> instance;
    void Awake() override { instance = this; }
    // Fills every vehicle object from its record (downloaded copies after a cloud restore);
    // a vehicle without a record gets defaults, which are saved at once (locally only after a
    // cloud restore, so a failed download does not overwrite the account's copy).
    void LoadVehicleData();
    void LoadVehicleDataLOCAL();
    void ResetVehicleData();

  private:
    void Load(bool fromCloud);
};

class CharacterManager : public Component {
    ROV_COMPONENT(CharacterManager)
  public:
    static inline Ref<CharacterManager> instance;
    void Awake() override { instance = this; }
    void LoadCharacterData();
    void LoadCharacterDataLOCAL();
    void ResetCharacterData();

  private:
    void Load(bool fromCloud);
};

class LevelManager : public Component {
    ROV_COMPONENT(LevelManager)
  public:
    static inline Ref<LevelManager> instance;
    void Awake() override { instance = this; }
    void LoadLevelData();
    void LoadLevelDataLOCAL();
    void ResetLevelData();

  private:
    void Load(bool fromCloud);
};

}  // namespace rov
