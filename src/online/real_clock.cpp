/*
 * Fetches the current time over HTTP and publishes it through the static members of
 * RealClockManager. LoadRealClock sends the request, waits across frames and repeats it when the
 * request itself fails; the body then goes to ReadReply, which takes the fields from FromJson and
 * reads the chosen one with the configured pattern. A reply that arrives but cannot be read ends
 * the load without another attempt. Code that waits for the time watches currentState and may read
 * realClockDate once it is Loaded.
 */
#include "online/real_clock.h"

#include <memory>

#include <nlohmann/json.hpp>

#include "platform/core/log.h"
#include "platform/services/services.h"

namespace rov {
namespace {

// Which load is the current one; a dropped one must not touch the state of a newer one.
unsigned gLoadGeneration = 0;

// A load whose routine is dropped half-way (its owner destroyed) must not leave the clock
// "loading" for good: the next caller may start again.
struct LoadGuard {
    // Creating a guard makes its load the current one. If load 1 is dropped after load 2 has
    // started, 1 no longer equals the counter's 2 and the destructor leaves the state alone.
    unsigned generation = ++gLoadGeneration;
    bool finished = false;
    // Runs on a normal end and also when the suspended coroutine is destroyed, since that destroys
    // its locals. Only the second case finds `finished` still false.
    ~LoadGuard() {
        if (!finished && generation == gLoadGeneration &&
            RealClockManager::currentState == RealClockManager::State::Loading)
            RealClockManager::currentState = RealClockManager::State::NotLoaded;
    }
};

// One attempt's failure as text; empty when the attempt brought a reply body.
std::string AttemptError(const Task<HttpResponse>& task) {
    if (task.IsFaulted()) return task.Error().empty() ? std::string("request failed") : task.Error();
    if (task.IsCanceled()) return "request cancelled";
    const HttpResponse& r = task.Result();
    if (!r.Ok()) return "HTTP " + std::to_string(r.status);
    return {};
}

}  // namespace

std::optional<RealClockResult> RealClockResult::FromJson(const std::string& text, std::string* error) {
    auto fail = [&](std::string why) -> std::optional<RealClockResult> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    // The last argument turns parse exceptions off; malformed text yields a discarded value,
    // tested next.
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded()) return fail("reply is not JSON");
    if (!j.is_object()) return fail("reply is not a JSON object");
    RealClockResult r;
    // Pairs each key with the member it fills. The pointers lead into `r`, so `r` must exist
    // before the table.
    const std::pair<const char*, std::string*> strings[] = {
        {"datetime", &r.datetime},
        {"currentDateTime", &r.currentDateTime},
        {"utcOffset", &r.utcOffset},
        {"dayOfTheWeek", &r.dayOfTheWeek},
        {"timeZoneName", &r.timeZoneName},
        {"ordinalDate", &r.ordinalDate},
        {"serviceResponse", &r.serviceResponse},
    };
    for (const auto& [key, field] : strings) {
        auto it = j.find(key);
        // A null is treated like a missing key: the member stays empty.
        if (it == j.end() || it->is_null()) continue;
        if (it->is_string()) {
            *field = it->get<std::string>();
        } else if (field == &r.datetime || field == &r.currentDateTime) {
            return fail(std::string("field '") + key + "' is not a string");
        }
    }
    if (auto it = j.find("currentFileTime"); it != j.end() && it->is_number())
        r.currentFileTime = it->get<double>();
    return r;
}

std::optional<LocalDateTime> RealClockManager::ReadReply(const std::string& text,
                                                         const std::string& timeFormat, std::string* error) {
    auto fail = [&](std::string why) -> std::optional<LocalDateTime> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    if (text.empty()) return fail("empty reply");
    // The size limit comes before parsing, so an oversized body costs no JSON work.
    if (text.size() > kMaxReplyBytes) return fail("reply over " + std::to_string(kMaxReplyBytes) + " bytes");
    std::string why;
    auto result = RealClockResult::FromJson(text, &why);
    if (!result) return fail(why);
    // currentDateTime wins whenever it has text. If that text then fails to parse, the reply is
    // refused; datetime is not tried in its place.
    const bool useCurrent = !result->currentDateTime.empty();
    const std::string& chosen = useCurrent ? result->currentDateTime : result->datetime;
    const char* field = useCurrent ? "currentDateTime" : "datetime";
    if (chosen.empty()) return fail("reply has neither 'currentDateTime' nor 'datetime'");
    if (!CheckDateTimePattern(timeFormat, &why)) return fail("time format '" + timeFormat + "': " + why);
    auto parsed = ParseExactDateTime(chosen, timeFormat);
    if (!parsed) return fail(std::string("field '") + field + "' does not match '" + timeFormat + "'");
    // With an offset the text names one instant; without one it is a reading of the device's zone.
    const date::sys_time<DateTicks> instant =
        parsed->offset ? date::sys_time<DateTicks>{(parsed->wall - *parsed->offset).time_since_epoch()}
                       : DeviceLocalToUtc(parsed->wall);
    // With an offset, 10:00 at -05:00 becomes 10:00 - (-5 h) = 15:00 UTC, which a device at +02:00
    // shows as 17:00.
    return LocalDateTime::InDeviceZone(instant);
}

// The settings are taken by value because the coroutine keeps its parameters across frames; a
// reference could outlive what it refers to.
Routine RealClockManager::LoadRealClock(RealClock realClock) {
    currentState = State::Loading;
    retries = 0;
    LoadGuard guard;
    // The routine holds its own share of the client, so the client stays alive while a request is
    // being awaited.
    const std::shared_ptr<HttpClient> http = Services::Get().http;

    std::optional<std::string> body;
    // `retries` counts failures, so it runs from 0 to 4 at the start of the five attempts. The
    // loop suspends only while a request is pending: without an address or a client all five fail
    // within one frame.
    while (retries < kMaxAttempts) {
        std::string failure;
        if (realClock.url.empty()) {
            failure = "no time service address";
        } else if (!http) {
            failure = "no HTTP client";
        } else {
            HttpRequest request;
            request.url = realClock.url;
            const Task<HttpResponse> task = http->Send(request);
            // Polled once per frame. (A plain loop: GCC 12 destroys an Until{...} operand holding a
            // capturing lambda twice.)
            while (!task.IsCompleted()) co_await NextFrame{};
            failure = AttemptError(task);
            if (failure.empty()) {
                // Copied out because the task ends with this pass of the loop.
                body = task.Result().body;
                break;
            }
        }
        ++retries;
        errorText = failure;
        Log::Debug("network clock: attempt {} at '{}' failed: {}", retries, realClock.url, failure);
    }

    // Tests whether any attempt succeeded, not whether the body has text: an empty body is still a
    // value and is refused by ReadReply.
    if (!body) {
        Log::Warning("network clock: '{}' failed {} times, last error: {}", realClock.url, retries,
                     errorText);
        currentState = State::Failed;
        guard.finished = true;
        co_return;
    }
    std::string why;
    auto loaded = ReadReply(*body, realClock.timeFormat, &why);
    if (!loaded) {
        Log::Warning("network clock: reply from '{}' refused: {}", realClock.url, why);
        currentState = State::Failed;
        guard.finished = true;
        co_return;
    }
    // The date is stored before the state turns to Loaded, so whoever sees Loaded finds the new
    // time.
    realClockDate = *loaded;
    currentState = State::Loaded;
    guard.finished = true;
}

void RealClockManager::Reset() {
    errorText.clear();
    realClockDate = LocalDateTime{};
    currentState = State::NotLoaded;
    retries = 0;
}

}  // namespace rov
