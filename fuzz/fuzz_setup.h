#pragma once
// What the in-process fuzz targets do before each input: the log switched off the first time (a
// refusal logged per input would drown the run and slow it).
#include "platform/core/log.h"

namespace rov::fuzz {

inline void SetUpOnce() {
    static const bool done = [] {
        Log::SetLevel(LogLevel::Off);
        return true;
    }();
    (void)done;
}

}  // namespace rov::fuzz
