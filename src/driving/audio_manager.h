#pragma once
// The sound player lives with the rest of the presentation code.
#include "presentation/audio_manager.h"
