/*
 * Answers the dependency check with a scripted outcome delivered through a task.
 */
#include "platform/services/fake/cloud_app.h"

#include <utility>

namespace rov {

FakeCloudApp::FakeCloudApp(std::shared_ptr<FakeWorker> worker) : FakeService(std::move(worker)) {}

Task<DependencyStatus> FakeCloudApp::CheckAndFixDependencies() {
    Record("CheckAndFixDependencies");
    // Taken at the call, so outcomes queued afterwards do not affect this check.
    auto outcome = checkOutcomes.Next();
    return Later<DependencyStatus>([outcome] { return outcome; });
}

}  // namespace rov
