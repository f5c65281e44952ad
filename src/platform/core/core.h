#pragma once
// Everything game code needs from the engine core.
#include "platform/core/application.h"
#include "platform/core/engine.h"
#include "platform/core/files.h"
#include "platform/core/gameobject.h"
#include "platform/core/log.h"
#include "platform/core/math.h"
#include "platform/core/prefs.h"
#include "platform/core/random.h"
#include "platform/core/routine.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
