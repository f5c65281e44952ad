/*
 * Keeps the process-wide check in a function-local static behind one mutex; Get copies the
 * shared_ptr, so a caller's check outlives a later Set.
 */
#include "platform/services/desktop_integrity.h"

#include <mutex>
#include <utility>

namespace rov {

namespace {

std::mutex& CheckMutex() {
    static std::mutex m;
    return m;
}

std::shared_ptr<DeviceIntegrity>& Installed() {
    static std::shared_ptr<DeviceIntegrity> check = std::make_shared<DesktopDeviceIntegrity>(false);
    return check;
}

}  // namespace

std::shared_ptr<DeviceIntegrity> DeviceIntegrity::Get() {
    std::lock_guard<std::mutex> lock(CheckMutex());
    return Installed();
}

void DeviceIntegrity::Set(std::shared_ptr<DeviceIntegrity> check) {
    // Replacing null here keeps the installed pointer non-null for Get.
    if (!check) check = std::make_shared<DesktopDeviceIntegrity>(false);
    std::lock_guard<std::mutex> lock(CheckMutex());
    Installed() = std::move(check);
}

}  // namespace rov
