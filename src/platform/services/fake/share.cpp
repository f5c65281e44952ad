/*
 * Logs the fields of each share request, then returns at once with the result the test set, which
 * is true until SetResult changes it.
 */
#include "platform/services/fake/share.h"

#include <utility>

namespace rov {

FakeShareService::FakeShareService(std::shared_ptr<FakeWorker> worker) : FakeService(std::move(worker)) {}

bool FakeShareService::Share(const ShareRequest& r) {
    Record("Share", {{"subject", r.subject},
                     {"text", r.text},
                     {"chooserTitle", r.chooserTitle},
                     {"mimeType", r.mimeType}});
    return opened_.load();
}

}  // namespace rov
