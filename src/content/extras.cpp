#include "content/extras.h"

namespace rov::content {

void AddGarageExtras(Transform* /*canvas*/) {}

void AddLevelExtras(int /*levelID*/) {}

}  // namespace rov::content
