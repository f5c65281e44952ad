/*
 * Answers requests from queues of prepared outcomes, one queue per URL, with a default for the
 * rest. Send picks the answer under the mutex at the time of the call, then hands a copy to Later,
 * so replies are matched to requests in call order whatever the delay.
 */
#include "platform/services/fake/http_client.h"

#include <mutex>
#include <utility>

namespace rov {

FakeHttpClient::FakeHttpClient(std::shared_ptr<FakeWorker> worker)
    : FakeService(std::move(worker)), default_(Reply(404, "not found")) {}

Outcome<HttpResponse> FakeHttpClient::Reply(int status, std::string body) {
    HttpResponse r;
    r.status = status;
    r.body = std::move(body);
    // Any status is wrapped as a succeeded outcome: a 404 is a reply that arrived, not a failed
    // task.
    return Outcome<HttpResponse>::Ok(std::move(r));
}

void FakeHttpClient::PushResponse(const std::string& url, Outcome<HttpResponse> outcome) {
    std::lock_guard<std::mutex> lock(mutex_);
    routes_[url].push_back(std::move(outcome));
}

void FakeHttpClient::SetDefault(Outcome<HttpResponse> outcome) {
    std::lock_guard<std::mutex> lock(mutex_);
    default_ = std::move(outcome);
}

Task<HttpResponse> FakeHttpClient::Send(const HttpRequest& request) {
    Record("Send", {{"method", request.method}, {"url", request.url}, {"body", request.body}});
    Outcome<HttpResponse> outcome;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = routes_.find(request.url);
        // The URL must match exactly; method and body play no part. A used-up queue stays in the
        // map empty, hence the second test. With A and B queued, three sends get A, B and the
        // default.
        if (it != routes_.end() && !it->second.empty()) {
            outcome = std::move(it->second.front());
            it->second.erase(it->second.begin());
        } else {
            outcome = default_;
        }
    }
    return Later<HttpResponse>([outcome] { return outcome; });
}

}  // namespace rov
