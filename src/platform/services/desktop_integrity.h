#pragma once
// Device integrity: whether the device looks modified (rooted or tampered with), which a game may
// use to refuse real-money purchases. The installed check is process-wide, like Services; the
// default reports an unmodified device. The desktop check reports a modified device only when
// its setting says so (to try the refusal path).
#include <memory>

namespace rov {

class DeviceIntegrity {
  public:
    virtual ~DeviceIntegrity() = default;
    virtual bool IsDeviceModified() const = 0;

    // Never null.
    static std::shared_ptr<DeviceIntegrity> Get();
    // Null puts the default back.
    static void Set(std::shared_ptr<DeviceIntegrity> check);
};

class DesktopDeviceIntegrity final : public DeviceIntegrity {
  public:
    explicit DesktopDeviceIntegrity(bool reportModified = false) : modified_(reportModified) {}
    bool IsDeviceModified() const override { return modified_; }

  private:
    bool modified_;
};

// Installs a check for the lifetime of the object (tests) and puts the previous one back.
class ScopedDeviceIntegrity {
  public:
    explicit ScopedDeviceIntegrity(std::shared_ptr<DeviceIntegrity> check)
        : previous_(DeviceIntegrity::Get()) {
        DeviceIntegrity::Set(std::move(check));
    }
    ~ScopedDeviceIntegrity() { DeviceIntegrity::Set(std::move(previous_)); }
    ScopedDeviceIntegrity(const ScopedDeviceIntegrity&) = delete;
    ScopedDeviceIntegrity& operator=(const ScopedDeviceIntegrity&) = delete;

  private:
    std::shared_ptr<DeviceIntegrity> previous_;
};

}  // namespace rov
