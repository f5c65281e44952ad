#pragma once
// The collectibles along the track and the fuel gauge's artwork. A pickup credits its reward on
// the first contact with the car ("Player") or the driver ("Driver"), plays its sound and switches
// to its collection animation (which hides it); placement re-arms it later.
#include <string>
#include <vector>

#include "platform/core/core.h"
#include "platform/render/graphics.h"

namespace rov {

class Animator;
class AudioManager;
class Image;
class SpriteRenderer;
class Text;

namespace pickups {
constexpr const char* kAudioObject = "AudioManagerLevel";
// Vehicles 5 and 7 run on batteries.
bool IsElectricVehicle(int vehicleID);
// The selected vehicle (none selected: gas).
bool SelectedVehicleIsElectric();
// The gauge's text: the whole distance and "m" while the fill is below 0.73, else empty.
std::string FuelDistanceText(float fill, bool hasCan, float canX, float carX);
constexpr float kLowFuelFill = 0.73f;
}  // namespace pickups

// Shared contact rule of the five pickups.
class PickupBase : public Component {
  public:
    Ref<Animator> animator;
    Ref<AudioManager> audioManager;
    bool collected = false;

    PickupBase() = default;
    PickupBase(const PickupBase& o)
        : Component(o), animator(o.animator), audioManager(o.audioManager), collected(o.collected) {}

    void OnEnable() override;
    void OnTriggerEnter2D(Collider2D& other) override;
    void SetCollected(bool b) { collected = b; }
    // The contact itself: false when the object does not qualify or the pickup was collected.
    bool Contact(GameObject* other);
    // Visible, not collected, animation "Awake".
    void Arm();

  protected:
    virtual void Credit() = 0;
    virtual const char* SoundName() const = 0;
    virtual const char* CollectState() const = 0;
    virtual void FirstEnable() {}

  private:
    bool lookedUp_ = false;
};

class Coin : public PickupBase {
    ROV_COMPONENT(Coin)
  public:
    int value = 50;
    Ref<SpriteRenderer> spriteRenderer;

  protected:
    void Credit() override;
    const char* SoundName() const override { return "CoinCollect"; }
    const char* CollectState() const override { return "CoinCollect"; }
};

class Gem : public PickupBase {
    ROV_COMPONENT(Gem)
  public:
    int value = 1;  // each gem credits exactly one

  protected:
    void Credit() override;
    const char* SoundName() const override { return "BoostCollect"; }
    const char* CollectState() const override { return "BoostCollect"; }
};

class Fuel : public PickupBase {
    ROV_COMPONENT(Fuel)
  public:
    Ref<SpriteRenderer> spriteRenderer;
    std::vector<SpriteRef> sprites;  // 0 gas can, 1 battery

  protected:
    void Credit() override;
    void FirstEnable() override;
    const char* SoundName() const override { return "FuelCollect"; }
    const char* CollectState() const override { return "FuelCollect"; }
};

class Boost : public PickupBase {
    ROV_COMPONENT(Boost)
  public:
    int value = 1;  // each pickup credits exactly one

  protected:
    void Credit() override;
    const char* SoundName() const override { return "BoostCollect"; }
    const char* CollectState() const override { return "BoostCollect"; }
};

class GodMode : public PickupBase {
    ROV_COMPONENT(GodMode)
  public:
    float value = 3.0f;  // seconds

  protected:
    void Credit() override;
    const char* SoundName() const override { return "GodModeCollect"; }
    const char* CollectState() const override { return "GodCollect"; }
};

class FuelArtWorkReplacer : public Component {
    ROV_COMPONENT(FuelArtWorkReplacer)
  public:
    Ref<Image> substanceColor;
    Ref<Image> fuelImage;
    std::vector<SpriteRef> sprites;  // icon: 0 gas, 1 electric
    SpriteRef gasSprite, electricSprite;
    Ref<Animator> animator;
    Ref<Text> distanceToFuel;

    void OnEnable() override;
    void Update() override;
    void SetUp();
    void Refresh();

  private:
    bool setUp_ = false;
};

}  // namespace rov
