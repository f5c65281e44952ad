#pragma once
// Hooks the daily-reward, advertising, purchase and sharing features use to put their windows and
// long-lived managers into the garage and the level scenes, so the scene builders stay about layout.
#include "platform/core/gameobject.h"

namespace rov::content {

// Called last by the garage builder with its canvas.
void AddGarageExtras(Transform* canvas);
// Called last by the level builder.
void AddLevelExtras(int levelID);

}  // namespace rov::content
