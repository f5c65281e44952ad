#include "online/connection_manager.h"

namespace rov {

void ConnectionManager::OnDynamicLink(const std::string& /*url*/) {}

}  // namespace rov
