#pragma once
// The fake HTTP client: replies queued per address by the test; how every fake behaves:
// platform/services/fake.h.
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/services/fake_support.h"
#include "platform/services/services.h"

namespace rov {

class FakeHttpClient final : public HttpClient, public FakeService {
  public:
    explicit FakeHttpClient(std::shared_ptr<FakeWorker> worker = nullptr);
    static Outcome<HttpResponse> Reply(int status, std::string body);

    // Outcomes for one URL, used in order before the default.
    void PushResponse(const std::string& url, Outcome<HttpResponse> outcome);
    // Used for any URL without queued outcomes; starts as a 404 reply.
    void SetDefault(Outcome<HttpResponse> outcome);

    Task<HttpResponse> Send(const HttpRequest& request) override;

  private:
    std::mutex mutex_;
    std::map<std::string, std::vector<Outcome<HttpResponse>>> routes_;
    Outcome<HttpResponse> default_;
};

}  // namespace rov
