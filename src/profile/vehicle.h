#pragma once
// The live vehicle: upgrade ranks and levels of one vehicle object held by the game manager.
#include <cstdint>
#include <string>

#include "platform/core/gameobject.h"
#include "profile/records.h"

namespace rov {

class Vehicle : public Component {
    ROV_COMPONENT(Vehicle)
  public:
    std::string nickname;
    Ref<Transform> driverHolder;  // where the driver sits
    std::uint16_t rankEngine = 1;
    std::uint16_t rankFuel = 1;
    std::uint16_t rankGrip = 1;
    std::uint16_t levelEngine = 1;
    std::uint16_t levelFuel = 1;
    std::uint16_t levelGrip = 1;
    std::string key;

    void SetValues(const Vehicle& other);
    void SetValues(const VehicleData& record);
    void SetValuesDefault();
    // Digest of the current six numbers; run before every vehicle save.
    void UpdateKey();
};

}  // namespace rov
