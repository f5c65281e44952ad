#pragma once
// The info panels beside the garage carousels: the vehicle's tuning (rank, level and next price of
// each part), the driver's level, experience, air time and luck of the day, and the level's best
// distances. They refresh every frame from the long-lived records and the selection.
#include <array>
#include <functional>
#include <string>

#include "platform/core/gameobject.h"

namespace rov {

class Slider;
class Text;
class PowerUpVehiclePart;
class GarageCarousel;

namespace garage {
// Rounds to the nearest whole number, halves to even (2.5 -> 2, 3.5 -> 4).
long long RoundHalfEven(double v);
}  // namespace garage

class GenerateCarTunings : public Component {
    ROV_COMPONENT(GenerateCarTunings)
  public:
    static constexpr int LEVELCAP = 6;
    static constexpr int RANKCAP = 5;
    static inline Ref<GenerateCarTunings> instance;
    static inline const std::string one = "1", zero = "0", twoHundred = "200";

    Ref<Text> textPriceEngine, textRankEngine;
    Ref<Slider> sliderEngine;
    Ref<Text> textPriceFuel, textRankFuel;
    Ref<Slider> sliderFuel;
    Ref<Text> textPriceGrip, textRankGrip;
    Ref<Slider> sliderGrip;
    Ref<PowerUpVehiclePart> aux;
    Ref<GarageCarousel> scrollSnap;

    void Awake() override { instance = this; }
    void OnDestroy() override {
        if (instance.get() == this) instance = nullptr;
    }
    // Finds the texts and sliders by their tags and names when they were not wired.
    void Start() override;
    void Update() override;
    void WriteEngineTuningMenu();
};

class GenerateCharInfo : public Component {
    ROV_COMPONENT(GenerateCharInfo)
  public:
    static inline const std::string one = "1", zero = "0";
    // Today's luck of the five drivers, from the game manager, which installs this when it
    // exists; without it every driver shows luck 0.
    static inline std::function<std::array<int, 5>()> todaysLuck;

    Ref<Text> textLevelCharacter;
    Ref<Slider> sliderXp;
    Ref<Text> textAirTime;
    Ref<Slider> sliderAir;
    Ref<Text> textLuck;
    Ref<Slider> sliderLuck;
    Ref<PowerUpVehiclePart> aux;
    std::array<int, 5> luckValues{};
    Ref<GarageCarousel> scrollSnap;

    void Start() override;
    void Update() override;
    void WriteCharacterInfo();
};

class GenerateLevelInfo : public Component {
    ROV_COMPONENT(GenerateLevelInfo)
  public:
    static inline const std::string zero = "0";

    Ref<Text> textKmMax;
    Ref<Text> textKmVehicle;
    Ref<Text> textKmCharacter;
    Ref<PowerUpVehiclePart> aux;
    Ref<GarageCarousel> scrollSnap;

    void Update() override;
    void WriteLevelInfo();
};

}  // namespace rov
