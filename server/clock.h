#pragma once
// The network clock's reply: the current time in the fixed zone UTC-05:00.
#include <chrono>

#include "input.h"

namespace rov::cloud {

// {"currentDateTime": "2026-12-17T10:03:04.123456-05:00", "datetime": (the same), "utcOffset": "-05:00",
//  "dayOfTheWeek": "Thursday", "timeZoneName": "UTC-05:00", "currentFileTime": ..., "ordinalDate":
//  "2026-351", "serviceResponse": ""}
Json TimeReply(std::chrono::system_clock::time_point now);

}  // namespace rov::cloud
