#include "platform/services/host_services.h"

namespace rov {

// The desktop program: the stand-ins as they are.
void AdaptServicesToHost(DesktopServiceSettings&) {}

}  // namespace rov
