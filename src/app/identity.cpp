/*
 * Gives the engine its product name, identifier and data folder name, and maps keys to on-screen
 * control names; two keys may share one, as Right and Up do.
 */
#include "app/identity.h"

#include "platform/core/application.h"

namespace rov::app {

std::map<KeyCode, std::string> KeyControls() {
    return {{KeyCode::Right, "ButtonGas"},  {KeyCode::Up, "ButtonGas"},  {KeyCode::Left, "ButtonBrake"},
            {KeyCode::Down, "ButtonBrake"}, {KeyCode::B, "ButtonBoost"}, {KeyCode::G, "ButtonGodMode"},
            {KeyCode::P, "ButtonPause"}};
}

void HandIdentityToEngine() {
    Application::productName = kProductName;
    Application::identifier = kIdentifier;
    Application::dataFolderName = kDataFolderName;
}

}  // namespace rov::app
