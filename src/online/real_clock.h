#pragma once
// The network clock: daily rewards take their time from an HTTP time service, so moving the
// device's clock unlocks nothing. The time is fetched once per process and kept here.
#include <optional>
#include <string>

#include "online/local_date_time.h"
#include "platform/core/routine.h"

namespace rov {

// Which time service to ask and how its time reads.
struct RealClock {
    static constexpr const char* kDefaultTimeFormat = "yyyy-MM-dd'T'HH:mm:ss.ffffffzzz";

    std::string name;
    std::string url;
    std::string timeFormat = kDefaultTimeFormat;
};

// The time service's reply; the field names are its JSON keys. Only the two times are used.
struct RealClockResult {
    std::string datetime;
    std::string currentDateTime;
    std::string utcOffset;
    std::string dayOfTheWeek;
    std::string timeZoneName;
    double currentFileTime = 0.0;
    std::string ordinalDate;
    std::string serviceResponse;

    // Fills the fields found in a JSON object. Refused (with `error` naming the field): text that
    // is not a JSON object, or a time field that is not a string. Other fields of another type
    // are left empty: a service that fills them differently still serves.
    static std::optional<RealClockResult> FromJson(const std::string& text, std::string* error = nullptr);
};

class RealClockManager {
  public:
    enum class State : int { NotLoaded = 0, Loading = 1, Loaded = 2, Failed = 3 };
    static constexpr int kMaxAttempts = 5;
    // A time reply is a few hundred bytes; anything far beyond that is not one.
    static constexpr size_t kMaxReplyBytes = 64 * 1024;

    // Text of the last failed request; empty until one fails.
    static inline std::string errorText;
    // The loaded time in the device's zone; the daily rewards advance it afterwards.
    static inline LocalDateTime realClockDate;
    static inline State currentState = State::NotLoaded;
    // Failed attempts of the current load.
    static inline int retries = 0;

    // Asks the time service (up to five attempts, polled once per frame) and ends in Loaded or
    // Failed. Callers start it from NotLoaded only; the state is kept for the whole process.
    static Routine LoadRealClock(RealClock realClock);

    // The time a reply stands for, in the device's zone: `currentDateTime`, else `datetime`,
    // parsed exactly with `timeFormat`. Empty (and `error` says why) for an unusable reply.
    static std::optional<LocalDateTime> ReadReply(const std::string& text, const std::string& timeFormat,
                                                  std::string* error = nullptr);

    // Back to the state of a fresh process (tests).
    static void Reset();
};

}  // namespace rov
