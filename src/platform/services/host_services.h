#pragma once
// What the host the game runs in changes in the desktop stand-ins before they are installed: the
// desktop program keeps them as they are; a web page shares through the browser's share sheet or
// clipboard, opens addresses in a new tab and flushes saved files to the browser's storage.
#include "platform/services/desktop_services.h"

namespace rov {

void AdaptServicesToHost(DesktopServiceSettings& settings);

}  // namespace rov
