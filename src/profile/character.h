#pragma once
// The live driver character: level, experience and distances of one character object.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>

#include "platform/core/gameobject.h"
#include "profile/records.h"

namespace rov {

class Character : public Component {
    ROV_COMPONENT(Character)
  public:
    std::string nickname;
    std::uint16_t Level = 1;
    float XpCurrent = 0;
    float XpMultiplier = 100;
    float KmTotal = 0;
    SharedArray<float> KmMap{VariablesNamespace::NUMBEROFLEVELS, 0.0f};
    float AirTime = 0;

    void SetValues(const CharacterData& record);
    // From the level's driver, whose fields are the same in lower case.
    template <typename Driver>
    requires requires(const Driver& d) {
        d.xpCurrent;
        d.kmMap;
    }
    void SetValues(const Driver& driver) {
        Level = static_cast<std::uint16_t>(driver.level);
        XpCurrent = driver.xpCurrent;
        XpMultiplier = driver.xpMultiplier;
        KmTotal = driver.kmTotal;
        CopyKm(driver.kmMap);
        AirTime = driver.airTime;
    }
    void SetValuesDefault();

  private:
    // Element by element over our own entries; an entry the source lacks becomes 0.
    template <typename Array>
    void CopyKm(const Array& source) {
        const std::size_t n = std::size(source);
        for (std::size_t i = 0; i < KmMap.size(); ++i)
            KmMap[i] = i < n ? static_cast<float>(source[i]) : 0.0f;
    }
};

}  // namespace rov
