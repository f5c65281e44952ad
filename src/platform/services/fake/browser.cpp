/*
 * Records requested addresses and answers with a preset result; no browser opens.
 */
#include "platform/services/fake/browser.h"

#include <utility>

namespace rov {

FakeBrowser::FakeBrowser(std::shared_ptr<FakeWorker> worker) : FakeService(std::move(worker)) {}

bool FakeBrowser::OpenUrl(const std::string& url) {
    Record("OpenUrl", {{"url", url}});
    // True until SetResult changes it.
    return opened_.load();
}

}  // namespace rov
