/*
 * Keeps analytics events in the call log instead of sending them anywhere.
 */
#include "platform/services/fake/analytics.h"

#include <utility>

namespace rov {

using nlohmann::json;

FakeAnalytics::FakeAnalytics(std::shared_ptr<FakeWorker> worker) : FakeService(std::move(worker)) {}

void FakeAnalytics::LogEvent(const std::string& name, const json& parameters) {
    // Events() selects by this exact call name.
    Record("LogEvent", {{"name", name}, {"parameters", parameters}});
}

}  // namespace rov
