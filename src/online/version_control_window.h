#pragma once
// The account message window of the garage: "VersionControlUI" (always active, so the ban check
// and the version check find it) holding the hidden panel "VersionControlPanel" with the message
// "VersionControlText" and the single button "VersionControlButton". It also places the account
// check (NewPlayerIDResolver), which needs the window to tell the player about a mismatch.
#include "platform/core/gameobject.h"

namespace rov {

class VersionControlMenu;

VersionControlMenu* BuildVersionControlWindow(Transform* canvas);

}  // namespace rov
