#pragma once
// The live level: distances reached on one level object.
#include <string>

#include "platform/core/gameobject.h"
#include "profile/records.h"

namespace rov {

class Level : public Component {
    ROV_COMPONENT(Level)
  public:
    std::string nickname;
    float kmMax = 0;
    SharedArray<float> kmMaxVehicle{VariablesNamespace::NUMBEROFVEHICLES, 0.0f};
    SharedArray<float> kmMaxCharacter{VariablesNamespace::NUMBEROFCHARACTERS, 0.0f};

    void SetValues(const LevelData& record);
    void SetValuesDefault();
};

}  // namespace rov
