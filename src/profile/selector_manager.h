#pragma once
// The current choice of vehicle tile, driver character and level, and the paint skin of each
// vehicle; one long-lived instance across scene loads, restored from the preferences once the
// profile is loaded. Vehicle selection and skins are by garage tile; ownership is checked through
// the vehicle mapping.
#include <string>
#include <vector>

#include "platform/core/gameobject.h"
#include "profile/variables_namespace.h"

namespace rov {

class SelectorManager : public Component {
    ROV_COMPONENT(SelectorManager)
  public:
    static inline Ref<SelectorManager> instance;

    int vehicleID = 0;  // selected vehicle tile 1..8; 0 = none yet (the profile owns no vehicle)
    int characterID = 1;
    int levelID = 1;
    std::vector<int> vehicleSkin = std::vector<int>(VariablesNamespace::NUMBEROFVEHICLES, 0);  // by tile - 1
    std::vector<int> vehicleCount =
        std::vector<int>(VariablesNamespace::NUMBEROFVEHICLES, 1);  // skins per vehicle; scene data

    void Awake() override;

    bool HasSkins(int index) const;
    void ChangeSkin();
    void GetLastSelected();
    void GetLastVehicle();
    void GetLastCharacter();
    void GetLastLevel();

    static std::string SkinKey(int tileIndex) { return "vehicleSkin" + std::to_string(tileIndex); }
};

}  // namespace rov
